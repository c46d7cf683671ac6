#pragma once

#include "tour/TourDescription.h"

#include <string>
#include <string_view>

namespace vorlinde {

// The text form of a tour for authors: one brace record per line in the
// record syntax of applet pages, for example
//   {CYL 'Hall' 'Entrance hall' 'hall.jpg' 360 0 0 90 'The hall'}
//     {SCE 'Door' 'To the garden' 'garden.jpg' 120 0 0 120 0 60 0 0 90}
// Hotspot records belong to the scene record above them. Lines that are
// blank or start with "#" are comments, and "#" may follow a record.
//
// Kinds: CYL, FLT, SPH (spherical, which pages cannot describe), OBV; the
// links URL, AUD, VID, EML, LBL; the jump SCE, whose six view fields may be
// left out (0 0 180 0 0 180). Unlike pages, every other field must be
// present, an empty text '' may stand anywhere, and anything malformed is an
// error rather than skipped. Angles must fit 16.16 fixed point.

struct TourTextError {
    int line = 0;  // 1-based; 0 for errors of printing
    std::string message;
};

// Parses text into tour (replacing it). False with error at the first line
// that is not a valid record.
bool ParseTourText(std::string_view text, TourDescription& tour, TourTextError& error);

// Prints tour as text that ParseTourText reads back to the same tour. False
// when a text holds a single quote, a brace or a line feed, which the form
// cannot carry, or a scene's projection has no keyword.
bool PrintTourText(const TourDescription& tour, std::string& text, TourTextError& error);

} // namespace vorlinde
