// testlib/product/gui_app.h
// The one QApplication of the GUI test binary, offscreen unless QT_QPA_PLATFORM says otherwise.
#pragma once

#include <QApplication>

namespace testlib {

inline QApplication& App() {
    static int argc = 1;
    static char name[] = "gui_tests";
    static char* argv[] = {name, nullptr};
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: Qt's teardown at process exit must not race the tests' static objects.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

}  // namespace testlib
