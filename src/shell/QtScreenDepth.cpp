#include "shell/QtScreenDepth.h"

#include <QGuiApplication>
#include <QScreen>

#include <cstdlib>
#include <cstring>

#include "platform/ScreenDepth.h"

namespace vorlinde::shell {

namespace {

bool EnvironmentChoosesDepth()
{
    const char* text = std::getenv("VORLINDE_SCREEN_DEPTH");
    if (!text)
        return false;
    for (const char* valid : {"8", "16", "24", "32"}) {
        if (std::strcmp(text, valid) == 0)
            return true;
    }
    return false;
}

// Displays report depths the pictures have no layout for (30 bits on deep-
// colour screens, 15 or 18 on some panels): they count as the next layout up.
int PictureBitsFor(int bits)
{
    if (bits <= 0)
        return 0;
    if (bits <= 8)
        return bits;
    if (bits <= 16)
        return 16;
    if (bits <= 24)
        return 24;
    return 32;
}

} // namespace

int QtScreenBitsPerPixel()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return 0;
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->depth() : 0;
}

int InstallQtScreenDepth()
{
    if (EnvironmentChoosesDepth()) {
        platform::SetScreenBitsPerPixel(0);
    } else {
        platform::SetScreenBitsPerPixel(PictureBitsFor(QtScreenBitsPerPixel()));
    }
    return platform::ScreenBitsPerPixel();
}

} // namespace vorlinde::shell
