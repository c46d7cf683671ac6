/*
 * Keeps the program's English texts in one constant table sorted by id, and answers lookups from
 * it without building anything at run time. FindString bisects the table, StringIds lists its ids,
 * and both depend on the strictly ascending order that SortedById proves during compilation.
 * Commands and plain strings share this one id space: a command's prompt is stored under the
 * command's own id, so a new string must not take a number that a command with a prompt already
 * uses.
 */
#include "resources/library/LibraryParts.h"

#include <algorithm>
#include <iterator>

#include "resources/ResourceIds.h"

namespace vorlinde::res::library {

namespace {

// One row of the table. Rows are ordered by the number behind the constant, not by its name or
// topic: kCmdPartialCylinder (32780) comes after kCmdStoryPanel (32776), well away from
// kCmdFullCylinder (32771). To place a new row, look up its value in ResourceIds.h first.
struct StringEntry {
    // Runs of texts use a first id plus an index. The control bar's button 2, for example, has its
    // tool text under 63016 + 2 = 63018 and its accessible name under 63600 + 2 = 63602, so both
    // runs must keep the same button order.
    unsigned id;
    // A NUL-terminated literal, whose exact shape matters to its users. Texts with %s, %d or %.1f
    // are printf-style formats and need the argument type noted beside their id: "Pan %.1f" with
    // 12.34 gives "Pan 12.3". Some texts are fragments, so the blank at the start of " has been
    // written." or at the end of "could not be saved: " separates them from the path or reason
    // joined to them. In the document strings the position of each of the seven "\n"-separated
    // fields gives its meaning, so the empty second field must stay.
    const char* text;
};

// Sorted by id. Command strings follow the desktop convention: the status-bar
// prompt, then "\n" and the tool tip.
constexpr StringEntry kStrings[] = {
    {kCmdHelpContents, "Open the Vorlinde manual\nHelp"},
    {kStrIndicatorPan, "Pan -000.0"},
    {kStrIndicatorTilt, "Tilt -00.0"},
    {kStrIndicatorFov, "Fov 000.0"},
    {kStrIndicatorFrameRate, "0000.0 fps"},
    {kStrDocumentTemplate,
     "Vorlinde\n\nVorlinde\nPanoramas and tours (*.jpg *.vtw *.htm *.html)\n.jpg\nVorlinde.Document\nVorlinde "
     "Document"},
    {kCmdBack, "Go back to the previous scene\nBack"},
    {kCmdProjectionFlat, "Show the picture flat, without warping\nFlat"},
    {kCmdProjectionSphere, "Show the picture as a sphere all around\nSphere"},
    {kCmdFullCylinder, "Show the picture as a full 360-degree cylinder\nFull cylinder"},
    {kCmdAutoSpin, "Turn the view slowly by itself; press again to stop\nAuto spin"},
    {kCmdHomeView, "Go back to the scene's starting view\nHome view"},
    {kCmdObjectMovie, "Show the picture as an object movie: dragging steps through its frames\nObject movie"},
    {kCmdPreferences, "Change how the viewer moves and draws\nPreferences"},
    {kCmdStoryPanel, "Show or hide the story of the scene\nStory"},
    {kCmdPartialCylinder, "Show the picture as a cylinder of less than 360 degrees\nPartial cylinder"},
    {kCmdExportPackage, "Write the current panorama as a viewer program that runs by itself\nExport viewer package"},
    {kCmdExportWebPage, "Write a web page that shows the current panorama, with the files it needs\nExport web page"},
    {kCmdExportWebTour, "Write the whole tour as a folder that any web browser shows\nExport web tour"},
    {kCmdBrowseFolder, "Choose a picture, then show all pictures of its folder one after the other\nBrowse folder"},
    {kCmdNextFolderFile, "Show the next picture of the folder\nNext picture"},
    {kCmdPreviousFolderFile, "Show the previous picture of the folder\nPrevious picture"},
    {kCmdPlaySlideShow, "Turn each picture of the folder once around, then show the next\nSlide show"},
    {kCmdSaveTourAs, "Save the open tour, with its edited stories, as a world file\nSave tour as"},
    {kCmdSceneProperties, "Set the projection and pan range of the scene\nScene properties"},
    {kCmdUpgrade, "Look for a newer version on the maker's web site\nUpgrade"},
    {kCmdFullScreen, "Fill the whole screen with the window; Escape leaves it (F11)\nFull screen"},
    {kCmdMirrorHorizontal, "Mirror the picture from left to right\nMirror"},
    {kCmdFlipVertical, "Turn the picture upside down\nFlip"},
    {kCmdTurnImage0, "Turn the picture a quarter turn one way\nTurn"},
    {kCmdTurnImage1, "Turn the picture a quarter turn the other way\nTurn back"},
    {kStrExportWritten, " has been written."},
    {kStrAppTitle, "Vorlinde"},
    {kStrIdleMessage, "Ready"},
    {kCmdFileNew, "Close the picture or tour and start with an empty view\nNew"},
    {kCmdFileOpen, "Open a panorama picture, a world file or a tour page\nOpen"},
    {kCmdFilePrintSetup, "Choose the printer and what to print\nPrint setup"},
    {kCmdFilePrint, "Print the view or the whole panorama\nPrint"},
    {kCmdFilePrintDirect, "Print on the chosen printer without asking\nPrint"},
    {kCmdFilePrintPreview, "Show the printed pages on the screen\nPrint preview"},
    {kCmdFileMruFirst + 0, "Open this file again"},
    {kCmdFileMruFirst + 1, "Open this file again"},
    {kCmdFileMruFirst + 2, "Open this file again"},
    {kCmdFileMruFirst + 3, "Open this file again"},
    {kCmdEditCopy, "Copy the view to the clipboard\nCopy"},
    {kCmdAppAbout, "Show the program's version and the maker's web site\nAbout"},
    {kCmdAppExit, "Quit Vorlinde\nExit"},
    {kCmdHelp, "Open the Vorlinde manual\nHelp"},
    {kCmdViewToolBar, "Show or hide the tool bar\nTool bar"},
    {kCmdViewStatusBar, "Show or hide the status bar\nStatus bar"},
    {kStrCannotOpen,
     "Cannot open this file.\n\nVorlinde opens panorama pictures (.jpg), world files (.vtw) and tour pages "
     "(.htm, .html)."},
    {kStrTurnImage, "The picture is turned in the viewer only; the file itself stays as it is."},
    {kStrAppletMissing,
     "The applet viewer uVorlinde.jar was not found in the program's folder, so the page is exported without "
     "it. Copy uVorlinde.jar next to the page before you publish it."},
    {kStrPackageFailed, "The viewer package could not be written: "},
    {kStrPackageCaption, "Export viewer package"},
    {kStrNoPrinter, "No printer is set up. Add a printer and try again."},
    {kStrWebPageCaption, "Export web page"},
    {kStrPictureSize, "%d pixels"},
    {kStrOpenFilter,
     "Panoramas and tours (*.jpg *.vtw *.htm *.html);;Panorama pictures (*.jpg);;World files (*.vtw);;Tour "
     "pages (*.htm *.html);;All files (*)"},
    {kStrPageFailed, "This page describes no tour Vorlinde can show: it has no readable \"world\" parameter."},
    {kStrWorldFailed, "The world file could not be loaded. It is damaged or it is not a Vorlinde world file."},
    {kStrWebPageFilter, "Web pages (*.htm *.html);;All files (*)"},
    {kStrPackageFilter, "Viewer packages (programs) (*)"},
    {kStrExportOneScene,
     "Only the current scene is exported, as a plain cylinder panorama without hotspots. Export it anyway?"},
    {kStrNotCylinder,
     "Only cylinder panoramas can be printed. Choose the full or partial cylinder projection and try again."},
    {kStrHelpBoxText,
     "%s\n\nDrag with the left mouse button to look around. Drag with the right button, or with Shift held, "
     "or roll the wheel to zoom. Let go while moving and the view coasts to rest.\n\nThe arrow keys turn "
     "the view, + and - zoom. A switches between the cylinder and the flat picture, H between always "
     "smoothed and the usual quality, F11 fills the screen. Click a hotspot to follow its link or to go to "
     "another scene."},
    {kStrHelpBoxCaption, "Vorlinde help"},
    {kStrCannotRead, "Cannot open \"%s\".\n\n"},
    {kStrNoOpener,
     "Vorlinde cannot open \"%s\": no desktop opener is installed.\n\nInstall xdg-open (the xdg-utils "
     "package) so that links, sounds and web pages open in their programs."},
    {kStrToolTextFirst + 0, "Visit the maker's web site"},
    {kStrToolTextFirst + 1, "Zoom in (hold)"},
    {kStrToolTextFirst + 2, "Zoom out (hold)"},
    {kStrToolTextFirst + 3, "Spin"},
    {kStrToolTextFirst + 4, "Show or hide the hotspots"},
    {kStrToolTextFirst + 5, "Back to the previous scene"},
    {kStrToolTextFirst + 6, "How to look around"},
    {kStrVersionLine, "Vorlinde version %s"},
    {kStrStatusPan, "Pan %.1f"},
    {kStrStatusTilt, "Tilt %.1f"},
    {kStrStatusFov, "Fov %.1f"},
    {kStrStatusFrameRate, "%.1f fps"},
    {kStrVersionQuery, "\\StringFileInfo\\040904b0\\%s"},
    {kStrProjectionFirst + 0, "Full cylinder (360 degrees)"},
    {kStrProjectionFirst + 1, "Partial cylinder"},
    {kStrProjectionFirst + 2, "Flat picture"},
    {kStrProjectionFirst + 3, "Object movie"},
    {kStrProjectionFirst + 4, "Sphere (360 by 180 degrees)"},
    {kStrLinkSafety,
     "This hotspot opens \"%s\".\n\nIt may be a program or a file that can harm your computer. Open it "
     "anyway?"},
    {kStrLinkRefused, "This hotspot's target \"%s\" runs a script or carries its own content, and is not opened."},
    {kStrProgressDecode, "Reading the picture"},
    {kStrProgressConvert, "Converting the picture to 16 bits"},
    {kStrFolderFilter, "Pictures (*.jpg *.jpeg *.bmp);;All files (*)"},
    {kStrNoFolderPictures,
     "There is no picture to show in the folder of \"%s\".\n\nThe folder is missing or cannot be read, or it "
     "holds no .jpg, .jpeg or .bmp pictures."},
    {kStrWebTourCaption, "Export web tour"},
    {kStrWebTourFailed, "The web tour could not be written: "},
    {kStrSaveTourFilter, "World files (*.vtw)"},
    {kStrSaveTourCaption, "Save tour"},
    {kStrSaveTourPicture,
     "The tour is not saved: \"%s\" is the picture of one of its scenes. Choose another file name."},
    {kStrSaveTourFailed, "The tour could not be saved: "},
    {kStrButtonNameFirst + 0, "Home page"},
    {kStrButtonNameFirst + 1, "Zoom in"},
    {kStrButtonNameFirst + 2, "Zoom out"},
    {kStrButtonNameFirst + 3, "Spin"},
    {kStrButtonNameFirst + 4, "Hotspots"},
    {kStrButtonNameFirst + 5, "Back"},
    {kStrButtonNameFirst + 6, "Help"},
};

// Evaluated by the compiler through the static_assert below, so it costs nothing at run time.
// Comparing neighbours is enough, because ascending order carries over from pair to pair.
constexpr bool SortedById()
{
    // Starts at 1 because each row is compared with the one before it.
    for (size_t i = 1; i < std::size(kStrings); ++i) {
        // Equal ids fail as well as descending ones. With a duplicate, the bisection would stop at
        // the first of the two rows and the second text could never be found.
        if (kStrings[i - 1].id >= kStrings[i].id)
            return false;
    }
    return true;
}
// Stops the build when a row is put in the wrong place, and also when a constant changed in
// ResourceIds.h moves a row out of order or onto another row's id.
static_assert(SortedById(), "the string table is searched by bisection");

} // namespace

// The result views a literal, so it stays valid for the whole run and its data can also be used as
// a C string. Callers tell a missing string by the null data pointer, not by the length.
std::string_view FindString(unsigned id)
{
    const auto* end = std::end(kStrings);
    // Finds the first row whose id is not below the wanted one, which need not be a match. Asked
    // for 63023, one past the last tool text, it stops at kStrVersionLine (63025); asked for an id
    // above 63606, it returns end.
    const auto* it = std::lower_bound(std::begin(kStrings), end, id,
                                      [](const StringEntry& entry, unsigned key) { return entry.id < key; });
    // The test for end must come first, since reading the id there would go past the array. The
    // second test turns a near miss such as 63023 into "no such string".
    if (it == end || it->id != id)
        return {};
    // The view's length is measured up to the first NUL, so a text with a NUL inside it would be
    // cut off there.
    return it->text;
}

// Returns a new vector that belongs to the caller. Passing any of its ids to FindString yields a
// text.
std::vector<unsigned> StringIds()
{
    std::vector<unsigned> ids;
    ids.reserve(std::size(kStrings));
    // Copying in table order is what makes the result ascending and free of duplicates. No sorting
    // is done here, so the promise in LibraryParts.h rests on the static_assert above.
    for (const StringEntry& entry : kStrings)
        ids.push_back(entry.id);
    return ids;
}

} // namespace vorlinde::res::library
