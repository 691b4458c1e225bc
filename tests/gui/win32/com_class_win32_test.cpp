// What a host learns of the class Connect through COM, from the DLL this build made, loaded as a
// host loads an in-process server (DllGetClassObject; no registration needed): the dispatch
// interface _Connect with its method, and the class behind the object named "Connect"
// (IProvideClassInfo), which is where a script host's TypeName and an object browser take the class
// name from. The DLL unloads only once its objects are gone.
#include <windows.h>

#include <gtest/gtest.h>
#include <ocidl.h>
#include <oleauto.h>

#include <filesystem>
#include <string>

#include "testlib/engine/file_contents.h"
#include "testlib/engine/test_paths.h"

namespace {

// The class's identity, as the IDL gives it.
constexpr const wchar_t* kClsid = L"{0280a929-6e08-48d9-b89b-a600d53c44d5}";

std::wstring NameOf(ITypeInfo* info) {
    BSTR name = nullptr;
    if (FAILED(info->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr))) return L"<none>";
    std::wstring text(name, SysStringLen(name));
    SysFreeString(name);
    return text;
}

TEST(Win32ComClassTest, TheObjectNamesItsClassConnectBehindTheDispatchInterface_Connect) {
    std::filesystem::path dll = std::filesystem::absolute(
        testlib::Utf8Path(testlib::BinaryDir() + "/src/OVSClientServerToSingle.dll"));
    HMODULE module = LoadLibraryW(dll.make_preferred().wstring().c_str());
    ASSERT_NE(module, nullptr) << dll.string();
    using GetClassObject = HRESULT(WINAPI*)(REFCLSID, REFIID, void**);
    using CanUnloadNow = HRESULT(WINAPI*)();
    // Through void*: the exports' real types are not GetProcAddress's.
    auto get_class_object = reinterpret_cast<GetClassObject>(
        reinterpret_cast<void*>(GetProcAddress(module, "DllGetClassObject")));
    auto can_unload =
        reinterpret_cast<CanUnloadNow>(reinterpret_cast<void*>(GetProcAddress(module, "DllCanUnloadNow")));
    ASSERT_NE(get_class_object, nullptr);
    ASSERT_NE(can_unload, nullptr);
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    CLSID clsid{};
    ASSERT_EQ(CLSIDFromString(kClsid, &clsid), S_OK);
    IClassFactory* factory = nullptr;
    ASSERT_EQ(get_class_object(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    IDispatch* object = nullptr;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&object)), S_OK);
    factory->Release();
    EXPECT_EQ(can_unload(), S_FALSE);

    // The dispatch interface (what Wine 8's script host gives as TypeName) and its one method.
    ITypeInfo* dispatch = nullptr;
    ASSERT_EQ(object->GetTypeInfo(0, LOCALE_USER_DEFAULT, &dispatch), S_OK);
    EXPECT_EQ(NameOf(dispatch), L"_Connect");
    dispatch->Release();
    OLECHAR method[] = L"ConvertClientServerToSingle";
    LPOLESTR names[] = {method};
    DISPID id = 0;
    EXPECT_EQ(object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), S_OK);
    EXPECT_EQ(id, 0x60030000);

    // The class behind it.
    IProvideClassInfo* provider = nullptr;
    ASSERT_EQ(object->QueryInterface(IID_IProvideClassInfo, reinterpret_cast<void**>(&provider)), S_OK);
    ITypeInfo* coclass = nullptr;
    ASSERT_EQ(provider->GetClassInfo(&coclass), S_OK);
    provider->Release();
    EXPECT_EQ(NameOf(coclass), L"Connect");
    TYPEATTR* attr = nullptr;
    ASSERT_EQ(coclass->GetTypeAttr(&attr), S_OK);
    EXPECT_EQ(attr->typekind, TKIND_COCLASS);
    EXPECT_TRUE(IsEqualCLSID(attr->guid, clsid));
    coclass->ReleaseTypeAttr(attr);
    coclass->Release();

    object->Release();
    EXPECT_EQ(can_unload(), S_OK);
    CoUninitialize();
    FreeLibrary(module);
}

// The type library as a host reads it from the DLL, each type on a line: its kind, its name, whether a
// host may create it, and the properties of a dispatch interface in their order. The listing is
// printed as well: it is what an object browser shows of the library.
std::wstring Listing(ITypeLib* library) {
    std::wstring listing;
    for (UINT i = 0; i < library->GetTypeInfoCount(); ++i) {
        ITypeInfo* info = nullptr;
        if (FAILED(library->GetTypeInfo(i, &info))) return L"<no type " + std::to_wstring(i) + L">";
        TYPEATTR* attr = nullptr;
        if (FAILED(info->GetTypeAttr(&attr))) return L"<no attributes>";
        listing += attr->typekind == TKIND_COCLASS    ? L"class "
                   : attr->typekind == TKIND_DISPATCH ? L"dispatch "
                                                      : L"other ";
        listing += NameOf(info);
        if (attr->typekind == TKIND_COCLASS)
            listing += (attr->wTypeFlags & TYPEFLAG_FCANCREATE) != 0 ? L" creatable" : L" not creatable";
        if (attr->typekind == TKIND_DISPATCH) {
            // The interface behind the dual dispatch interface: its own methods, without IDispatch's.
            ITypeInfo* own = info;
            HREFTYPE ref = 0;
            if (SUCCEEDED(info->GetRefTypeOfImplType(static_cast<UINT>(-1), &ref)))
                info->GetRefTypeInfo(ref, &own);
            TYPEATTR* own_attr = nullptr;
            own->GetTypeAttr(&own_attr);
            for (WORD f = 0; own_attr != nullptr && f < own_attr->cFuncs; ++f) {
                FUNCDESC* func = nullptr;
                if (FAILED(own->GetFuncDesc(f, &func))) continue;
                BSTR name = nullptr;
                own->GetDocumentation(func->memid, &name, nullptr, nullptr, nullptr);
                const std::wstring text(name, SysStringLen(name));
                SysFreeString(name);
                if (func->invkind == INVOKE_PROPERTYGET && func->cParams == 1) {
                    const TYPEDESC& type = func->lprgelemdescParam[0].tdesc;
                    const VARTYPE vt = type.vt == VT_PTR ? type.lptdesc->vt : type.vt;
                    listing += L" " + text + (vt == VT_I4 ? L":Long" : vt == VT_BSTR ? L":String" : L":?");
                } else if (func->invkind == INVOKE_PROPERTYPUT) {
                    listing += L"=";
                } else if (func->invkind == INVOKE_FUNC) {
                    listing += L" " + text + L"()";
                }
                own->ReleaseFuncDesc(func);
            }
            if (own_attr != nullptr) own->ReleaseTypeAttr(own_attr);
            if (own != info) own->Release();
        }
        listing += L"\n";
        info->ReleaseTypeAttr(attr);
        info->Release();
    }
    return listing;
}

TEST(Win32ComClassTest, TheTypeLibraryListsConnectAndTheRecordClassCTextInfo) {
    const std::filesystem::path dll = std::filesystem::absolute(
        testlib::Utf8Path(testlib::BinaryDir() + "/src/OVSClientServerToSingle.dll"));
    ITypeLib* library = nullptr;
    ASSERT_EQ(LoadTypeLibEx(dll.wstring().c_str(), REGKIND_NONE, &library), S_OK) << dll.string();
    BSTR help = nullptr;
    ASSERT_EQ(library->GetDocumentation(-1, nullptr, &help, nullptr, nullptr), S_OK);
    EXPECT_EQ(std::wstring(help, SysStringLen(help)), L"OVSClientServerToSingle Converter");
    SysFreeString(help);
    const std::wstring listing = Listing(library);
    library->Release();
    std::printf("%ls", listing.c_str());
    // Each property is read and written ("="): the record is a plain one.
    EXPECT_EQ(listing,
              L"dispatch _Connect ConvertClientServerToSingle()\n"
              L"class Connect creatable\n"
              L"dispatch _cTextInfo lID:Long= lParentID:Long= sName:String= sParamNames:String= "
              L"sDescription:String= sLanguages:String=\n"
              L"class cTextInfo not creatable\n");
}

}  // namespace
