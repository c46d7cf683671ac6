#pragma once

#include <string>

#include "tour/Preferences.h"
#include "tour/TourManager.h"
#include "tour/WorldBuilder.h"

namespace vorlinde {

// What a file name asks for when it is opened as a tour.
enum class TourFileKind { Unknown, Picture, World, Page };

// ".jpg" pictures (and, where acceptAnyPicture is set, ".jpeg" and ".bmp"),
// ".vtw" world files, ".htm"/".html" pages; judged by the text from the last
// "." ignoring case.
TourFileKind TourFileKindOf(const std::string& path, bool acceptAnyPicture);

// Choices a caller may force instead of what the file name's marker says.
struct TourOpenOptions {
    bool acceptAnyPicture = false; // the viewer opens only ".jpg" pictures
    int projection = -1;           // -1: from the marker
    double panRange = -1;          // -1: from the marker (0 derives it)
    int frameCount = -1;           // -1: from the marker
    IWorldBuilder* builder = nullptr; // the world and page readers' builder; null: the tour itself
};

struct TourOpenResult {
    int result = 0;      // 1 when the tour was built (the readers' own result for worlds and pages)
    int message = 0;     // string id to report on failure: 61449, 63003 or 63002; 0 when
                         // the picture's loader has reported it already
    bool showStory = false; // worlds and pages open with the story panel shown
};

// The opening branches of a document: a picture becomes a one-scene tour with
// the projection and pan range its marker names; a world file is loaded with
// the process's current directory at the file's folder and shown from its
// first scene; a page is read through the applet page reader. The tour should
// have been Reset and given its view size.
TourOpenResult OpenTourFile(CTourManager& tour, const std::string& path, const TourOpenOptions& options = {});

// The completion after every successful open: preferences, controller set-up
// and one first step.
void CompleteTourOpen(CTourManager& tour, const CPreferences& preferences);

} // namespace vorlinde
