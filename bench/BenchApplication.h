#pragma once

#include <QApplication>

namespace bench {

// One Qt application for the whole run, on the offscreen platform unless the
// caller chose another.
inline QApplication& Application()
{
    static int argc = 1;
    static char name[] = "vorlinde-bench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication application(argc, argv);
    return application;
}

} // namespace bench
