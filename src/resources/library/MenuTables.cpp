/*
 * Holds the main menu, accelerator and tool-bar layouts as line-based text and hands them out by
 * id. The three kinds share id 128, so the function called, not the id, decides which layout comes
 * back. Commands appear in the texts as bare numbers that the compiler does not compare with
 * ResourceIds.h, so renumbering a command there means editing the matching lines here and in the
 * other tables too.
 */
#include "resources/library/LibraryParts.h"

#include "resources/ResourceIds.h"

namespace vorlinde::res::library {

namespace {

// The main menu bar.
constexpr std::string_view kMainMenu = R"(# Main menu bar
popup &File
  item 57600 &New
  item 57601 &Open...
  item 32807 Save Tour &As...
  item 32802 Browse &Folder...
  item 32803 N&ext Picture
  item 32804 Pre&vious Picture
  item 32805 S&lide Show
  separator
  item 32798 Export &Web Page...
  item 32796 Export Viewer &Package...
  item 32799 Export Web &Tour...
  separator
  item 57607 &Print...
  item 57609 Print Pre&view
  item 57606 P&rint Setup...
  separator
  item 57616 Recent File
  separator
  item 57665 E&xit
end
popup &Edit
  item 57634 &Copy
end
popup &View
  item 59392 &Tool Bar
  item 59393 &Status Bar
  item 32776 Sto&ry Panel
  item 32830 F&ull Screen
  separator
  item 32773 &Home View
  item 4000 &Back
  item 32772 &Auto Spin
  separator
  item 32775 &Preferences...
end
popup &Scene
  item 32771 &Full Cylinder
  item 32780 &Partial Cylinder
  item 4002 F&lat
  item 4003 S&phere
  item 32774 &Object Movie...
  separator
  item 32811 Scene P&roperties...
  separator
  item 40011 &Mirror
  item 40012 F&lip Upside Down
  item 40037 &Turn
  item 40038 Turn Bac&k
end
popup &Help
  item 108 Vorlinde &Help
  item 32813 Check for &Upgrade...
  separator
  item 57664 &About Vorlinde...
end
)";

// Letters are left to the view: A and H act there when released.
constexpr std::string_view kMainAccelerators = R"(# Main accelerators
57600 Ctrl+N
57601 Ctrl+O
32807 Ctrl+Shift+S
57607 Ctrl+P
57634 Ctrl+C
57665 Ctrl+Q
108 F1
4000 Alt+Left
32773 Alt+Home
32776 Ctrl+T
32811 Alt+Return
32803 PgDown
32804 PgUp
32805 F5
32830 F11
)";

// Entry 10 is the scene list's place (button 106, a blank picture).
constexpr std::string_view kMainToolBar = R"(# Main tool bar
size 16 15
transparent 192 192 192
button 57601
button 4000
button 32773
button 32772
button 32771
button 32780
button 4002
button 4003
button 32774
button 32811
button 106
separator
button 32802
button 32804
button 32805
button 32803
separator
button 57634
button 57607
separator
button 32776
button 32775
button 108
button 57664
)";

} // namespace

// The view points at static text and stays valid for the whole run. Another id gives a view whose
// data pointer is null, which differs from an empty text.
std::string_view MenuText(unsigned id)
{
    return id == kMenuMain ? kMainMenu : std::string_view();
}

std::string_view AcceleratorText(unsigned id)
{
    return id == kAccelMain ? kMainAccelerators : std::string_view();
}

// Counting button lines from 0, 57601 is entry 0, 32811 is entry 9 and 106 is entry 10, the value
// of kToolBarSceneListIndex. A button added or removed above 106 shifts it, and the constant has
// to change with it.
std::string_view ToolBarText(unsigned id)
{
    return id == kToolBarMain ? kMainToolBar : std::string_view();
}

} // namespace vorlinde::res::library
