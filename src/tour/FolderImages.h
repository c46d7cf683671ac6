#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vorlinde {

// The pictures of a folder as folder browsing steps through them.

// True when the text from the last "." of name is ".bmp", ".jpg" or ".jpeg",
// ignoring case. Nothing else about the entry is looked at: a folder named
// "x.jpg" counts as well.
bool IsFolderImageName(std::string_view name);

// Name order as people read it: ASCII letters compared ignoring case, and
// runs of digits compared by their value (img2 before img10, a leading zero
// changes nothing). Names that tie that way are ordered byte by byte, so the
// order is total. Bytes beyond ASCII compare by value.
int CompareNaturalNames(std::string_view a, std::string_view b);
inline bool NaturalNameLess(std::string_view a, std::string_view b) { return CompareNaturalNames(a, b) < 0; }

// The folder that a path's file lies in, as the prefix its entries' full
// paths start with: the path cut after its last "/", or "./" (the current
// folder) for a bare name.
std::string FolderPrefixOf(const std::string& path);

// The image names of the folder with that prefix, in natural name order (the
// file system's own order is arbitrary on Linux). False when the folder
// cannot be read; true with no names for a readable folder without images.
bool ListFolderImages(const std::string& prefix, std::vector<std::string>& names);

} // namespace vorlinde
