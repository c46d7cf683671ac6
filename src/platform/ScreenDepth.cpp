/*
 * Works out the display depth anew on each call, letting the override win over the environment
 * variable and that over the fixed 32.
 */
#include "platform/ScreenDepth.h"

#include <cstdlib>
#include <cstring>

namespace vorlinde::platform {

namespace {

constexpr int kHeadlessBits = 32;
int overrideBits = 0;

// Compares the whole text, so "016" or "16 " gives 0, which the caller takes as not set.
int FromEnvironment()
{
    const char* text = std::getenv("VORLINDE_SCREEN_DEPTH");
    if (!text)
        return 0;
    if (std::strcmp(text, "8") == 0)
        return 8;
    if (std::strcmp(text, "16") == 0)
        return 16;
    if (std::strcmp(text, "24") == 0)
        return 24;
    if (std::strcmp(text, "32") == 0)
        return 32;
    return 0;
}

} // namespace

int ScreenBitsPerPixel()
{
    if (overrideBits != 0)
        return overrideBits;
    const int fromEnvironment = FromEnvironment();
    return fromEnvironment != 0 ? fromEnvironment : kHeadlessBits;
}

int ScreenDepth()
{
    const int bits = ScreenBitsPerPixel();
    // A reported 8 becomes 16, while 24 stays 24.
    return bits <= 8 ? 16 : bits;
}

void SetScreenBitsPerPixel(int bits)
{
    overrideBits = (bits >= 1 && bits <= 32) ? bits : 0;
}

} // namespace vorlinde::platform
