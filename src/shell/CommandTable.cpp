/*
 * Ties each command id to what it does and when it is available. A row of the constant table pairs
 * an id with a handler and, where needed, a state function; both reach the program through the
 * CommandContext passed in, so the table itself holds no state. FindCommand looks a row up,
 * CommandStateOf asks its state function, and ExecuteCommand asks again before it runs the
 * handler, so a disabled command is refused even when the caller never checked. The bool in a row
 * is true just where the state function can report a second value of true.
 */
#include "shell/CommandTable.h"

#include <QStatusBar>

#include "platform/Settings.h"
#include "resources/ResourceIds.h"
#include "shell/AppSettings.h"
#include "shell/MainFrame.h"
#include "shell/VorlindeApp.h"
#include "shell/VorlindeDoc.h"
#include "shell/VorlindeView.h"

namespace vorlinde::shell {

namespace {

using Owner = CommandOwner;

// The first value is whether the command is enabled, the second whether it is switched on;
// commands that are no toggles give false. The answer is worked out afresh on each query, so
// nothing has to be updated when a scene comes or goes.
CommandState WithScene(CommandContext& c) { return {c.doc.HasScene(), false}; }
// Enabled even without a scene, so the panel can be shown or hidden at any time.
CommandState StoryShown(CommandContext& c) { return {true, c.doc.StoryPanelShown()}; }
// Shared by the next and previous commands, which need a list to step through. The browse command
// has no state function and so does not depend on a list.
CommandState WithFolderList(CommandContext& c) { return {c.doc.HasFolderList(), false}; }
// Refused while a show is running, so that the play command cannot start a second one on top of
// it.
CommandState SlideShowStopped(CommandContext& c) { return {c.doc.HasFolderList() && !c.doc.SlideShowRunning(), false}; }
// The two values are independent: without a scene the command is disabled, yet the spin flag is
// still reported as the document has it.
CommandState Spinning(CommandContext& c) { return {c.doc.HasScene(), c.doc.AutoSpinning()}; }
// isVisibleTo asks whether the bar would show if the frame did. isVisible would answer false while
// the frame itself is hidden, and the bar would then seem switched off.
CommandState ToolBarShown(CommandContext& c) { return {true, c.frame.ToolBar()->isVisibleTo(&c.frame)}; }
CommandState StatusBarShown(CommandContext& c) { return {true, c.frame.statusBar()->isVisibleTo(&c.frame)}; }
// Enabled in both modes, because the same command also leaves full screen.
CommandState FullScreenShown(CommandContext& c) { return {true, c.frame.IsFullScreen()}; }
CommandState UpgradePageSet(CommandContext&)
{
    // Read from the settings on each query, so a changed address counts from the next query on.
    // The context is not needed but has to be accepted, as the state functions share one
    // signature.
    return {!platform::ReadSetting(platform::GetSettings(), settings::kUpgradeAddress).empty(), false};
}

// The list position is a template argument, so each instance keeps the common signature without
// capturing anything.
template <int index>
CommandState RecentFileExists(CommandContext& c)
{
    // With two recent files, positions 0 and 1 are enabled and 2 and 3 are not. The cast avoids
    // comparing a signed with an unsigned number.
    return {index < int(c.app.RecentFiles().Entries().size()), false};
}

// A row must use the same position here, in RecentFileExists and in its id offset. Otherwise the
// check would guard a different entry from the one opened.
template <int index>
void OpenRecentFile(CommandContext& c)
{
    c.app.OnRecentFile(index);
}

// Every command the program carries. The prompt of each (status text and
// tool tip) is the resource string with the command's own id.
const CommandEntry kCommands[] = {
    // Application.
    {res::kCmdFileNew, Owner::Application, [](CommandContext& c) { c.app.OnFileNew(); }, nullptr, false,
     res::kCmdFileNew},
    {res::kCmdFileOpen, Owner::Application, [](CommandContext& c) { c.app.OnFileOpen(); }, nullptr, false,
     res::kCmdFileOpen},
    {res::kCmdFileMruFirst + 0, Owner::Application, OpenRecentFile<0>, RecentFileExists<0>, false,
     res::kCmdFileMruFirst},
    {res::kCmdFileMruFirst + 1, Owner::Application, OpenRecentFile<1>, RecentFileExists<1>, false,
     res::kCmdFileMruFirst},
    {res::kCmdFileMruFirst + 2, Owner::Application, OpenRecentFile<2>, RecentFileExists<2>, false,
     res::kCmdFileMruFirst},
    {res::kCmdFileMruFirst + 3, Owner::Application, OpenRecentFile<3>, RecentFileExists<3>, false,
     res::kCmdFileMruFirst},
    {res::kCmdAppExit, Owner::Application, [](CommandContext& c) { c.app.OnAppExit(); }, nullptr, false,
     res::kCmdAppExit},
    {res::kCmdAppAbout, Owner::Application, [](CommandContext& c) { c.app.OnAppAbout(); }, nullptr, false,
     res::kCmdAppAbout},
    {res::kCmdHelp, Owner::Application, [](CommandContext& c) { c.app.OnHelp(); }, nullptr, false, res::kCmdHelp},
    {res::kCmdHelpContents, Owner::Application, [](CommandContext& c) { c.app.OnHelp(); }, nullptr, false,
     res::kCmdHelpContents},
    {res::kCmdPreferences, Owner::Application, [](CommandContext& c) { c.app.OnPreferences(); }, nullptr, false,
     res::kCmdPreferences},
    {res::kCmdUpgrade, Owner::Application, [](CommandContext& c) { c.app.OnUpgrade(); }, UpgradePageSet, false,
     res::kCmdUpgrade},
    {res::kCmdFilePrintSetup, Owner::Application, [](CommandContext& c) { c.app.OnFilePrintSetup(); }, WithScene,
     false, res::kCmdFilePrintSetup},

    // View: printing and the clipboard.
    {res::kCmdFilePrint, Owner::View, [](CommandContext& c) { c.frame.View()->OnFilePrint(false); }, WithScene,
     false, res::kCmdFilePrint},
    {res::kCmdFilePrintDirect, Owner::View, [](CommandContext& c) { c.frame.View()->OnFilePrint(true); }, nullptr,
     false, res::kCmdFilePrintDirect},
    {res::kCmdFilePrintPreview, Owner::View, [](CommandContext& c) { c.frame.View()->OnFilePrintPreview(); },
     WithScene, false, res::kCmdFilePrintPreview},
    {res::kCmdEditCopy, Owner::View, [](CommandContext& c) { c.frame.View()->OnEditCopy(); }, WithScene, false,
     res::kCmdEditCopy},

    // Frame.
    {res::kCmdViewToolBar, Owner::Frame, [](CommandContext& c) { c.frame.ToggleToolBar(); }, ToolBarShown, true,
     res::kCmdViewToolBar},
    {res::kCmdViewStatusBar, Owner::Frame, [](CommandContext& c) { c.frame.ToggleStatusBar(); }, StatusBarShown,
     true, res::kCmdViewStatusBar},
    {res::kCmdFullScreen, Owner::Frame, [](CommandContext& c) { c.frame.ToggleFullScreen(); }, FullScreenShown, true,
     res::kCmdFullScreen},

    // Document: the picture.
    {res::kCmdFlipVertical, Owner::Document, [](CommandContext& c) { c.doc.OnFlipVertical(); }, WithScene, false,
     res::kCmdFlipVertical},
    {res::kCmdMirrorHorizontal, Owner::Document, [](CommandContext& c) { c.doc.OnMirrorHorizontal(); }, WithScene,
     false, res::kCmdMirrorHorizontal},
    {res::kCmdTurnImage1, Owner::Document, [](CommandContext& c) { c.doc.OnTurnImage(1); }, WithScene, false,
     res::kCmdTurnImage1},
    {res::kCmdTurnImage0, Owner::Document, [](CommandContext& c) { c.doc.OnTurnImage(0); }, WithScene, false,
     res::kCmdTurnImage0},
    {res::kCmdSceneProperties, Owner::Document, [](CommandContext& c) { c.doc.OnSceneProperties(); }, WithScene,
     false, res::kCmdSceneProperties},
    // Document: publishing.
    {res::kCmdExportWebPage, Owner::Document, [](CommandContext& c) { c.doc.ExportWebPage(); }, WithScene, false,
     res::kCmdExportWebPage},
    {res::kCmdExportPackage, Owner::Document, [](CommandContext& c) { c.doc.ExportPackage(); }, WithScene, false,
     res::kCmdExportPackage},
    {res::kCmdExportWebTour, Owner::Document, [](CommandContext& c) { c.doc.OnExportWebTour(); }, WithScene, false,
     res::kCmdExportWebTour},
    {res::kCmdSaveTourAs, Owner::Document, [](CommandContext& c) { c.doc.OnSaveTourAs(); }, WithScene, false,
     res::kCmdSaveTourAs},
    // Document: the view.
    {res::kCmdAutoSpin, Owner::Document, [](CommandContext& c) { c.doc.OnAutoSpin(); }, Spinning, true,
     res::kCmdAutoSpin},
    {res::kCmdHomeView, Owner::Document, [](CommandContext& c) { c.doc.OnHomeView(); }, WithScene, false,
     res::kCmdHomeView},
    {res::kCmdBack, Owner::Document, [](CommandContext& c) { c.doc.OnBack(); }, nullptr, false, res::kCmdBack},
    // Document: folder browsing.
    {res::kCmdBrowseFolder, Owner::Document, [](CommandContext& c) { c.doc.BrowseFolder(); }, nullptr, false,
     res::kCmdBrowseFolder},
    {res::kCmdPlaySlideShow, Owner::Document, [](CommandContext& c) { c.doc.PlaySlideShow(); }, SlideShowStopped,
     false, res::kCmdPlaySlideShow},
    {res::kCmdNextFolderFile, Owner::Document, [](CommandContext& c) { c.doc.NextFolderFile(); }, WithFolderList,
     false, res::kCmdNextFolderFile},
    {res::kCmdPreviousFolderFile, Owner::Document, [](CommandContext& c) { c.doc.PreviousFolderFile(); },
     WithFolderList, false, res::kCmdPreviousFolderFile},
    // Document: projections.
    {res::kCmdProjectionFlat, Owner::Document, [](CommandContext& c) { c.doc.OnProjectionFlat(); }, WithScene,
     false, res::kCmdProjectionFlat},
    {res::kCmdFullCylinder, Owner::Document, [](CommandContext& c) { c.doc.OnFullCylinder(); }, WithScene, false,
     res::kCmdFullCylinder},
    {res::kCmdProjectionSphere, Owner::Document, [](CommandContext& c) { c.doc.OnProjectionSphere(); }, nullptr,
     false, res::kCmdProjectionSphere},
    {res::kCmdObjectMovie, Owner::Document, [](CommandContext& c) { c.doc.OnObjectMovie(); }, WithScene, false,
     res::kCmdObjectMovie},
    {res::kCmdPartialCylinder, Owner::Document, [](CommandContext& c) { c.doc.OnPartialCylinder(); }, WithScene,
     false, res::kCmdPartialCylinder},
    // Document: the tour.
    {res::kCmdStoryPanel, Owner::Document, [](CommandContext& c) { c.doc.ToggleStoryPanel(); }, StoryShown, true,
     res::kCmdStoryPanel},
    {res::kCtlSceneList, Owner::Document, [](CommandContext& c) { c.doc.OnSceneListChanged(); }, nullptr, false,
     res::kCtlSceneList},
};

} // namespace

// The span views the static array, so it stays valid until the program ends. Callers must allow
// for a null state function, as CommandStateOf does.
std::span<const CommandEntry> CommandTable() { return kCommands; }

// A linear search in which the first match wins, so a second row with the same id would never be
// found. The pointer leads into the static table and must not be freed; it is null for an unknown
// id.
const CommandEntry* FindCommand(unsigned id)
{
    for (const CommandEntry& entry : kCommands)
        if (entry.id == id)
            return &entry;
    return nullptr;
}

CommandState CommandStateOf(unsigned id, CommandContext& context)
{
    const CommandEntry* entry = FindCommand(id);
    // An unknown id counts as disabled, so callers can ask about any id without looking it up
    // first.
    if (!entry)
        return {false, false};
    // Rows with a null state function take the defaults of CommandState, so changing those
    // defaults changes the availability of commands such as file open and back.
    return entry->update ? entry->update(context) : CommandState{};
}

// The result tells whether the handler was called, not whether it achieved anything: handlers
// return nothing that is looked at here.
bool ExecuteCommand(unsigned id, CommandContext& context)
{
    const CommandEntry* entry = FindCommand(id);
    // The null test comes first and also protects the handler call below. The state is asked for
    // now because it may have changed since a menu or button last showed it, for example when the
    // scene was closed in between.
    if (!entry || !CommandStateOf(id, context).enabled)
        return false;
    entry->handler(context);
    return true;
}

} // namespace vorlinde::shell
