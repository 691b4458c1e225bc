// platform/ui/win32/module_win32.cpp
#include "platform/ui/win32/module_win32.h"

#include <windows.h>

#include <initializer_list>

namespace platform::ui::win32 {
namespace {

// Resource 2 is a DLL's manifest, 1 an executable's; whichever this module carries.
HANDLE ModuleActivationContext() {
    static HANDLE context = [] {
        HMODULE module = ModuleInstance();
        for (ULONG_PTR id : {ULONG_PTR{2}, ULONG_PTR{1}}) {
            if (FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(24)) == nullptr) continue;
            ACTCTXW actx{};
            actx.cbSize = sizeof(actx);
            actx.dwFlags = ACTCTX_FLAG_HMODULE_VALID | ACTCTX_FLAG_RESOURCE_NAME_VALID;
            actx.hModule = module;
            actx.lpResourceName = MAKEINTRESOURCEW(id);
            HANDLE h = CreateActCtxW(&actx);
            if (h != INVALID_HANDLE_VALUE) return h;
        }
        return INVALID_HANDLE_VALUE;
    }();
    return context;
}

// DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2, then the first per-monitor version.
const auto kPerMonitorV2 = reinterpret_cast<void*>(static_cast<INT_PTR>(-4));
const auto kPerMonitor = reinterpret_cast<void*>(static_cast<INT_PTR>(-3));

}  // namespace

HINSTANCE__* ModuleInstance() {
    static HMODULE module = [] {
        HMODULE m = nullptr;
        GetModuleHandleExW(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            reinterpret_cast<LPCWSTR>(&ModuleActivationContext), &m);
        return m;
    }();
    return module;
}

void* SystemProcAddress(const wchar_t* dll, const char* name) {
    HMODULE module = GetModuleHandleW(dll);
    if (module == nullptr) module = LoadLibraryW(dll);
    if (module == nullptr) return nullptr;
    FARPROC proc = GetProcAddress(module, name);
    void* p = nullptr;
    static_assert(sizeof(p) == sizeof(proc));
    std::memcpy(&p, &proc, sizeof(p));
    return p;
}

unsigned SystemDpi() {
    using Fn = UINT(WINAPI*)();
    if (auto fn = SystemProc<Fn>(L"user32.dll", "GetDpiForSystem")) return fn();
    HDC dc = GetDC(nullptr);
    int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(nullptr, dc);
    return dpi > 0 ? static_cast<unsigned>(dpi) : 96;
}

unsigned WindowDpi(HWND__* window) {
    using Fn = UINT(WINAPI*)(HWND);
    if (auto fn = SystemProc<Fn>(L"user32.dll", "GetDpiForWindow")) {
        UINT dpi = fn(window);
        if (dpi != 0) return dpi;
    }
    return SystemDpi();
}

WindowScope::WindowScope() {
    HANDLE context = ModuleActivationContext();
    ULONG_PTR cookie = 0;
    if (context != INVALID_HANDLE_VALUE && ActivateActCtx(context, &cookie)) {
        cookie_ = static_cast<std::uintptr_t>(cookie);
        activated_ = true;
    }
    using Fn = void*(WINAPI*)(void*);
    if (auto set = SystemProc<Fn>(L"user32.dll", "SetThreadDpiAwarenessContext")) {
        previous_awareness_ = set(kPerMonitorV2);
        if (previous_awareness_ == nullptr) previous_awareness_ = set(kPerMonitor);
    }
}

WindowScope::~WindowScope() {
    using Fn = void*(WINAPI*)(void*);
    if (previous_awareness_ != nullptr) {
        if (auto set = SystemProc<Fn>(L"user32.dll", "SetThreadDpiAwarenessContext"))
            set(previous_awareness_);
    }
    if (activated_) DeactivateActCtx(0, static_cast<ULONG_PTR>(cookie_));
}

}  // namespace platform::ui::win32
