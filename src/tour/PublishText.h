#pragma once

#include <string>
#include <vector>

namespace vorlinde {

// The texts the two publishing exports write: the applet web page and the
// package's world record and scene list. Pure functions, byte for byte.

// A double as a standard stream writes it by default: up to six significant
// digits, no trailing zeros, no decimal point for whole numbers (180, 123.457).
// Always in the "C" locale.
std::string StreamDouble(double value);

// A scene key's picture file name: what follows its last separator (a
// backslash or a slash), or the whole key.
std::string KeyFileName(const std::string& key);

// The applet page for a picture and its pan range: 15 lines (14 when the pan
// range is exactly 360), each ended with CR LF.
std::string ComposeAppletPage(const std::string& pictureFileName, double panRange);

// The package's world text: "{ node 'F' 'S' 'F' R }", no line break.
std::string ComposePackageWorld(const std::string& pictureFileName, const std::string& storyText, double panRange);

// The package's scene list: for each key in order, its file name, a space,
// its number counted from 2, a space.
std::string ComposeSceneList(const std::vector<std::string>& keys);

// Apostrophes become grave accents, so the text cannot end a quoted field of
// a world record.
std::string ReplaceApostrophes(std::string text);

// Where the exports look for the files they copy ("uVorlinde.jar",
// "_micro.ext"): the folder current at start, then the program's own folder,
// then its installed data folder (<program folder>/../share/vorlinde).
// Empty folders are left out; duplicates keep their first place.
std::vector<std::string> ExportSupportFolders(const std::string& startDir, const std::string& programPath);

// The first folder that holds `name` as a regular file, joined with it; empty
// when none does.
std::string FindExportSupportFile(const std::string& name, const std::vector<std::string>& folders);

} // namespace vorlinde
