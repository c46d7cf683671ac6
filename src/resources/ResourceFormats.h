#pragma once

// The resource library's entry points and the formats of what they hand out.
// Plain C and C++: the library exports these, the shell loads them by name.
//
// Entry points (the only symbols the library exports):
//
//   const VorlindeResource* VorlindeRes_Find(unsigned kind, unsigned id);
//   const VorlindeResource* VorlindeRes_FindNamed(unsigned kind, const char* name);
//   unsigned VorlindeRes_FormatVersion(void);
//
// Both finders answer null when the library has no such resource. The bytes
// belong to the library and stay valid, unchanged, until it is unloaded; they
// are followed by one NUL byte that `size` does not count, so text resources
// can be read as C strings. The finders may be called from any thread.
//
// Formats by kind (every text is UTF-8, lines end with "\n"):
//
// kResString: the text. Formats use printf conversions: at most one, of the
//   type the id's comment in ResourceIds.h names ("%d" for an int, "%s" for a
//   string, "%f"/"%.1f"/"%g" for a double); "%%" is a percent sign. A filter
//   is in Qt's form: "Name (*.a *.b);;Other (*)". A command's string (same
//   id as the command) is its status-bar prompt, then "\n" and its tool tip.
//
// kResBitmap: a packed device-independent bitmap as a module stores it: the
//   40-byte information header (little-endian), the colour table (4 bytes per
//   entry, B, G, R, 0; present for 8 bits or fewer), then the bits: rows
//   padded to 4 bytes, bottom row first (positive height), uncompressed.
//
// kResDialog: a Qt Designer .ui file (XML) for QUiLoader. A control's id is
//   carried in its object name: "idc_<id>" ("idc_1013"), optionally after a
//   readable name ("autoSpin_idc_1013"), or the bare decimal id ("1013"); the
//   id is the digits after the last "idc_" (any case). Designer's own names
//   ("label_2") carry no id. OK and Cancel are 1 and 2. The library finds
//   dialog `id` as the Qt resource ":/dialogs/<id>.ui", from any .qrc
//   compiled into it (prefix "/dialogs", file alias "<id>.ui").
//
// kResMenu: one entry per line, leading blanks ignored, "#" starts a comment
//   line, blank lines ignored:
//     popup <text>        a submenu, closed by "end"
//     item <id> <text>    a command entry; "&" marks the mnemonic
//     separator
//     end
//   The top level holds popups only (the menu bar). An item with id
//   kCmdFileMruFirst marks where the recent-file list goes.
//
// kResAccelerator: one "<command id> <keys>" per line, the keys in
//   QKeySequence's portable text ("Ctrl+O", "F1", "Shift+F5"); a command may
//   have several lines. Same comment and blank rules as menus.
//
// kResToolBar: the layout of the tool bar whose pictures are the bitmap of
//   the same id:
//     size <width> <height>           size of one button picture (first line)
//     transparent <red> <green> <blue>  picture colour that is see-through
//     button <id>                     the next picture, for command id
//     separator
//   The bitmap holds the pictures of the "button" lines side by side in that
//   order, 24 bits per pixel, `width` x count wide and `height` high.
//   Button entry kToolBarSceneListIndex (counting every line from "button" or
//   "separator" on, from 0) is where the scene list goes; its picture is blank.
//
// kResHelp: the HTML manual, found by page name with VorlindeRes_FindNamed
//   ("index.html" is the contents page; pages link to each other by name).
//   VorlindeRes_Find(kResHelp, 0) lists the page names, one per line.

#include <cstddef>

#if defined(_WIN32)
#define VORLINDE_RES_EXPORT __declspec(dllexport)
#else
#define VORLINDE_RES_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {

struct VorlindeResource {
    const unsigned char* data;
    size_t size;
};

typedef const VorlindeResource* (*VorlindeResFindFunction)(unsigned kind, unsigned id);
typedef const VorlindeResource* (*VorlindeResFindNamedFunction)(unsigned kind, const char* name);
typedef unsigned (*VorlindeResFormatVersionFunction)(void);

} // extern "C"

namespace vorlinde::res {

// Resource kinds, numbered as the desktop's module resources are.
inline constexpr unsigned kResBitmap = 2;
inline constexpr unsigned kResMenu = 4;
inline constexpr unsigned kResDialog = 5;
inline constexpr unsigned kResString = 6;
inline constexpr unsigned kResAccelerator = 9;
inline constexpr unsigned kResHelp = 23;
inline constexpr unsigned kResToolBar = 241;

// What VorlindeRes_FormatVersion answers for the formats described above.
inline constexpr unsigned kResFormatVersion = 1;

inline constexpr const char* kResFindSymbol = "VorlindeRes_Find";
inline constexpr const char* kResFindNamedSymbol = "VorlindeRes_FindNamed";
inline constexpr const char* kResFormatVersionSymbol = "VorlindeRes_FormatVersion";

// The Qt resource folder dialog templates are compiled into.
inline constexpr const char* kDialogResourcePrefix = ":/dialogs/";

} // namespace vorlinde::res
