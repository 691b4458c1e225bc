// The in-process COM server OVSClientServerToSingle.dll: the class Connect (ProgID
// OVSClientServerToSingle.Connect, apartment threaded) with its dual default interface _Connect,
// IDispatch served from the embedded type library, its class factory, and the four exports a COM
// server has. Registration is per machine (HKEY_LOCAL_MACHINE\Software\Classes), or per user
// (HKEY_CURRENT_USER\Software\Classes) when the machine's classes cannot be written.
// No C++ exception leaves a COM call: each one ends in an HRESULT.
#include <windows.h>

#include <ole2.h>
#include <olectl.h>

#include <atomic>
#include <string>

// The interface id IID__Connect is defined here, once.
#include <initguid.h>

#include "OVSClientServerToSingle.h"
#include "app/com_server/conversion_call.h"

// In oleaut32 since Vista; mingw's headers do not declare them.
extern "C" HRESULT WINAPI RegisterTypeLibForUser(ITypeLib* library, OLECHAR* path, OLECHAR* help_dir);
extern "C" HRESULT WINAPI UnRegisterTypeLibForUser(REFGUID libid, WORD major, WORD minor, LCID lcid,
                                                   SYSKIND kind);

namespace {

// DllMain sets this on process attach. ModulePath needs it, because a null module handle makes
// GetModuleFileNameW return the path of the host's executable instead of the DLL's.
HMODULE g_module = nullptr;
// Counts live ConnectObjects: the constructor raises it and the destructor lowers it. Together
// with g_locks it decides the answer of DllCanUnloadNow.
std::atomic<long> g_objects{0};
std::atomic<long> g_locks{0};

constexpr const wchar_t* kProgId = L"OVSClientServerToSingle.Connect";
constexpr const wchar_t* kClassName = L"Connect";

// {0280a929-6e08-48d9-b89b-a600d53c44d5}, as in the IDL.
const CLSID kClsidConnect = {0x0280a929, 0x6e08, 0x48d9, {0xb8, 0x9b, 0xa6, 0x00, 0xd5, 0x3c, 0x44, 0xd5}};
// {f7c5c7fe-3d6a-4e8a-91cd-06168f3c40ed}
const GUID kLibId = {0xf7c5c7fe, 0x3d6a, 0x4e8a, {0x91, 0xcd, 0x06, 0x16, 0x8f, 0x3c, 0x40, 0xed}};

// Takes the length from the BSTR itself, so embedded zeros survive. A null BSTR, which COM treats
// as an empty string, gives an empty result. The first conversion call only measures, the second
// fills the buffer.
std::string Utf8(BSTR text) {
    if (text == nullptr) return {};
    int length = static_cast<int>(SysStringLen(text));
    int n = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), n, nullptr, nullptr);
    return out;
}

// Returns null only when the allocation fails; empty input still gives a valid, empty BSTR. The
// length is counted in UTF-16 units: the two UTF-8 bytes of "é" give n = 1. SysAllocStringLen adds
// the terminator itself, and the caller owns the result.
BSTR ToBstr(const std::string& utf8) {
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    BSTR out = SysAllocStringLen(nullptr, static_cast<UINT>(n));
    if (out != nullptr) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out, n);
    return out;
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

// The size is in bytes and includes the terminator: "1.0" is written as (3 + 1) * 2 = 8 bytes. A
// null name sets the key's default value.
LSTATUS SetText(HKEY root, const std::wstring& key, const wchar_t* name, const std::wstring& value) {
    return RegSetKeyValueW(root, key.c_str(), name, REG_SZ, value.c_str(),
                           static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

// The class's keys below `classes` (a hive's Software\Classes).
LSTATUS WriteClassKeys(HKEY classes) {
    const std::wstring clsid = L"CLSID\\" + GuidText(kClsidConnect);
    const std::wstring progid(kProgId);
    const std::pair<std::wstring, std::pair<const wchar_t*, std::wstring>> kValues[] = {
        {clsid, {nullptr, kClassName}},
        {clsid + L"\\InprocServer32", {nullptr, ModulePath()}},
        {clsid + L"\\InprocServer32", {L"ThreadingModel", L"Apartment"}},
        {clsid + L"\\ProgID", {nullptr, progid}},
        {clsid + L"\\TypeLib", {nullptr, GuidText(kLibId)}},
        {clsid + L"\\Version", {nullptr, L"1.0"}},
        {progid, {nullptr, kClassName}},
        {progid + L"\\CLSID", {nullptr, GuidText(kClsidConnect)}},
    };
    // Stops at the first failure and leaves the values already written; cleaning up is left to the
    // caller.
    for (const auto& [key, value] : kValues) {
        LSTATUS rc = SetText(classes, key, value.first, value.second);
        if (rc != ERROR_SUCCESS) return rc;
    }
    return ERROR_SUCCESS;
}

// A hive that cannot be opened with full access is skipped silently, so DllUnregisterServer can
// run this on both hives without knowing which one was used.
void DeleteClassKeys(HKEY hive) {
    HKEY classes = nullptr;
    if (RegOpenKeyExW(hive, L"Software\\Classes", 0, KEY_ALL_ACCESS, &classes) != ERROR_SUCCESS) return;
    RegDeleteTreeW(classes, (L"CLSID\\" + GuidText(kClsidConnect)).c_str());
    RegDeleteTreeW(classes, kProgId);
    RegCloseKey(classes);
}

HRESULT FromStatus(LSTATUS rc) {
    return rc == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(static_cast<DWORD>(rc));
}

// Writes the class keys first, then registers the type library. A failure in the second step
// leaves the keys in place, which is why DllRegisterServer deletes them before it turns to the
// user's hive.
HRESULT RegisterIn(HKEY hive, bool per_user) {
    HKEY classes = nullptr;
    LSTATUS rc = RegCreateKeyExW(hive, L"Software\\Classes", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &classes,
                                 nullptr);
    if (rc == ERROR_SUCCESS) {
        rc = WriteClassKeys(classes);
        RegCloseKey(classes);
    }
    if (rc != ERROR_SUCCESS) return FromStatus(rc);
    ITypeLib* library = nullptr;
    // A named, writable copy, because the registration functions take a non-const path.
    std::wstring path = ModulePath();
    HRESULT hr = LoadTypeLibEx(path.c_str(), REGKIND_NONE, &library);
    if (FAILED(hr)) return hr;
    hr = per_user ? RegisterTypeLibForUser(library, path.data(), nullptr)
                  : RegisterTypeLib(library, path.data(), nullptr);
    library->Release();
    return hr;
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
        HRESULT hr = RegisterIn(HKEY_LOCAL_MACHINE, false);
        // Refused access shows up in two ways: as the Win32 code when the class keys cannot be
        // written, or as the type library error when only that registration is refused. Other
        // failures do not lead to the per-user attempt.
        if (hr == HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED) || hr == TYPE_E_REGISTRYACCESS) {
            DeleteClassKeys(HKEY_LOCAL_MACHINE);
            hr = RegisterIn(HKEY_CURRENT_USER, true);
        }
        return SUCCEEDED(hr) ? S_OK : SELFREG_E_CLASS;
    } catch (...) {
        return SELFREG_E_CLASS;
    }
}

STDAPI DllUnregisterServer() {
    try {
        // Registration may have gone to either hive, so both are cleared. Results are not checked,
        // and entries that are absent do not make the call fail.
        DeleteClassKeys(HKEY_LOCAL_MACHINE);
        DeleteClassKeys(HKEY_CURRENT_USER);
        // Type libraries are registered separately for 32 and 64 bits; the pointer size picks the
        // kind matching this build.
        const SYSKIND kind = sizeof(void*) == 8 ? SYS_WIN64 : SYS_WIN32;
        UnRegisterTypeLib(kLibId, 1, 0, LOCALE_NEUTRAL, kind);
        UnRegisterTypeLibForUser(kLibId, 1, 0, LOCALE_NEUTRAL, kind);
        return S_OK;
    } catch (...) {
        return SELFREG_E_CLASS;
    }
}
