// The in-process COM server OVSClientServerToSingle.dll: the class Connect (ProgID
// OVSClientServerToSingle.Connect, apartment threaded) with its dual default interface _Connect,
// IDispatch served from the embedded type library, its class factory, and the four exports a COM
// server has. Registration is per machine (HKEY_LOCAL_MACHINE\Software\Classes), or per user
// (HKEY_CURRENT_USER\Software\Classes) when the machine's classes cannot be written; its entries are
// those of the registration table (registration.tsv, embedded as a resource), which the installer
// follows too. Each bitness registers in its own registry view; the keys both views share are
// removed only with the last bitness that registers the class.
// No C++ exception leaves a COM call: each one ends in an HRESULT.
#include <windows.h>

#include <ole2.h>
#include <olectl.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// The interface id IID__Connect is defined here, once.
#include <initguid.h>

#include "OVSClientServerToSingle.h"
#include "app/com_server/conversion_call.h"
#include "app/com_server/registration_table.h"
#include "jet/native_path.h"
#include "platform/ui/win32/wide_text.h"

namespace {

// DllMain sets this on process attach. ModulePath needs it, because a null module handle makes
// GetModuleFileNameW return the path of the host's executable instead of the DLL's.
HMODULE g_module = nullptr;
// Counts live ConnectObjects: the constructor raises it and the destructor lowers it. Together
// with g_locks it decides the answer of DllCanUnloadNow.
std::atomic<long> g_objects{0};
std::atomic<long> g_locks{0};

// The identifiers are the IDL's (the header widl makes from it).
const CLSID& kClsidConnect = CLSID_Connect;

// The registration table's resource (OVSClientServerToSingle.rc).
constexpr int kRegistrationResource = 1;
constexpr const wchar_t* kRegistrationType = L"REGISTRATION";

std::string Utf8(BSTR text) {
    if (text == nullptr) return {};
    return jet::Narrow(std::wstring_view(text, SysStringLen(text)));
}

BSTR ToBstr(const std::string& utf8) {
    const std::wstring wide = jet::Widen(utf8);
    return SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
}

std::wstring ModulePath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD n = GetModuleFileNameW(g_module, path.data(), static_cast<DWORD>(path.size()));
        // A return value equal to the buffer size means the path was cut off. For a path of 300
        // characters the first try with 260 returns 260, so the buffer doubles to 520; the second
        // returns 300 and the string is trimmed to that. A failing call returns 0 and ends the
        // loop with an empty path.
        if (n < path.size()) {
            path.resize(n);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

std::wstring GuidText(const GUID& guid) {
    // The braced text form takes 38 characters and a terminator, so 40 is enough.
    wchar_t text[40] = {};
    StringFromGUID2(guid, text, 40);
    return text;
}

// The type information of the interface _Connect or of the class Connect, from the type library in
// this DLL's resources.
HRESULT TypeInfoOf(REFGUID guid, ITypeInfo** out) {
    *out = nullptr;
    ITypeLib* library = nullptr;
    // REGKIND_NONE loads the library without registering it, so a mere lookup leaves the registry
    // alone.
    HRESULT hr = LoadTypeLibEx(ModulePath().c_str(), REGKIND_NONE, &library);
    if (FAILED(hr)) return hr;
    hr = library->GetTypeInfoOfGuid(guid, out);
    // The type information holds its own reference to the library that contains it, so this one
    // can go whether or not the lookup succeeded.
    library->Release();
    return hr;
}

// IProvideClassInfo names the class behind the object: hosts take a script's TypeName, or their own
// object browser's entry, from it ("Connect", where the dispatch interface alone says "_Connect").
class ConnectObject final : public _Connect, public IProvideClassInfo {
 public:
    ConnectObject() { ++g_objects; }
    ConnectObject(const ConnectObject&) = delete;
    ConnectObject& operator=(const ConnectObject&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (out == nullptr) return E_POINTER;
        // Both base interfaces derive from IUnknown. IUnknown is answered through _Connect every
        // time, because COM compares that pointer to tell whether two interfaces belong to one
        // object.
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) ||
            IsEqualIID(iid, IID__Connect)) {
            *out = static_cast<_Connect*>(this);
            AddRef();
            return S_OK;
        }
        // This interface is the second base, so the cast yields a different address than the one
        // for _Connect.
        if (IsEqualIID(iid, IID_IProvideClassInfo)) {
            *out = static_cast<IProvideClassInfo*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override {
        // The count is kept in a local because the members are gone once the object has deleted
        // itself.
        ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        if (count == nullptr) return E_POINTER;
        *count = 1;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID, ITypeInfo** out) override {
        if (out == nullptr) return E_POINTER;
        // Index 0 is the only valid one, in step with the count of 1 from GetTypeInfoCount.
        if (index != 0) return DISP_E_BADINDEX;
        HRESULT hr = EnsureTypeInfo();
        if (FAILED(hr)) return hr;
        // The cached pointer keeps the object's own reference; this one belongs to the caller.
        type_info_->AddRef();
        *out = type_info_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
        HRESULT hr = EnsureTypeInfo();
        if (FAILED(hr)) return hr;
        return DispGetIDsOfNames(type_info_, names, count, ids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO* exception, UINT* bad_argument) override {
        HRESULT hr = EnsureTypeInfo();
        if (FAILED(hr)) return hr;
        // DispInvoke finds the method in the type information, converts the arguments and calls
        // through the vtable. The pointer must therefore be the _Connect one, the interface that
        // type_info_ describes.
        return DispInvoke(static_cast<_Connect*>(this), type_info_, id, flags, params, result, exception,
                          bad_argument);
    }

    HRESULT STDMETHODCALLTYPE GetClassInfo(ITypeInfo** out) override {
        if (out == nullptr) return E_POINTER;
        // Looks up the class rather than the interface, so the cached type_info_ cannot serve
        // here. The reference obtained passes straight to the caller.
        return TypeInfoOf(kClsidConnect, out);
    }

    HRESULT STDMETHODCALLTYPE ConvertClientServerToSingle(BSTR client, BSTR server, BSTR* result) override {
        if (result == nullptr) return E_POINTER;
        *result = nullptr;
        try {
            *result = ToBstr(com_server::ConvertClientServerToSingle(Utf8(client), Utf8(server)));
            // ToBstr reports a failed allocation as null, while an empty conversion result is a
            // non-null BSTR and counts as success.
            return *result != nullptr ? S_OK : E_OUTOFMEMORY;
        } catch (...) {
            *result = SysAllocString(L"");
            return E_FAIL;
        }
    }

 private:
    // Private, so that an object can end only through Release and cannot be created on the stack.
    ~ConnectObject() {
        if (type_info_ != nullptr) type_info_->Release();
        --g_objects;
    }
    // Loads the type information on first use and keeps it until the destructor. Methods that use
    // type_info_ must call this first and stop on failure.
    HRESULT EnsureTypeInfo() { return type_info_ != nullptr ? S_OK : TypeInfoOf(IID__Connect, &type_info_); }

    // Starts at 1, the creator's reference, which CreateInstance gives up after its
    // QueryInterface.
    std::atomic<ULONG> refs_{1};
    ITypeInfo* type_info_ = nullptr;
};

class ConnectFactory final : public IClassFactory {
 public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (out == nullptr) return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IClassFactory)) {
            *out = static_cast<IClassFactory*>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // One factory for the module's lifetime: counting it would keep the DLL from ever unloading.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
        if (out == nullptr) return E_POINTER;
        *out = nullptr;
        // Aggregation is refused: the object's IUnknown methods do not delegate to an outer
        // object.
        if (outer != nullptr) return CLASS_E_NOAGGREGATION;
        ConnectObject* object = new (std::nothrow) ConnectObject();
        if (object == nullptr) return E_OUTOFMEMORY;
        HRESULT hr = object->QueryInterface(iid, out);
        // Drops the creator's reference. On success the count went from 1 to 2 and is back at 1,
        // held by the caller; if the interface was refused it falls from 1 to 0 and the object is
        // destroyed.
        object->Release();
        return hr;
    }
    // Each lock needs a matching unlock, since DllCanUnloadNow answers S_FALSE while g_locks is
    // not zero.
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
        if (lock) {
            ++g_locks;
        } else {
            --g_locks;
        }
        return S_OK;
    }
};

ConnectFactory g_factory;

using platform::ui::win32::Utf8;  // beside Utf8(BSTR) above
using platform::ui::win32::Wide;

// This bitness's registry view, and the other one (on a 32-bit Windows both are the one view).
constexpr REGSAM kOwnView = sizeof(void*) == 8 ? KEY_WOW64_64KEY : KEY_WOW64_32KEY;
constexpr REGSAM kOtherView = sizeof(void*) == 8 ? KEY_WOW64_32KEY : KEY_WOW64_64KEY;

// The registration table with this DLL's identifiers, version and path. Throws when the table or
// the type library cannot be read.
std::vector<com_server::RegistryEntry> RegistrationEntries() {
    HRSRC found = FindResourceW(g_module, MAKEINTRESOURCEW(kRegistrationResource), kRegistrationType);
    HGLOBAL loaded = found != nullptr ? LoadResource(g_module, found) : nullptr;
    const char* text = loaded != nullptr ? static_cast<const char*>(LockResource(loaded)) : nullptr;
    if (text == nullptr) throw std::runtime_error("no registration table in the DLL");
    const std::string_view table(text, SizeofResource(g_module, found));

    ITypeLib* library = nullptr;
    const std::wstring path = ModulePath();
    if (FAILED(LoadTypeLibEx(path.c_str(), REGKIND_NONE, &library)))
        throw std::runtime_error("no type library");
    TLIBATTR* attr = nullptr;
    if (FAILED(library->GetLibAttr(&attr))) {
        library->Release();
        throw std::runtime_error("no type library attributes");
    }
    // The registry writes a type library's version in hexadecimal.
    char version[16] = {};
    std::snprintf(version, sizeof version, "%x.%x", attr->wMajorVerNum, attr->wMinorVerNum);
    const std::string libid = Utf8(GuidText(attr->guid));
    library->ReleaseTLibAttr(attr);
    library->Release();
    return com_server::ReadRegistrationTable(table, {{"CLSID", Utf8(GuidText(kClsidConnect))},
                                                     {"LIBID", libid},
                                                     {"IID_Connect", Utf8(GuidText(IID__Connect))},
                                                     {"IID_cTextInfo", Utf8(GuidText(IID__cTextInfo))},
                                                     {"LIBVER", version},
                                                     {"PLATFORM", sizeof(void*) == 8 ? "win64" : "win32"},
                                                     {"DLL", Utf8(path)}});
}

// Writes every entry below `hive`\Software\Classes in this bitness's view (the former ones excepted).
LSTATUS WriteEntries(HKEY hive, const std::vector<com_server::RegistryEntry>& entries) {
    for (const com_server::RegistryEntry& entry : entries) {
        if (entry.scope == com_server::RegistryScope::kFormer) continue;
        const std::wstring key = L"Software\\Classes\\" + Wide(entry.sKey);
        const std::wstring name = Wide(entry.sName), value = Wide(entry.sValue);
        HKEY k = nullptr;
        LSTATUS rc =
            RegCreateKeyExW(hive, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE | kOwnView, nullptr, &k, nullptr);
        if (rc != ERROR_SUCCESS) return rc;
        rc = RegSetValueExW(k, name.empty() ? nullptr : name.c_str(), 0, REG_SZ,
                            reinterpret_cast<const BYTE*>(value.c_str()),
                            static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(k);
        if (rc != ERROR_SUCCESS) return rc;
    }
    return ERROR_SUCCESS;
}

bool KeyExists(HKEY hive, const std::wstring& key, REGSAM view) {
    HKEY k = nullptr;
    if (RegOpenKeyExW(hive, key.c_str(), 0, KEY_QUERY_VALUE | view, &k) != ERROR_SUCCESS) return false;
    RegCloseKey(k);
    return true;
}

// Removes the entries of the given scopes below `hive`\Software\Classes in this bitness's view: their
// values, then each of their keys, and the keys above them below the first part ("TypeLib\{...}",
// never "TypeLib"), that hold nothing else. What others wrote beside them stays.
void RemoveEntries(HKEY hive, const std::vector<com_server::RegistryEntry>& entries,
                   std::initializer_list<com_server::RegistryScope> scopes) {
    std::vector<std::wstring> keys;
    for (const com_server::RegistryEntry& entry : entries) {
        if (std::find(scopes.begin(), scopes.end(), entry.scope) == scopes.end()) continue;
        const std::wstring key = Wide(entry.sKey), name = Wide(entry.sName);
        HKEY k = nullptr;
        if (RegOpenKeyExW(hive, (L"Software\\Classes\\" + key).c_str(), 0, KEY_SET_VALUE | kOwnView, &k) ==
            ERROR_SUCCESS) {
            RegDeleteValueW(k, name.empty() ? nullptr : name.c_str());
            RegCloseKey(k);
        }
        // The key itself (the ProgID's may have one part only), then the ones above it.
        keys.push_back(key);
        for (size_t cut = key.rfind(L'\\'); cut != std::wstring::npos && key.find(L'\\') < cut;
             cut = key.rfind(L'\\', cut - 1))
            keys.push_back(key.substr(0, cut));
    }
    // Deepest first, so that a key is looked at after everything below it.
    std::sort(keys.begin(), keys.end(), [](const std::wstring& a, const std::wstring& b) {
        const auto depth = [](const std::wstring& s) { return std::count(s.begin(), s.end(), L'\\'); };
        return depth(a) != depth(b) ? depth(a) > depth(b) : a < b;
    });
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    for (const std::wstring& key : keys) {
        const std::wstring full = L"Software\\Classes\\" + key;
        HKEY k = nullptr;
        if (RegOpenKeyExW(hive, full.c_str(), 0, KEY_QUERY_VALUE | kOwnView, &k) != ERROR_SUCCESS) continue;
        DWORD subkeys = 0, values = 0;
        const LSTATUS rc = RegQueryInfoKeyW(k, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values,
                                            nullptr, nullptr, nullptr, nullptr);
        RegCloseKey(k);
        if (rc == ERROR_SUCCESS && subkeys == 0 && values == 0)
            RegDeleteKeyExW(hive, full.c_str(), kOwnView, 0);
    }
}

// This bitness's registration below `hive`, and the shared keys unless the other view still registers
// the class there.
void Unregister(HKEY hive, const std::vector<com_server::RegistryEntry>& entries) {
    using com_server::RegistryScope;
    RemoveEntries(hive, entries, {RegistryScope::kView, RegistryScope::kPlatform});
    const std::wstring server = L"Software\\Classes\\CLSID\\" + GuidText(kClsidConnect) + L"\\InprocServer32";
    if (!KeyExists(hive, server, kOtherView))
        RemoveEntries(hive, entries, {RegistryScope::kShared, RegistryScope::kFormer});
}

HRESULT FromStatus(LSTATUS rc) {
    return rc == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(static_cast<DWORD>(rc));
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        g_module = instance;
        // The DLL does nothing when threads start or end, so those notifications are switched off.
        DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (!IsEqualCLSID(clsid, kClsidConnect)) return CLASS_E_CLASSNOTAVAILABLE;
    return g_factory.QueryInterface(iid, out);
}

// The class factory is not counted, so a host holding only the factory must use LockServer to keep
// the DLL loaded.
STDAPI DllCanUnloadNow() { return g_objects == 0 && g_locks == 0 ? S_OK : S_FALSE; }

// Per machine where the process may write the machine's classes (an elevated regsvr32), else per user.
STDAPI DllRegisterServer() {
    try {
        const std::vector<com_server::RegistryEntry> entries = RegistrationEntries();
        HRESULT hr = FromStatus(WriteEntries(HKEY_LOCAL_MACHINE, entries));
        if (hr == HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED)) {
            Unregister(HKEY_LOCAL_MACHINE, entries);
            hr = FromStatus(WriteEntries(HKEY_CURRENT_USER, entries));
        }
        return SUCCEEDED(hr) ? S_OK : SELFREG_E_CLASS;
    } catch (...) {
        return SELFREG_E_CLASS;
    }
}

STDAPI DllUnregisterServer() {
    try {
        const std::vector<com_server::RegistryEntry> entries = RegistrationEntries();
        Unregister(HKEY_LOCAL_MACHINE, entries);
        Unregister(HKEY_CURRENT_USER, entries);
        return S_OK;
    } catch (...) {
        return SELFREG_E_CLASS;
    }
}
