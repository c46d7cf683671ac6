#pragma once

#include "tour/WorldBuilder.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace vorlinde {

// Reads the tour a web page carries for an applet viewer: a parameter named
// "world" whose value is a run of brace records such as
//   {CYL 'Hall' 'Entrance hall' 'hall.jpg' 360 0 0 90 'The hall'}
// Pictures and jump targets are relative to the page's folder; the reader
// makes the page's folder the process's current directory before it parses a
// value, and the directory stays there afterwards.
class CPageReader {
public:
    // The page is read in pieces of at most this many characters; a longer
    // line goes on as the next line.
    static constexpr std::size_t kLineLimit = 1023;

    // Scans the page at path and parses every world parameter in it into
    // builder, which the reader keeps. 1 when the page was read to its end
    // (with or without a world), 0 without a builder or when it cannot be opened.
    int ReadPage(const std::string& path, IWorldBuilder* builder);

    // The same for a page already open as a stream. With an empty folder the
    // current directory is left where it is.
    int ScanPage(std::FILE* page, const std::string& folder, IWorldBuilder* builder);

    // Parses one world value into the kept builder and finally shows its first
    // scene (StartAt, also with an empty key). The builder's answers are not
    // looked at. 1, or 0 when no builder has been given yet.
    int ParseWorld(std::string_view value);

private:
    void ParseRecord(std::string_view record, const std::string& folder, std::string& currentKey,
                     std::string& firstKey);

    IWorldBuilder* builder = nullptr;
};

} // namespace vorlinde
