// platform/ui/win32/module_win32.h
// What the Win32 windows need of the module and the system they run in: the module that holds this
// code (the executable, or the DLL inside a host), the DPI of the system and of a window, functions of
// newer Windows versions looked up at run time, and the activation of the module's manifest.
#pragma once

#include <cstdint>
#include <cstring>

struct HINSTANCE__;
struct HWND__;

namespace platform::ui::win32 {

HINSTANCE__* ModuleInstance();
unsigned SystemDpi();
// The window's DPI where the system tells it (per-monitor), else the system's.
unsigned WindowDpi(HWND__* window);

void* SystemProcAddress(const wchar_t* dll, const char* name);
// A function of `dll` by name, nullptr where this Windows has none.
template <class Fn>
Fn SystemProc(const wchar_t* dll, const char* name) {
    void* p = SystemProcAddress(dll, name);
    Fn fn = nullptr;
    if (p != nullptr) std::memcpy(&fn, &p, sizeof(fn));
    return fn;
}

// While it lives, windows made on this thread get the module's manifest (common controls 6) and
// per-monitor DPI awareness, whatever the host process was started with.
class WindowScope {
 public:
    WindowScope();
    ~WindowScope();
    WindowScope(const WindowScope&) = delete;
    WindowScope& operator=(const WindowScope&) = delete;

 private:
    std::uintptr_t cookie_ = 0;
    bool activated_ = false;
    void* previous_awareness_ = nullptr;
};

}  // namespace platform::ui::win32
