#pragma once

#include <memory>
#include <string>

#include <QMainWindow>
#include <QSplitter>
#include <QToolBar>

#include "platform/Progress.h"
#include "platform/Settings.h"
#include "shell/LoadingInput.h"

class QComboBox;
class QLabel;
class QProgressBar;

namespace vorlinde {
class CTourManager;
}

namespace vorlinde::shell {

class CCommandUi;
class CResourceLibrary;
class CStoryPanelView;
class CVorlindeApp;
class CVorlindeDoc;
class CVorlindeView;

// The main frame's splitter: the panorama view above and, while the story
// panel is shown, a CStoryPanelView below. At most two rows, one column.
class CViewSplitter : public QSplitter {
    Q_OBJECT

public:
    // The story panel is built from a form of resources.
    explicit CViewSplitter(const CResourceLibrary& resources, QWidget* parent = nullptr);

    int RowCount() const { return count(); }
    // Adds the story row below the view with the view upperHeight pixels high.
    CStoryPanelView* SplitRow(int upperHeight);
    // Removes the story row.
    void DeleteRow();
    CStoryPanelView* StoryPanel() const;

private:
    const CResourceLibrary& resources;
};

// The main tool bar with the scene list in place of one of its buttons.
class CSceneToolBar : public QToolBar {
    Q_OBJECT

public:
    explicit CSceneToolBar(QWidget* parent = nullptr);

    QComboBox* sceneList = nullptr;
};

// The application's main window: tool bar with the scene list, status bar
// with the view's pan, tilt, field of view and frame rate, and the splitter
// with the view and the optional story panel. It shows the loading progress
// of pictures and is where the commands of the whole program come together
// (menus, tool bar, accelerators, all built from the one command table).
class CMainFrame : public QMainWindow, public IProgress {
    Q_OBJECT

public:
    // Frame size at creation (wider when the tool bar needs it); the client
    // width is kept a multiple of kClientWidthStep.
    static constexpr int kInitialWidth = 550;
    static constexpr int kInitialHeight = 360;
    static constexpr int kClientWidthStep = 4;
    // Height of the progress strip along the view's bottom edge, and where it
    // starts when the view has no control bar.
    static constexpr int kViewProgressHeight = 16;
    static constexpr int kViewProgressLeft = 140;
    // Smallest frame: the status panes side by side and a usable view.
    static constexpr int kMinimumWidth = 420;
    static constexpr int kMinimumHeight = 260;

    // The library outlives the frame.
    CMainFrame(CVorlindeApp& app, CVorlindeDoc& doc, const CResourceLibrary& resources);
    ~CMainFrame() override;

    // Builds bars, menus and the splitter. False when a bar cannot be made;
    // the frame is then unusable and start-up ends.
    bool Create();
    // Places the bars and the view before the frame is first shown, and
    // tells the document the view's size.
    void LayOutHidden();
    // Shows the frame while a picture named on the command line is still
    // being read, for the frame drawn from its preview: waits (briefly) until
    // the window is on screen, holding the user's input back meanwhile.
    void ShowWhileLoading();
    // The read is over: input and frames go on as usual.
    void LoadingShownEnded();

    // Story row (the document's story panel toggle). The height is the one
    // the user last gave the row by moving the divider, when there is one.
    void ShowStoryPanel(int height);
    void HideStoryPanel();
    int SplitterRows() const { return splitter->RowCount(); }
    CStoryPanelView* StoryPanel() const { return splitter->StoryPanel(); }

    // The scene list.
    void FillSceneList(const CTourManager& tour);
    void SelectSceneInList(const std::string& name);
    int GetSceneListSelection() const;

    // The four status panes, with the view's values and the frame rate.
    void ShowViewStatus(double pan, double tilt, double fov, double frameRate);

    // IProgress: loading progress in the status bar, or along the bottom of
    // the view while the status bar is hidden.
    void Begin(int phase) override;
    void Step(int percent) override;
    void End() override;
    bool Cancelled() override { return loading.Cancelled(); }
    // Whether the user stopped the latest load (Escape); cleared when an open
    // begins and after the frame step in which a jump's picture was stopped.
    bool LoadCancelled() const { return loading.Cancelled(); }
    void ClearLoadCancel() { loading.Clear(); }

    // The document's name in the title bar.
    void SetDocumentTitle(const std::string& name);
    // Runs the update rules of every command the tool bar shows.
    void UpdateCommandUi();
    void SaveBarState();
    void ToggleToolBar();
    void ToggleStatusBar();
    // F11; Escape leaves the full screen too.
    void ToggleFullScreen();
    bool IsFullScreen() const { return isFullScreen(); }

    CVorlindeView* View() const { return view; }
    CSceneToolBar* ToolBar() const { return toolBar; }
    CViewSplitter* Splitter() const { return splitter; }
    CCommandUi* Commands() const { return commands.get(); }
    QLabel* Pane(int index) const;
    QProgressBar* ProgressBar() const { return progress; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool CreateToolBar();
    // Centred on the screen at the initial height and the tool bar's width.
    void PlaceInitially();
    void CreateStatusBar();
    void RestoreBarState();
    // Keeps the status panes from overlapping.
    void SetMinimumFrameSize();
    // While a phase of a load runs: frames held, input held back, Escape stops it.
    void BeginLoadingInput();
    void EndLoadingInput();
    bool shownWhileLoading = false;
    // The window's size, place and story row height from the previous run.
    void RestorePlacement();
    void SavePlacement(platform::ISettings& store) const;
    void StorySplitterMoved();
    int ClientHeight() const;

    CVorlindeApp& app;
    CVorlindeDoc& doc;
    const CResourceLibrary& resources;
    CViewSplitter* splitter = nullptr;
    CVorlindeView* view = nullptr;
    CSceneToolBar* toolBar = nullptr;
    QLabel* panes[5] = {};
    QProgressBar* progress = nullptr;
    QString savedPaneText;
    std::unique_ptr<CCommandUi> commands;
    bool barStateSaved = false;
    int storyPanelHeight = 0;
    CLoadingInput loading;
};

} // namespace vorlinde::shell
