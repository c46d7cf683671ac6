#pragma once

#include <Qt>

namespace vorlinde::shell {

// Mouse key-state flags as the navigation takes them (the desktop toolkit's numbering).
inline constexpr int kMouseFlagLeft = 0x1;
inline constexpr int kMouseFlagRight = 0x2;
inline constexpr int kMouseFlagShift = 0x4;
inline constexpr int kMouseFlagControl = 0x8;
inline constexpr int kMouseFlagMiddle = 0x10;

// The key-state flags of Qt's buttons and modifiers.
inline int MouseFlagsOf(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    int flags = 0;
    if (buttons & Qt::LeftButton)
        flags |= kMouseFlagLeft;
    if (buttons & Qt::RightButton)
        flags |= kMouseFlagRight;
    if (buttons & Qt::MiddleButton)
        flags |= kMouseFlagMiddle;
    if (modifiers & Qt::ShiftModifier)
        flags |= kMouseFlagShift;
    if (modifiers & Qt::ControlModifier)
        flags |= kMouseFlagControl;
    return flags;
}

// The virtual-key code of a Qt key, 0 for keys without one.
inline int VirtualKeyOf(int qtKey, Qt::KeyboardModifiers modifiers)
{
    struct KeyCode {
        int qtKey;
        int virtualKey;
    };
    // Keys other than letters and digits that have a virtual-key code.
    static constexpr KeyCode kKeyCodes[] = {
        {Qt::Key_Backspace, 0x08}, {Qt::Key_Tab, 0x09},      {Qt::Key_Return, 0x0D}, {Qt::Key_Enter, 0x0D},
        {Qt::Key_Shift, 0x10},     {Qt::Key_Control, 0x11},  {Qt::Key_Alt, 0x12},    {Qt::Key_Pause, 0x13},
        {Qt::Key_CapsLock, 0x14},  {Qt::Key_Escape, 0x1B},   {Qt::Key_Space, 0x20},  {Qt::Key_PageUp, 0x21},
        {Qt::Key_PageDown, 0x22},  {Qt::Key_End, 0x23},      {Qt::Key_Home, 0x24},   {Qt::Key_Left, 0x25},
        {Qt::Key_Up, 0x26},        {Qt::Key_Right, 0x27},    {Qt::Key_Down, 0x28},   {Qt::Key_Insert, 0x2D},
        {Qt::Key_Delete, 0x2E},    {Qt::Key_Plus, 0xBB},     {Qt::Key_Equal, 0xBB},  {Qt::Key_Comma, 0xBC},
        {Qt::Key_Minus, 0xBD},     {Qt::Key_Period, 0xBE},
    };
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return (modifiers & Qt::KeypadModifier) ? 0x60 + (qtKey - Qt::Key_0) : '0' + (qtKey - Qt::Key_0);
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return 'A' + (qtKey - Qt::Key_A);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return 0x70 + (qtKey - Qt::Key_F1);
    for (const KeyCode& code : kKeyCodes)
        if (code.qtKey == qtKey)
            return code.virtualKey;
    return 0;
}

} // namespace vorlinde::shell
