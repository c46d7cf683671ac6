#pragma once

#include <string>

namespace vorlinde {

// What a picture's file name says about its projection: the markers "_vtc",
// "_vts", "_vto" and "_vtf" followed by one separator character and decimal
// numbers. The first marker in that order found anywhere in the path wins.
struct FileNameMarker {
    int projection = 0;      // 0 cylinder, 1 flat, 2 object movie, 3 sphere
    double panRange = 0;     // 0: derive from the picture
    int frameCount = 0;      // object movies only
    bool activate = true;    // object movies are set up before they are shown
    bool found = false;
};

FileNameMarker ReadFileNameMarker(const std::string& path);

} // namespace vorlinde
