#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <QObject>
#include <QPoint>
#include <QStringList>
#include <QTimer>

#include "shell/AppSettings.h"
#include "shell/FramePacer.h"
#include "shell/RecentFileList.h"
#include "tour/Preferences.h"

class QPrinter;

namespace vorlinde::shell {

class CMessageCollector;

struct CCommandLineInfo;
class CHelpWindow;
class CMainFrame;
class CResourceLibrary;
class CVorlindeDoc;

// How the application starts; the defaults are the program's. The platform
// layer (message boxes, the settings store with the maker's company key, the
// shell opener, the screen depth) is installed before the application starts
// (CQtPlatform in main, fakes in tests).
struct AppOptions {
    // The about box is shown modally before anything else (tests and
    // --no-about skip it; so does the ShowAbout preference).
    bool showAbout = true;
    // The resource library file to load; empty: the library's own file name,
    // found by the system's library search.
    std::string resourceLibrary;
    // The event loop drives the idle calls, paced to the display; false
    // leaves them to the caller (tests step frames one by one with OnIdle or
    // RunIdle, and the controller's pauses then sleep on the clock).
    bool driveIdle = true;
    // A scripted run (a screenshot): no about box and no message boxes, and
    // a file that fails to open ends the run with 1 and one line on standard
    // error instead of leaving an empty viewer waiting for a click. The print
    // switches run so whatever this says.
    bool unattended = false;
};

// The application object: start-up, settings, the idle-time frame loop, the
// application's commands and exit. It is a QObject beside the QApplication
// (which main() or the test runner owns) and filters its events so that the
// idle loop knows when a message arrived.
class CVorlindeApp : public QObject {
    Q_OBJECT

public:
    // Frames between two frame-time measures.
    static constexpr int kMeasureFrames = 10;
    static constexpr double kInitialFrameTime = 0.03;

    explicit CVorlindeApp(AppOptions options = {});
    ~CVorlindeApp() override;
    CVorlindeApp(const CVorlindeApp&) = delete;
    CVorlindeApp& operator=(const CVorlindeApp&) = delete;

    // Start-up; false ends the program. arguments as QCoreApplication::arguments().
    bool InitInstance(const QStringList& arguments);
    // Writes the settings (unless start-up stopped before reading them),
    // closes the main window and frees the resource library. The exit code.
    int ExitInstance();

    // One idle call; count is 0 on the first call after a message. True
    // while further idle calls are wanted.
    bool OnIdle(int count);
    // Runs idle calls as the event loop would while no message arrives, at
    // most maxCalls; answers how many ran (tests).
    int RunIdle(int maxCalls);

    // IAnimationHost, reached through the document.
    void RequestAnimation();
    void RestartFrameTiming() { frameCounter = -2; }

    // Opens path (made absolute) through the document; false when it failed.
    bool OpenDocumentFile(const std::string& path);
    // Opens a full path as it is named, keeping it out of the recent-file
    // list (folder browsing); the title names it. False when it failed.
    bool OpenWithoutRecent(const std::string& path);
    // Folder browsing from the command line: path is a folder or a file in
    // it. False, after a message, when the folder has no picture to show.
    bool StartSlideShow(const std::string& path);
    // The desktop's (or the test's) file-open dialog: the chosen file, empty
    // when cancelled.
    std::string ChooseOpenFile(const std::string& filter, const std::string& folder);
    // The menus and the tool bar follow the update rules now, not only when
    // a menu opens.
    void CommandStatesChanged();

    // Application commands.
    void OnFileNew();
    void OnFileOpen();
    void OnPreferences();
    void OnHelp();
    void OnAppAbout();
    void OnUpgrade();
    void OnAppExit();
    void OnRecentFile(int index);

    // Printing (VorlindeAppPrint.cpp). The printer the print dialogs set up
    // and every job prints on: the system's default printer, or a PDF file
    // where there is none.
    QPrinter& Printer();
    void OnFilePrintSetup();
    // What to print: 0 the current view, 1 the panorama in strips, 2 across
    // pages; strips for mode 1. Changed only by a confirmed print dialog.
    int printMode = 0;
    int printStrips = 1;
    // The exit status once start-up has ended the program: 0 after a print
    // switch printed, else 1.
    int ExitCode() const { return exitCode; }
    // In an unattended run: writes the first message the run had for the
    // user (a scene's picture that did not load, say) as its one line on
    // standard error; true when there was one.
    bool ReportUnattendedMessage();
    // A large picture's preview frame is ready while the picture named on
    // the command line is still read: the main window comes up now instead
    // of after the whole read (a print run never shows it).
    void ShowMainWindowForPreview();

    CVorlindeDoc* Document() const { return document.get(); }
    // The main window; null until start-up has shown it.
    CMainFrame* MainFrame() const { return mainWindow; }
    CHelpWindow* HelpWindow() const { return helpWindow; }
    DesktopPreferences& Desktop() { return desktop; }
    CPreferences& Preferences() { return prefs; }
    // The full path of the open document; empty without one.
    const std::string& DocumentPath() const { return documentPath; }
    // Replaces the folder dialog of the web tour export (tests); empty: the dialog.
    using FolderChooser = std::function<std::string(const std::string& start)>;
    void SetFolderChooser(FolderChooser chooser) { folderChooser = std::move(chooser); }
    const FolderChooser& ChosenFolder() const { return folderChooser; }
    const CPreferences& Preferences() const { return prefs; }
    const CRecentFileList& RecentFiles() const { return recentFiles; }
    const std::string& OpenDir() const { return openDir; }
    const std::string& LastOpenName() const { return lastOpenName; }
    const std::string& StartDir() const { return startDir; }
    bool IsAnimating() const { return animating != 0; }
    int FrameCounter() const { return frameCounter; }
    int IdleCount() const { return idleCount; }
    bool IdleActive() const { return pacer.IsRunning(); }
    // Frames stepped by the idle loop since start (diagnostics and tests).
    long FramesStepped() const { return framesStepped; }
    CFramePacer& Pacer() { return pacer; }

    // The measured time of one animation step, seconds.
    double FrameTime() const { return frameTime; }
    // The resource library; null until start-up has loaded it (and after a
    // failed load).
    const CResourceLibrary* Resources() const { return resourceLibrary.get(); }

    // The File Open dialog: answers the chosen file, empty when cancelled.
    // Tests replace it; null restores the desktop dialog.
    using FileChooser = std::function<std::string(const std::string& filter, const std::string& folder)>;
    void SetFileChooser(FileChooser chooser) { fileChooser = std::move(chooser); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Whether an event is a message in the frame loop's sense: input or a
    // window change from the window system, not a paint or a timer.
    bool IsIdleMessage(const QEvent* event);
    // One paced tick of the event loop: an idle call whose pauses delay the
    // next tick rather than block. True while more ticks are wanted.
    bool FrameTick();
    void StartFrameCountReport();
    // The platform's own idle work: the tool bar follows the update rules.
    void BaseIdle(int count);
    void LoadSettings();
    // The print switches: opens, prints on the named printer and ends.
    void PrintFromCommandLine(const CCommandLineInfo& line);
    // The one line an unattended run ends with: "vorlinde: FILE: reason".
    static void ReportRunFailure(const std::string& file, const std::string& reason);

    AppOptions options;
    int animating = 0;
    int frameCounter = 0;
    // The measured time one animation step takes, and the tick count the
    // current measure started at.
    double frameTime = kInitialFrameTime;
    std::uint32_t timeBase = 0;
    std::string openDir;
    std::string lastOpenName;
    std::string startDir;
    CPreferences prefs;
    DesktopPreferences desktop;
    std::unique_ptr<CResourceLibrary> resourceLibrary;

    bool settingsRead = false;
    CRecentFileList recentFiles;
    std::unique_ptr<CVorlindeDoc> document;
    std::unique_ptr<CMainFrame> frame;
    CMainFrame* mainWindow = nullptr;
    CHelpWindow* helpWindow = nullptr;
    std::string documentPath;
    FileChooser fileChooser;
    FolderChooser folderChooser;

    CFramePacer pacer{[this] { return FrameTick(); }};
    long framesStepped = 0;
    QTimer frameCountReport;
    int idleCount = 0;
    QPoint lastMousePosition{-1, -1};
    bool exited = false;
    std::unique_ptr<QPrinter> printer;
    std::unique_ptr<CMessageCollector> unattendedMessages;
    std::string commandLineFile;
    // True while the command line's file opens for the window (not a print).
    bool openingForWindow = false;
    int exitCode = 1;
};

} // namespace vorlinde::shell
