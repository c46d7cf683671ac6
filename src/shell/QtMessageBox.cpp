/*
 * Turns a numeric message-box style into a QMessageBox and the button pressed back into a numeric
 * answer. Show runs the whole path: LayoutFor splits the style into button, icon and
 * default-button bits, the box is built from that layout and run, and AnswerFor maps the outcome
 * with the same layout. Nothing is kept between calls, and the two mapping steps can be used
 * without showing a box.
 */
#include "shell/QtMessageBox.h"

#include <QAbstractButton>
#include <QString>

#include <array>

namespace vorlinde::shell {

namespace {

using SB = QMessageBox::StandardButton;

// The order is kept beside the flag set because flags carry no sequence, while the default-button
// bits of a style count positions.
struct ButtonSet {
    QMessageBox::StandardButtons buttons;
    std::array<SB, 3> order; // left to right, NoButton after the last
    SB escape;
};

ButtonSet ButtonsFor(unsigned code)
{
    switch (code) {
    case platform::kMbOkCancel:
        return {SB::Ok | SB::Cancel, {SB::Ok, SB::Cancel, SB::NoButton}, SB::Cancel};
    case platform::kMbAbortRetryIgnore:
        return {SB::Abort | SB::Retry | SB::Ignore, {SB::Abort, SB::Retry, SB::Ignore}, SB::Abort};
    case platform::kMbYesNoCancel:
        return {SB::Yes | SB::No | SB::Cancel, {SB::Yes, SB::No, SB::Cancel}, SB::Cancel};
    case platform::kMbYesNo:
        // The desktop's Yes/No box cannot be closed without an answer; Escape
        // here is the cautious No.
        return {SB::Yes | SB::No, {SB::Yes, SB::No, SB::NoButton}, SB::No};
    case platform::kMbRetryCancel:
        return {SB::Retry | SB::Cancel, {SB::Retry, SB::Cancel, SB::NoButton}, SB::Cancel};
    // A code not listed above gets a lone OK, which is also the escape answer, so closing such a
    // box still answers OK.
    default:
        return {SB::Ok, {SB::Ok, SB::NoButton, SB::NoButton}, SB::Ok};
    }
}

QMessageBox::Icon IconFor(unsigned code)
{
    switch (code) {
    case platform::kMbIconError:
        return QMessageBox::Critical;
    case platform::kMbIconQuestion:
        return QMessageBox::Question;
    case platform::kMbIconWarning:
        return QMessageBox::Warning;
    case platform::kMbIconInformation:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

} // namespace

MessageBoxLayout CQtMessageBox::LayoutFor(unsigned style)
{
    const ButtonSet set = ButtonsFor(style & platform::kMbButtonMask);
    MessageBoxLayout layout;
    layout.buttons = set.buttons;
    layout.icon = IconFor(style & kIconMask);
    layout.escapeButton = set.escape;
    // Style 308 (52 + 0x100) gives index 1, so No is the default of Yes/No. Style 564 (52 + 0x200)
    // gives index 2, which is NoButton in that set, so Yes is taken. Both bits together match
    // neither test and leave index 0.
    size_t index = 0;
    if ((style & kDefaultButtonMask) == kDefaultButton2)
        index = 1;
    else if ((style & kDefaultButtonMask) == kDefaultButton3)
        index = 2;
    // A default beyond the buttons there are falls back to the first.
    layout.defaultButton = set.order[index] != SB::NoButton ? set.order[index] : set.order[0];
    return layout;
}

int CQtMessageBox::AnswerFor(QMessageBox::StandardButton button, const MessageBoxLayout& layout)
{
    // NoButton has no bits and fails this test too. Swapping in the escape button first means a
    // Yes/No box answers No here, not the Cancel of the default case.
    if (!(layout.buttons & button))
        button = layout.escapeButton;
    switch (button) {
    case SB::Ok:
        return platform::kIdOk;
    case SB::Cancel:
        return platform::kIdCancel;
    case SB::Abort:
        return platform::kIdAbort;
    case SB::Retry:
        return platform::kIdRetry;
    case SB::Ignore:
        return platform::kIdIgnore;
    case SB::Yes:
        return platform::kIdYes;
    case SB::No:
        return platform::kIdNo;
    default:
        return platform::kIdCancel;
    }
}

int CQtMessageBox::Show(const std::string& text, const std::string& caption, unsigned style)
{
    const MessageBoxLayout layout = LayoutFor(style);
    QMessageBox box(layout.icon, QString::fromStdString(caption), QString::fromStdString(text), layout.buttons);
    box.setDefaultButton(layout.defaultButton);
    box.setEscapeButton(layout.escapeButton);
    box.setTextFormat(Qt::PlainText); // message texts may carry paths and addresses, never markup
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    // With no clicked button the escape button stands in, so AnswerFor is given a button that
    // belongs to this layout.
    const SB button = clicked ? box.standardButton(clicked) : layout.escapeButton;
    return AnswerFor(button, layout);
}

} // namespace vorlinde::shell
