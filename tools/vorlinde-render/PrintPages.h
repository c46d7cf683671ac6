#pragma once

#include <string>

namespace vorlinde {
class CTourManager;
}

// The print options of vorlinde-render: the viewer's pages, printed without
// a window into a PDF file or, one page at a time, a PNG picture.
struct PrintOptions {
    bool requested = false;
    int mode = 0;           // 0 view, 1 strips, 2 pages
    int strips = 1;
    int pageWidth = 4800;   // device pixels
    int pageHeight = 6600;
    int page = 1;           // the page a PNG shows, from 1
};

extern const char kPrintUsage[];

// When argv[i] is a print option, takes it (and its value): 1, or -1 with
// the problem when the value is wrong. 0 when it is no print option.
int ParsePrintOption(int argc, char** argv, int& i, PrintOptions& options, std::string& problem);

// Prints the tour's current scene, which must be a cylinder, into output
// (.pdf every page of the mode, .png the chosen page). True, or false with
// the reason.
bool PrintScene(vorlinde::CTourManager& tour, const PrintOptions& options, const std::string& output,
                std::string& reason);
