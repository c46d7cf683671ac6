#include "shell/MainFrame.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QFontDatabase>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressBar>
#include <QScreen>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include "platform/Settings.h"
#include "resources/ResourceIds.h"
#include "scene/SceneNode.h"
#include "scene/ViewControlBar.h"
#include "shell/AppIcon.h"
#include "shell/AppSettings.h"
#include "shell/CommandUi.h"
#include "shell/ResourceLibrary.h"
#include "shell/ShellResources.h"
#include "shell/StoryPanelView.h"
#include "shell/VorlindeApp.h"
#include "shell/VorlindeDoc.h"
#include "shell/VorlindeView.h"
#include "tour/TourManager.h"

namespace vorlinde::shell {

namespace {

// Status panes after the message pane, by the ids of their indicator strings.
constexpr unsigned kPaneIds[] = {res::kPanePan, res::kPaneTilt, res::kPaneFov, res::kPaneFrameRate};
constexpr unsigned kPaneFormats[] = {res::kStrStatusPan, res::kStrStatusTilt, res::kStrStatusFov,
                                     res::kStrStatusFrameRate};
// Room the sizing text of a pane gets beyond its own width.
constexpr int kPanePadding = 8;
// How long a window shown for a preview may take to come on screen.
constexpr int kExposeWaitMs = 500;
// Part of the status bar at its right end that is redrawn with every status.
constexpr int kStatusTailWidth = 30;
// Gap the splitter rows of the frame's client area lose to borders.
constexpr int kSplitBorder = 2;

} // namespace

// ---- Splitter ------------------------------------------------------------------

CViewSplitter::CViewSplitter(const CResourceLibrary& resources, QWidget* parent)
    : QSplitter(Qt::Vertical, parent), resources(resources)
{
    setChildrenCollapsible(true);
    setOpaqueResize(true);
}

CStoryPanelView* CViewSplitter::SplitRow(int upperHeight)
{
    if (count() != 1)
        return StoryPanel();
    const int total = height();
    // The lower row is always the story panel.
    auto* panel = new CStoryPanelView(resources, this);
    addWidget(panel);
    // A larger or smaller window changes the view, not the text row the user
    // sized: in full screen the panorama gains the whole difference.
    setStretchFactor(0, 1);
    setStretchFactor(1, 0);
    const int upper = std::max(1, upperHeight);
    setSizes({upper, std::max(1, total - upper - handleWidth())});
    panel->show();
    return panel;
}

void CViewSplitter::DeleteRow()
{
    if (count() < 2)
        return;
    // Deleting the child also takes it out of the splitter, so the row count falls back to 1 and
    // SplitRow can add a new panel.
    delete widget(1);
}

CStoryPanelView* CViewSplitter::StoryPanel() const
{
    return count() > 1 ? qobject_cast<CStoryPanelView*>(widget(1)) : nullptr;
}

// ---- Tool bar ------------------------------------------------------------------

CSceneToolBar::CSceneToolBar(QWidget* parent) : QToolBar(parent) {}

// ---- Frame ---------------------------------------------------------------------

CMainFrame::CMainFrame(CVorlindeApp& app, CVorlindeDoc& doc, const CResourceLibrary& resources)
    : app(app), doc(doc), resources(resources)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAcceptDrops(true);
}

CMainFrame::~CMainFrame()
{
    // Does nothing when closeEvent has already saved. The bars are child widgets that the base
    // class deletes later, so their state can still be read here.
    SaveBarState();
    if (progress)
        End();
}

bool CMainFrame::Create()
{
    setWindowIcon(ApplicationIcon());

    splitter = new CViewSplitter(resources, this);
    view = new CVorlindeView(app, doc, resources, splitter);
    splitter->addWidget(view);
    setCentralWidget(splitter);
    connect(splitter, &QSplitter::splitterMoved, this, [this] {
        // Dragging the divider to the bottom edge removes the story row.
        const QList<int> sizes = splitter->sizes();
        if (sizes.size() > 1 && sizes[1] == 0)
            QTimer::singleShot(0, this, [this] { HideStoryPanel(); });
    });
    connect(splitter, &QSplitter::splitterMoved, this, &CMainFrame::StorySplitterMoved);

    CommandContext context{app, doc, *this};
    commands = std::make_unique<CCommandUi>(context, resources, this);
    if (!commands->BuildMenuBar(*menuBar()))
        return false;
    if (!CreateToolBar())
        return false;
    CreateStatusBar();
    PlaceInitially();
    SetMinimumFrameSize();
    commands->InstallAccelerators(*this);
    RestoreBarState();
    RestorePlacement();
    SetDocumentTitle("");
    return true;
}

void CMainFrame::PlaceInitially()
{
    QScreen* screen = this->screen();
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    // Wide enough for the whole tool bar where the screen allows: at the
    // nominal width the style's buttons would push the last ones into the
    // bar's overflow menu.
    const QMargins margins = contentsMargins();
    const int needed = toolBar->sizeHint().width() + margins.left() + margins.right();
    const int step = kClientWidthStep;
    int width = kInitialWidth;
    if (needed > kInitialWidth)
        width = std::max(kInitialWidth, std::min((needed + step - 1) / step * step, area.width() / step * step));
    setGeometry((area.width() - width) / 2, (area.height() - kInitialHeight) / 2, width, kInitialHeight);
}

void CMainFrame::LayOutHidden()
{
    // A hidden widget gets its resize events only when shown; the document
    // needs the view's size now, so it is told directly (the event that comes
    // with showing finds the size unchanged).
    ensurePolished();
    // Activating the layout gives the view its real geometry now, which SendSize then reports.
    if (layout())
        layout()->activate();
    view->SendSize();
}

void CMainFrame::ShowWhileLoading()
{
    if (isVisible())
        return;
    show();
    // Until the read ends the view shows the preview's frame as it is.
    shownWhileLoading = true;
    BeginLoadingInput();
    // The window system maps the window in its own time; a preview painted
    // before that would never be seen.
    QElapsedTimer waited;
    waited.start();
    const QWindow* window = windowHandle();
    while (window && !window->isExposed() && waited.elapsed() < kExposeWaitMs) {
        QThread::msleep(2);
        loading.Pump();
    }
}

void CMainFrame::LoadingShownEnded()
{
    if (!shownWhileLoading)
        return;
    shownWhileLoading = false;
    EndLoadingInput();
}

bool CMainFrame::CreateToolBar()
{
    toolBar = new CSceneToolBar(this);
    toolBar->setObjectName("ToolBar");
    toolBar->setAllowedAreas(Qt::AllToolBarAreas);
    toolBar->setMovable(true);
    toolBar->setFloatable(true);
    toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    toolBar->setWindowTitle(resources.String(res::kStrAppTitle));
    if (!commands->BuildToolBar(*toolBar))
        return false;
    QComboBox* list = toolBar->sceneList;
    if (!list)
        return false;
    list->setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    list->setEnabled(false);
    connect(list, &QComboBox::activated, this, [this] { commands->Execute(res::kCtlSceneList); });
    addToolBar(Qt::TopToolBarArea, toolBar);
    return true;
}

void CMainFrame::CreateStatusBar()
{
    QStatusBar* bar = statusBar();
    panes[0] = new QLabel(resources.String(res::kStrIdleMessage), bar);
    panes[0]->setObjectName("0");
    bar->addWidget(panes[0], 1);
    for (int i = 0; i < 4; ++i) {
        auto* pane = new QLabel(bar);
        pane->setObjectName(QString::number(kPaneIds[i]));
        const QString sizing = resources.String(kPaneIds[i]);
        pane->setMinimumWidth(pane->fontMetrics().horizontalAdvance(sizing) + kPanePadding);
        pane->setFrameShape(QFrame::Panel);
        pane->setFrameShadow(QFrame::Sunken);
        bar->addPermanentWidget(pane);
        panes[i + 1] = pane;
    }
}

QLabel* CMainFrame::Pane(int index) const
{
    return index >= 0 && index < 5 ? panes[index] : nullptr;
}

void CMainFrame::SetDocumentTitle(const std::string& name)
{
    const QString title = resources.String(res::kStrAppTitle);
    const QString document = name.empty() ? QStringLiteral("Untitled") : QString::fromStdString(name);
    setWindowTitle(document + " - " + (title.isEmpty() ? QStringLiteral("Vorlinde") : title));
}

void CMainFrame::UpdateCommandUi()
{
    if (commands)
        commands->Update();
}

// ---- Bars state ----------------------------------------------------------------

void CMainFrame::SaveBarState()
{
    if (barStateSaved || !toolBar)
        return;
    barStateSaved = true;
    platform::ISettings& store = platform::GetSettings();
    platform::WriteSetting(store, settings::kBarState, saveState().toBase64().toStdString());
    platform::WriteSetting(store, settings::kStatusBarShown, statusBar()->isVisibleTo(this) ? 1 : 0);
    SavePlacement(store);
}

void CMainFrame::SavePlacement(platform::ISettings& store) const
{
    platform::WriteSetting(store, settings::kWindowGeometry, saveGeometry().toBase64().toStdString());
    platform::WriteSetting(store, settings::kStoryPanelHeight, storyPanelHeight);
}

void CMainFrame::RestorePlacement()
{
    const platform::ISettings& store = platform::GetSettings();
    const std::string geometry = platform::ReadSetting(store, settings::kWindowGeometry);
    // Without a stored placement the frame keeps its centred default; Qt
    // moves a stored one back onto a screen that is there now.
    if (!geometry.empty())
        restoreGeometry(QByteArray::fromBase64(QByteArray::fromStdString(geometry)));
    storyPanelHeight = std::max(0, platform::ReadSetting(store, settings::kStoryPanelHeight));
}

void CMainFrame::StorySplitterMoved()
{
    const QList<int> sizes = splitter->sizes();
    if (sizes.size() > 1 && sizes[1] > 0)
        storyPanelHeight = sizes[1];
}

void CMainFrame::RestoreBarState()
{
    const platform::ISettings& store = platform::GetSettings();
    const std::string state = platform::ReadSetting(store, settings::kBarState);
    // With nothing stored, the layout made by Create stays. The state is binary and is kept as
    // Base64 text.
    if (!state.empty())
        restoreState(QByteArray::fromBase64(QByteArray::fromStdString(state)));
    statusBar()->setVisible(platform::ReadSetting(store, settings::kStatusBarShown) != 0);
}

void CMainFrame::ToggleToolBar() { toolBar->setVisible(!toolBar->isVisibleTo(this)); }

void CMainFrame::ToggleStatusBar() { statusBar()->setVisible(!statusBar()->isVisibleTo(this)); }

// ---- Window events -------------------------------------------------------------

void CMainFrame::resizeEvent(QResizeEvent* event)
{
    // Frames are drawn in whole words: the client width stays a multiple of 4.
    // A maximized or full-screen window has the size the desktop gives it;
    // asking for another would only start a tug of war with the window manager.
    const int cx = width();
    const bool placedByDesktop = windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen);
    // The initial width of 550 leaves a remainder of 2 and becomes 548. The inner resize brings
    // its own event, which passes this test and reaches the base class, so this one ends here.
    if (cx % kClientWidthStep != 0 && !placedByDesktop) {
        resize(cx - cx % kClientWidthStep, height());
        return;
    }
    QMainWindow::resizeEvent(event);
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    SaveBarState();
    QMainWindow::closeEvent(event);
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event)
{
    // Opened one after the other; the last one stays open.
    const QList<QUrl> urls = event->mimeData()->urls();
    event->acceptProposedAction();
    activateWindow();
    // URLs that are not local files are skipped.
    for (const QUrl& url : urls)
        if (url.isLocalFile())
            app.OpenDocumentFile(url.toLocalFile().toStdString());
}

// ---- Desktop habits ------------------------------------------------------------

void CMainFrame::SetMinimumFrameSize()
{
    int panesWidth = 0;
    // The message pane has no minimum of its own and adds only the padding. Four panes of 100 give
    // 4 * 108 + 8 = 440, which beats kMinimumWidth; four of 90 give 400, and 420 stays.
    for (QLabel* pane : panes)
        panesWidth += pane ? pane->minimumWidth() + kPanePadding : 0;
    setMinimumSize(std::max(kMinimumWidth, panesWidth), kMinimumHeight);
}

void CMainFrame::ToggleFullScreen()
{
    if (isFullScreen())
        showNormal();
    else
        showFullScreen();
}

void CMainFrame::keyPressEvent(QKeyEvent* event)
{
    // The key gets here only if the focused child did not accept it, so a view that uses Escape
    // itself comes first.
    if (event->key() == Qt::Key_Escape && isFullScreen()) {
        showNormal();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

// ---- Story row -----------------------------------------------------------------

int CMainFrame::ClientHeight() const
{
    // The menu bar lies outside the client area of a frame.
    const QWidget* menu = menuWidget();
    return height() - (menu && menu->isVisible() ? menu->height() : 0);
}

void CMainFrame::ShowStoryPanel(int height)
{
    if (splitter->RowCount() != 1)
        return;
    if (storyPanelHeight > 0)
        height = storyPanelHeight;
    int used = statusBar()->isVisible() ? statusBar()->height() + kSplitBorder : kSplitBorder;
    if (toolBar->isVisible() && !toolBar->isFloating())
        used += toolBar->height();
    splitter->SplitRow(ClientHeight() - used - height);
    if (storyPanelHeight > 0) {
        // The remembered row height is the panel's own, exactly as it was left.
        const QList<int> sizes = splitter->sizes();
        if (sizes.size() == 2 && sizes[0] + sizes[1] > storyPanelHeight)
            splitter->setSizes({sizes[0] + sizes[1] - storyPanelHeight, storyPanelHeight});
    }
}

void CMainFrame::HideStoryPanel() { splitter->DeleteRow(); }

// ---- Scene list ----------------------------------------------------------------

void CMainFrame::FillSceneList(const CTourManager& tour)
{
    QComboBox* list = toolBar->sceneList;
    if (tour.SceneCount() < 2) {
        // A single scene needs no list; the old names stay, greyed.
        list->setEnabled(false);
        return;
    }
    list->setEnabled(true);
    // Names are added in tour order, so the index in a freshly filled list is the scene's position
    // in the tour.
    list->clear();
    for (const CSceneNode* scene = tour.FirstScene(); scene; scene = tour.NextScene(scene))
        list->addItem(QString::fromStdString(scene->name));
    list->setCurrentIndex(0);
}

void CMainFrame::SelectSceneInList(const std::string& name)
{
    QComboBox* list = toolBar->sceneList;
    const QString wanted = QString::fromStdString(name);
    const int count = list->count();
    // From item 1 onward, item 0 last.
    for (int step = 1; step <= count; ++step) {
        // Three items are tried as 1, 2, 0, so if items 0 and 2 bear the same name, item 2 is
        // chosen. An empty list never enters the loop, which also keeps the remainder from
        // dividing by zero.
        const int i = step % count;
        if (list->itemText(i).compare(wanted, Qt::CaseInsensitive) == 0) {
            list->setCurrentIndex(i);
            return;
        }
    }
    // An unknown name leaves no scene selected.
    list->setCurrentIndex(-1);
}

int CMainFrame::GetSceneListSelection() const { return toolBar->sceneList->currentIndex(); }

// ---- Status --------------------------------------------------------------------

void CMainFrame::ShowViewStatus(double pan, double tilt, double fov, double frameRate)
{
    QStatusBar* bar = statusBar();
    if (!bar)
        return;
    const double values[] = {pan, tilt, fov, frameRate};
    for (int i = 0; i < 4; ++i)
        panes[i + 1]->setText(QString::fromStdString(FormatResource(resources, kPaneFormats[i], values[i])));
    // Called while the view paints: the frame-rate pane is queued for the
    // same repaint pass rather than drawn inside it, which Qt does not allow.
    panes[4]->update();
    bar->update(QRect(bar->width() - kStatusTailWidth, 0, kStatusTailWidth, bar->height()));
}

// ---- Progress ------------------------------------------------------------------

void CMainFrame::Begin(int phase)
{
    if (progress)
        End();
    const QString message = phase == 0   ? resources.String(res::kStrProgressDecode)
                            : phase == 1 ? resources.String(res::kStrProgressConvert)
                                         : QString();
    QStatusBar* bar = statusBar();
    if (bar->isVisible()) {
        QRect place = panes[0]->geometry();
        savedPaneText = panes[0]->text();
        panes[0]->setText(message);
        panes[0]->repaint();
        place.setLeft(place.left() + int(message.size()) * bar->fontMetrics().averageCharWidth());
        progress = new QProgressBar(bar);
        progress->setGeometry(place);
    } else {
        const CViewControlBar* controlBar = view->ControlBar();
        const int left = controlBar ? CViewControlBar::kButtonSize * controlBar->VisibleButtonCount()
                                    : kViewProgressLeft;
        progress = new QProgressBar(view);
        progress->setGeometry(left, view->height() - kViewProgressHeight, std::max(1, view->width() - left),
                              kViewProgressHeight);
        savedPaneText = panes[0]->text();
    }
    progress->setObjectName(QString::number(res::kCtlProgress));
    progress->setTextVisible(false);
    progress->setRange(0, 100);
    progress->setValue(0);
    progress->show();
    progress->repaint();
    BeginLoadingInput();
}

void CMainFrame::BeginLoadingInput()
{
    // Frames wait until the picture is there; the view shows what it had.
    app.Pacer().Hold(true);
    view->SetRendersOnPaint(false);
    loading.Begin();
    loading.Pump();
}

void CMainFrame::EndLoadingInput()
{
    loading.End();
    view->SetRendersOnPaint(true);
    app.Pacer().Hold(false);
}

void CMainFrame::Step(int percent)
{
    if (!progress)
        return;
    // Loading runs on this thread: the bar is drawn now, not when the loop next runs.
    progress->setValue(std::clamp(percent, 0, 100));
    progress->repaint();
    loading.Pump();
}

void CMainFrame::End()
{
    EndLoadingInput();
    panes[0]->setText(savedPaneText);
    panes[0]->repaint();
    delete progress;
    progress = nullptr;
}

} // namespace vorlinde::shell
