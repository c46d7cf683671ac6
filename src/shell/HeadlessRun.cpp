/*
 * Chooses Qt's platform plugin through the process environment, so it has to run before the
 * application object is constructed.
 */
#include "shell/HeadlessRun.h"

#include <QByteArray>
#include <QtGlobal>

namespace vorlinde::shell {

void DrawOffscreenWithoutDisplay()
{
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        return;
    if (!qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return;
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
}

} // namespace vorlinde::shell
