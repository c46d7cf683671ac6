// The package viewer: a small program that shows the one panorama a viewer
// package carries. A package is a copy of this program with the package
// appended, so run as a package it opens its own file; run as vorlinde-micro
// it opens the package named on its command line.
//
//   PACKAGE [--snapshot OUT.png]
//   vorlinde-micro [--snapshot OUT.png] PACKAGE
//
// --snapshot renders the first frame at the window's default view size to a
// PNG and exits, without showing a window.
#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSplitter>

#include <cstdio>
#include <cstring>
#include <string>

#include "imaging/DibSurface.h"
#include "imaging/ImageWriter.h"
#include "micro/MicroView.h"
#include "platform/AtomicFile.h"
#include "platform/Executable.h"
#include "platform/MessageBox.h"
#include "platform/ScreenDepth.h"
#include "scene/SceneNode.h"
#include "shell/HeadlessRun.h"
#include "shell/QtScreenDepth.h"
#include "tour/PackageTour.h"
#include "tour/Preferences.h"
#include "tour/TourManager.h"
#include "tour/TourOpener.h"

namespace {

using namespace vorlinde;

constexpr int kViewWidth = 640, kViewHeight = 480;
constexpr int kStoryHeight = 96;

// Keeps the first message the loaders would show, so that the one report
// names the reason.
class CFirstMessage final : public platform::IMessageBoxProvider {
public:
    int Show(const std::string& text, const std::string&, unsigned style) override
    {
        if (first.empty())
            first = text;
        return (style & platform::kMbButtonMask) == platform::kMbYesNo ? platform::kIdNo : platform::kIdOk;
    }
    std::string first;
};

bool CanShowWindows()
{
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

int Fail(const std::string& path, const std::string& reason, bool interactive)
{
    const std::string line = path + ": " + reason;
    std::fprintf(stderr, "vorlinde-micro: %s\n", line.c_str());
    if (interactive && CanShowWindows())
        QMessageBox::critical(nullptr, QStringLiteral("Vorlinde"), QString::fromStdString(line));
    return 1;
}

int Usage()
{
    std::fprintf(stderr, "usage: vorlinde-micro [--snapshot OUT.png] PACKAGE\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--snapshot") == 0)
            shell::DrawOffscreenWithoutDisplay();
    QApplication qt(argc, argv);
    shell::InstallQtScreenDepth();

    std::string package, snapshot;
    const QStringList arguments = QCoreApplication::arguments();
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a == QLatin1String("--snapshot")) {
            if (i + 1 >= arguments.size())
                return Usage();
            snapshot = QFileInfo(arguments[++i]).absoluteFilePath().toStdString();
        } else if (a == QLatin1String("--")) {
            if (i + 1 < arguments.size())
                package = arguments[i + 1].toStdString();
            break;
        } else if (a.startsWith('-') || !package.empty()) {
            return Usage();
        } else {
            package = a.toStdString();
        }
    }
    const bool ownFile = package.empty();
    if (ownFile)
        package = platform::ExecutablePath();
    else
        package = QFileInfo(QString::fromStdString(package)).absoluteFilePath().toStdString();
    const bool interactive = snapshot.empty();

    // Writing the snapshot over the package would destroy it.
    if (!snapshot.empty() && platform::SameFile(snapshot, package))
        return Fail(snapshot, "the snapshot would replace the package it is taken from", false);

    CFirstMessage messages;
    platform::SetMessageBoxProvider(&messages);
    CTourManager tour;
    tour.SetViewSize(nullptr, kViewWidth, kViewHeight);
    std::string reason;
    if (OpenPackageTour(tour, package, &reason) != 1) {
        platform::SetMessageBoxProvider(nullptr);
        if (!messages.first.empty())
            reason += " (" + messages.first + ")";
        if (ownFile && !interactive)
            reason += "; name a package to open: vorlinde-micro [--snapshot OUT.png] PACKAGE";
        return Fail(package, reason, interactive);
    }
    CompleteTourOpen(tour, CPreferences{});

    if (!interactive) {
        platform::SetMessageBoxProvider(nullptr);
        tour.RenderFrame();
        const CDibSurface& surface = tour.Surface();
        std::string why;
        if (!WritePng(snapshot, surface.Pixels(), surface.Width(), surface.Height(), surface.Stride(), surface.Depth(),
                      &why))
            return Fail(snapshot, "cannot write the snapshot (" + why + ")", false);
        return 0;
    }

    QSplitter window(Qt::Vertical);
    window.setWindowTitle(QString::fromStdString(tour.CurrentScene()->Key()) + QStringLiteral(" - Vorlinde"));
    auto* view = new micro::CMicroView(tour, &window);
    view->setMinimumSize(160, 120);
    auto* story = new QPlainTextEdit(QString::fromStdString(tour.CurrentScene()->storyText), &window);
    story->setReadOnly(true);
    window.addWidget(view);
    window.addWidget(story);
    window.setSizes({kViewHeight, kStoryHeight});
    if (tour.CurrentScene()->storyText.empty()) {
        story->hide();
        window.resize(kViewWidth, kViewHeight);
    } else {
        window.resize(kViewWidth, kViewHeight + kStoryHeight);
    }
    window.show();
    view->setFocus();
    view->RequestFrames();
    const int code = qt.exec();
    platform::SetMessageBoxProvider(nullptr);
    return code;
}
