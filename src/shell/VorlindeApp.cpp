#include "shell/VorlindeApp.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMouseEvent>
#include <QPrinter>

#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/Settings.h"
#include "resources/ResourceIds.h"
#include "scene/ShellUtils.h"
#include "shell/AppSettings.h"
#include "shell/AboutDialog.h"
#include "shell/CommandLine.h"
#include "shell/HelpWindow.h"
#include "shell/MainFrame.h"
#include "shell/MessageCollector.h"
#include "shell/PreferencesDialog.h"
#include "shell/ResourceLibrary.h"
#include "shell/ShellResources.h"
#include "shell/VorlindeDoc.h"
#include "shell/VorlindeView.h"
#include "tour/PreferenceSettings.h"

namespace vorlinde::shell {

namespace {

std::string CurrentDirectory()
{
    std::error_code error;
    const std::filesystem::path here = std::filesystem::current_path(error);
    return error ? std::string(".") : here.string();
}

} // namespace

CVorlindeApp::CVorlindeApp(AppOptions options) : options(std::move(options)), startDir(CurrentDirectory())
{
    StartFrameCountReport();
    if (QCoreApplication* qt = QCoreApplication::instance())
        qt->installEventFilter(this);
}

CVorlindeApp::~CVorlindeApp()
{
    if (!exited)
        ExitInstance();
    if (QCoreApplication* qt = QCoreApplication::instance())
        qt->removeEventFilter(this);
    document.reset();
    resourceLibrary.reset();
}

// ---- Start and exit ------------------------------------------------------------

bool CVorlindeApp::InitInstance(const QStringList& arguments)
{
    // A print switch runs unattended as a screenshot does: no box waits for a click.
    const CCommandLineInfo line = CCommandLineInfo::Parse(arguments);
    if (options.unattended || line.IsPrinting())
        unattendedMessages = std::make_unique<CMessageCollector>();
    std::string error;
    resourceLibrary = options.resourceLibrary.empty() ? CResourceLibrary::Load(&error)
                                                      : CResourceLibrary::LoadFrom(options.resourceLibrary, &error);
    if (!resourceLibrary) {
        // Nothing else has started: no window, and the settings stay as they are.
        platform::ShowMessage(CResourceLibrary::MissingMessage(), CResourceLibrary::kMissingCaption,
                              platform::kMbOk);
        if (unattendedMessages)
            ReportRunFailure(line.fileName, CResourceLibrary::MissingMessage());
        return false;
    }

    recentFiles.Load(platform::GetSettings());

    ReadDesktopPreferences(platform::GetSettings(), desktop);
    if (options.showAbout && desktop.showAbout && !unattendedMessages)
        OnAppAbout();

    LoadSettings();

    document = std::make_unique<CVorlindeDoc>(*this, *resourceLibrary);
    // The frame and its view exist (and the view has its size) before the
    // command line is processed, but the frame becomes the main window only
    // after that: a file named there opens without progress display, scene
    // list or story panel.
    frame = std::make_unique<CMainFrame>(*this, *document, *resourceLibrary);
    if (!frame->Create())
        return false;
    pacer.SetWindow(frame.get());
    frame->LayOutHidden();

    // A file named on the command line opens before the main window exists;
    // "--slideshow PATH" browses PATH's folder instead.
    if (line.IsPrinting()) {
        PrintFromCommandLine(line);
        return false;
    }
    // A file (or a folder to browse) that fails to open has had its message;
    // the viewer comes up with an empty document instead of ending.
    const std::string& file = line.fileName;
    if (unattendedMessages)
        unattendedMessages->first.clear();
    commandLineFile = line.slideShowPath ? *line.slideShowPath : file;
    openingForWindow = true;
    const bool opened = line.slideShowPath ? StartSlideShow(*line.slideShowPath)
                                           : !file.empty() && OpenDocumentFile(file);
    openingForWindow = false;
    frame->LoadingShownEnded();
    if (!opened && unattendedMessages && (line.slideShowPath || !file.empty())) {
        const std::string& reason = unattendedMessages->first;
        ReportRunFailure(commandLineFile,
                         reason.empty() ? "cannot open the file" : reason);
        return false;
    }
    if (!opened)
        document->OnNewDocument();

    mainWindow = frame.get();
    frame->SetDocumentTitle(documentPath.empty() ? std::string() : FileNameOf(documentPath.c_str()));
    frame->show();
    // After show: the story row is sized from the bars as they are laid out.
    document->MainWindowReady();
    CommandStatesChanged();
    RequestAnimation();
    return true;
}

void CVorlindeApp::ShowMainWindowForPreview()
{
    if (!openingForWindow || !frame || frame->isVisible())
        return;
    frame->SetDocumentTitle(FileNameOf(commandLineFile.c_str()));
    frame->ShowWhileLoading();
}

bool CVorlindeApp::ReportUnattendedMessage()
{
    if (!unattendedMessages || unattendedMessages->first.empty())
        return false;
    ReportRunFailure(commandLineFile, unattendedMessages->first);
    return true;
}

void CVorlindeApp::LoadSettings()
{
    const platform::ISettings& store = platform::GetSettings();
    ReadPreferences(store, prefs);
    openDir = platform::ReadSetting(store, settings::kOpenDir);
    settingsRead = true;
}

int CVorlindeApp::ExitInstance()
{
    if (exited)
        return 0;
    exited = true;
    pacer.Stop();
    pacer.SetWindow(nullptr);
    if (helpWindow) {
        delete helpWindow;
        helpWindow = nullptr;
    }
    mainWindow = nullptr;
    frame.reset();
    if (settingsRead) {
        platform::ISettings& store = platform::GetSettings();
        WritePreferences(store, prefs);
        WriteDesktopPreferences(store, desktop);
        platform::WriteSetting(store, settings::kOpenDir, openDir);
        recentFiles.Save(store);
    }
    unattendedMessages.reset();
    return 0;
}

// ---- Frame loop ----------------------------------------------------------------

void CVorlindeApp::RequestAnimation()
{
    if (!animating)
        animating = 1;
    if (options.driveIdle && !pacer.IsRunning() && !exited)
        pacer.Start();
}

bool CVorlindeApp::OnIdle(int count)
{
    if (!animating) {
        BaseIdle(count);
        return false;
    }
    platform::IClock& clock = platform::GetClock();
    if (frameCounter == -1 || count == 0) {
        frameCounter = 0;
        timeBase = clock.TickCount();
    }
    // A slide show steps on past a picture that failed to open.
    if (!document || (!document->HasScene() && !document->PassingFailedPicture()))
        return false;
    // An Escape that stopped the read of a jump's target ends the jump too:
    // the switch would only read the picture again.
    if (mainWindow && mainWindow->LoadCancelled())
        document->ViewEndJump();
    animating = document->Step(frameTime, true) ? 1 : 0;
    ++framesStepped;
    // A picture stopped during this step (a jump's target) is done with:
    // the Escape does not stop the next one.
    if (mainWindow)
        mainWindow->ClearLoadCancel();
    if (!animating) {
        frameCounter = -1;
    } else if (frameCounter == kMeasureFrames) {
        // The newest measure and the previous value weigh the same.
        const std::uint32_t now = clock.TickCount();
        frameTime = (now - timeBase) * 0.00005 + frameTime * 0.5;
        timeBase = now;
        frameCounter = 0;
    } else {
        ++frameCounter;
    }
    BaseIdle(count);
    return true;
}

int CVorlindeApp::RunIdle(int maxCalls)
{
    int calls = 0;
    while (calls < maxCalls) {
        ++calls;
        if (!OnIdle(idleCount++))
            break;
    }
    return calls;
}

bool CVorlindeApp::FrameTick()
{
    // The controller's pauses (at rest, between object-movie frames) become a
    // delay of the next tick: the event loop never sleeps.
    platform::IClock* installed = platform::SetClock(nullptr);
    CDeferringClock clock(installed ? *installed : platform::GetClock());
    platform::SetClock(&clock);
    bool more = OnIdle(idleCount++);
    platform::SetClock(installed);
    if (clock.Deferred())
        pacer.DelayNext(clock.Deferred());
    // A view that waits for the pointer changes only with input: the next
    // message (which restarts the ticks) brings the next frame.
    if (more && document && document->WaitsForInput())
        more = false;
    return more;
}

void CVorlindeApp::StartFrameCountReport()
{
    // VORLINDE_FRAME_COUNT=1 (with VORLINDE_DEBUG) prints the frames stepped
    // and painted in each second.
    if (qEnvironmentVariableIntValue("VORLINDE_FRAME_COUNT") == 0)
        return;
    frameCountReport.setInterval(1000);
    connect(&frameCountReport, &QTimer::timeout, this, [this, stepped = 0L, painted = 0L]() mutable {
        const long paints = frame && frame->View() ? frame->View()->FramesPainted() : 0;
        DebugPrint("Frames: %ld stepped, %ld painted\n", framesStepped - stepped, paints - painted);
        stepped = framesStepped;
        painted = paints;
    });
    frameCountReport.start();
}

void CVorlindeApp::BaseIdle(int count)
{
    if (count == 0 && mainWindow)
        mainWindow->UpdateCommandUi();
}

bool CVorlindeApp::IsIdleMessage(const QEvent* event)
{
    if (!event->spontaneous())
        return false;
    switch (event->type()) {
    case QEvent::MouseMove: {
        // A move to where the pointer already was is no message.
        const QPoint position = static_cast<const QMouseEvent*>(event)->globalPosition().toPoint();
        if (position == lastMousePosition)
            return false;
        lastMousePosition = position;
        return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::Resize:
    case QEvent::Move:
    case QEvent::Close:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        return true;
    default:
        return false;
    }
}

bool CVorlindeApp::eventFilter(QObject* watched, QEvent* event)
{
    if (!exited && IsIdleMessage(event)) {
        // A message ends an idle phase: the next idle call counts from 0.
        idleCount = 0;
        if (options.driveIdle && !pacer.IsRunning())
            pacer.Start();
    }
    return QObject::eventFilter(watched, event);
}

// ---- Opening -------------------------------------------------------------------

bool CVorlindeApp::OpenDocumentFile(const std::string& path)
{
    if (!document || path.empty())
        return false;
    const std::string full = QDir::cleanPath(QDir::current().absoluteFilePath(QString::fromStdString(path)))
                                 .toStdString();
    if (!OpenWithoutRecent(full))
        return false;
    recentFiles.Add(full);
    CommandStatesChanged();
    return true;
}

bool CVorlindeApp::OpenWithoutRecent(const std::string& path)
{
    if (!document)
        return false;
    if (!document->OnOpenDocument(path)) {
        // A failure after the tour was dropped leaves an empty document,
        // titled as one.
        if (!document->HasScene()) {
            documentPath.clear();
            if (mainWindow)
                mainWindow->SetDocumentTitle("");
        }
        CommandStatesChanged();
        return false;
    }
    documentPath = path;
    if (mainWindow)
        mainWindow->SetDocumentTitle(FileNameOf(path.c_str()));
    CommandStatesChanged();
    return true;
}

bool CVorlindeApp::StartSlideShow(const std::string& path)
{
    if (!document)
        return false;
    // Made absolute without a round trip through text, so that any bytes of
    // a name survive; a folder is browsed from inside.
    std::error_code error;
    std::string full = path.empty() ? path : std::filesystem::absolute(path, error).lexically_normal().string();
    if (!full.empty() && full.back() != '/' && std::filesystem::is_directory(full, error))
        full += '/';
    document->StartFolder(full);
    if (document->HasFolderList())
        return true;
    platform::ShowMessage(FormatResource(*resourceLibrary, res::kStrNoFolderPictures, full),
                          MessageCaption(*resourceLibrary),
                          platform::kMbOk | platform::kMbIconWarning);
    return false;
}

void CVorlindeApp::CommandStatesChanged()
{
    if (mainWindow)
        mainWindow->UpdateCommandUi();
}

void CVorlindeApp::OnFileNew()
{
    if (!document)
        return;
    document->OnNewDocument();
    documentPath.clear();
    if (mainWindow)
        mainWindow->SetDocumentTitle("");
    CommandStatesChanged();
}

void CVorlindeApp::OnFileOpen()
{
    // Nothing opens before start-up has loaded the library (and made the document).
    if (!resourceLibrary)
        return;
    const std::string filter = resourceLibrary->StringUtf8(res::kStrOpenFilter).substr(0, 1023);
    const std::string chosen = ChooseOpenFile(filter, openDir);
    if (chosen.empty())
        return;
    lastOpenName = FileNameOf(chosen.c_str());
    openDir = chosen;
    // The dialog leaves the current directory alone, so the whole path is opened.
    OpenDocumentFile(chosen);
}

std::string CVorlindeApp::ChooseOpenFile(const std::string& filter, const std::string& folder)
{
    if (fileChooser)
        return fileChooser(filter, folder);
    return QFileDialog::getOpenFileName(mainWindow, QString(), QString::fromStdString(folder),
                                        QString::fromStdString(filter))
        .toStdString();
}

void CVorlindeApp::OnRecentFile(int index)
{
    const std::vector<std::string>& entries = recentFiles.Entries();
    if (index < 0 || index >= int(entries.size()))
        return;
    const std::string path = entries[size_t(index)];
    if (!OpenDocumentFile(path))
        recentFiles.Remove(index);
}

// ---- Commands ------------------------------------------------------------------

void CVorlindeApp::OnPreferences()
{
    if (!resourceLibrary)
        return;
    CdlgPreferences dialog(*resourceLibrary, mainWindow);
    dialog.FillFrom(prefs);
    dialog.FillFrom(desktop);
    if (dialog.DoModal() != CDialog::kIdOk)
        return;
    dialog.CopyTo(prefs);
    dialog.CopyTo(desktop);
    if (document)
        document->ApplyPreferences(prefs);
}

void CVorlindeApp::OnHelp()
{
    if (!mainWindow)
        return;
    if (!helpWindow)
        helpWindow = new CHelpWindow(*resourceLibrary, mainWindow);
    helpWindow->ShowTopic();
}

void CVorlindeApp::OnAppAbout()
{
    if (!resourceLibrary)
        return;
    CdlgAbout dialog(*resourceLibrary, mainWindow);
    dialog.DoModal();
}

void CVorlindeApp::OnUpgrade()
{
    const std::string address = platform::ReadSetting(platform::GetSettings(), settings::kUpgradeAddress);
    OpenWithShell(address.c_str());
}

void CVorlindeApp::OnAppExit()
{
    if (mainWindow)
        mainWindow->close();
}

} // namespace vorlinde::shell
