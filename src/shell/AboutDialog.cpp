/*
 * Fills the about dialog from the resource library and turns left presses on it into actions.
 * OnInitDialog builds the version line, dresses the labels and installs this object as event
 * filter on the link and the window; eventFilter then either calls OnLink or ends the dialog. The
 * version line is stored in versionText before UpdateData(false), because DoDataExchange ties that
 * member to the label.
 */
#include "shell/AboutDialog.h"

#include <QDialog>
#include <QLabel>
#include <QMouseEvent>

#include "platform/Settings.h"
#include "resources/ResourceIds.h"
#include "scene/ShellUtils.h"
#include "shell/AppIcon.h"
#include "shell/DataExchange.h"
#include "shell/ResourceLibrary.h"

namespace vorlinde::shell {

CdlgAbout::CdlgAbout(const CResourceLibrary& library, QWidget* parent) : CDialog(res::kDlgAbout, library, parent) {}

bool CdlgAbout::OnInitDialog()
{
    CDialog::OnInitDialog();

    const QString query = Library().Format(res::kStrVersionQuery, QStringLiteral("ProductVersion"));
    char value[kMaxVersionLength + 1] = {};
    std::size_t length = 0;
    // The temporary UTF-8 array lives until the call returns, so the pointer into it holds. On
    // failure the value is emptied and the version line is still formatted, without a number.
    if (!ReadVersionString(query.toUtf8().constData(), value, sizeof value, &length))
        value[0] = '\0';
    versionText = Library().Format(res::kStrVersionLine, QString::fromUtf8(value));

    Window()->setWindowIcon(ApplicationIcon());
    // The ratio gives a picture in physical pixels: at ratio 2 a side of 64 is drawn with 128. A
    // template without this label is simply left as it is.
    if (auto* icon = Window()->findChild<QLabel*>(QStringLiteral("appIcon")))
        icon->setPixmap(ApplicationIconPixmap(kIconSize, Window()->devicePixelRatioF()));

    // Every static text lets the dialog's background show through; the link
    // has its own colour and takes clicks itself.
    for (QLabel* label : Window()->findChildren<QLabel*>())
        label->setAutoFillBackground(false);
    if (auto* link = Control<QLabel>(res::kCtlAboutLink)) {
        QPalette palette = link->palette();
        palette.setColor(QPalette::WindowText, QColor(kLinkRed, kLinkGreen, kLinkBlue));
        link->setPalette(palette);
        link->setCursor(Qt::PointingHandCursor);
        link->installEventFilter(this);
        // A link without an address would do nothing: it is not offered.
        link->setVisible(!platform::ReadSetting(platform::GetSettings(), platform::kMakerWebAddress).empty());
    }
    // Clicks on the dialog itself, and those that static texts pass on to it.
    Window()->installEventFilter(this);

    UpdateData(false);
    return true;
}

void CdlgAbout::DoDataExchange(CDataExchange& dx)
{
    dx.Text(res::kCtlAboutVersion, versionText);
}

bool CdlgAbout::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            if (watched == Control(res::kCtlAboutLink)) {
                OnLink();
                // Consumes the press; otherwise it would pass from the label up to the window and
                // close the dialog as well.
                return true;
            }
            if (watched == Window()) {
                EndDialog(0);
                // Returning false lets the window still handle the press in its usual way.
                return false;
            }
        }
    }
    return CDialog::eventFilter(watched, event);
}

void CdlgAbout::OnLink()
{
    const std::string address = platform::ReadSetting(platform::GetSettings(), platform::kMakerWebAddress);
    OpenWithShell(address.c_str());
}

} // namespace vorlinde::shell
