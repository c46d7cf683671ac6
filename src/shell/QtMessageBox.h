#pragma once

#include <QMessageBox>

#include "platform/MessageBox.h"

namespace vorlinde::shell {

// How one desktop message style is shown with QMessageBox.
struct MessageBoxLayout {
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButton defaultButton = QMessageBox::Ok;
    // The answer when the box is closed without a button (Escape, the title bar).
    QMessageBox::StandardButton escapeButton = QMessageBox::Ok;
};

// Message boxes as real dialogs. Styles use the desktop numbers of
// platform/MessageBox.h (52 = Yes/No with a warning icon); answers are the
// desktop ids (OK 1, Cancel 2, Abort 3, Retry 4, Ignore 5, Yes 6, No 7).
class CQtMessageBox final : public platform::IMessageBoxProvider {
public:
    // Default-button bits of the style: second (0x100) or third (0x200) button.
    static constexpr unsigned kDefaultButtonMask = 0x300;
    static constexpr unsigned kDefaultButton2 = 0x100;
    static constexpr unsigned kDefaultButton3 = 0x200;
    static constexpr unsigned kIconMask = 0xF0;

    // Modal, with no owner window, as the desktop shows an ownerless box.
    int Show(const std::string& text, const std::string& caption, unsigned style) override;

    // The buttons, icon and default of a style. Unknown button codes show OK,
    // unknown icon codes no icon.
    static MessageBoxLayout LayoutFor(unsigned style);
    // The desktop answer for the button pressed; the escape answer of the
    // layout for anything else.
    static int AnswerFor(QMessageBox::StandardButton button, const MessageBoxLayout& layout);
};

} // namespace vorlinde::shell
