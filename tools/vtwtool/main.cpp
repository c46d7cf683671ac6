// vtwtool: turns the text form of a tour into a world file and back, and
// writes tours out as web pages.
//
//   vtwtool compile TOUR.txt -o TOUR.vtw
//   vtwtool decompile TOUR.vtw          (text on standard output)
//   vtwtool export-web INPUT -o FOLDER  (a picture, .vtw or .htm; one summary line)
//
// Exit status: 0 done, 1 the input cannot be used (one line on standard
// error naming the file, and the line for text errors), 2 bad arguments.

#include "platform/AtomicFile.h"
#include "platform/FileHandle.h"
#include "tour/ByteStream.h"
#include "tour/TourDescription.h"
#include "tour/TourText.h"
#include "tour/WorldReader.h"
#include "tour/WebTourExport.h"
#include "tour/WorldWriter.h"

#include <chrono>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace vorlinde;

constexpr int kOk = 0;
constexpr int kBadInput = 1;
constexpr int kBadArguments = 2;

const char kUsage[] =
    "usage: vtwtool compile TOUR.txt -o TOUR.vtw    (\"--\" ends the options)\n"
    "       vtwtool decompile [--] TOUR.vtw\n"
    "       vtwtool export-web INPUT -o FOLDER\n";

int Usage()
{
    std::fputs(kUsage, stderr);
    return kBadArguments;
}

bool ReadWholeFile(const std::string& path, std::string& contents)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    contents = buffer.str();
    return !in.bad();
}

int Compile(const std::string& input, const std::string& output)
{
    // Writing over the source would destroy it.
    if (platform::SameFile(input, output)) {
        std::fprintf(stderr, "vtwtool: %s: the output is the input file\n", output.c_str());
        return kBadInput;
    }
    std::string text;
    if (!ReadWholeFile(input, text)) {
        std::fprintf(stderr, "vtwtool: %s: cannot be read\n", input.c_str());
        return kBadInput;
    }
    TourDescription tour;
    TourTextError error;
    if (!ParseTourText(text, tour, error)) {
        std::fprintf(stderr, "vtwtool: %s:%d: %s\n", input.c_str(), error.line, error.message.c_str());
        return kBadInput;
    }
    std::string why;
    if (!SaveWorld(output, tour, &why)) {
        std::fprintf(stderr, "vtwtool: %s: cannot be written (%s)\n", output.c_str(), why.c_str());
        return kBadInput;
    }
    return kOk;
}

int Decompile(const std::string& input)
{
    platform::FileHandle file = platform::OpenFile(input, "rb");
    if (!file) {
        std::fprintf(stderr, "vtwtool: %s: cannot be read\n", input.c_str());
        return kBadInput;
    }
    // The real reader, with names exactly as stored.
    CByteStream source = CByteStream::FromFile(file.get());
    CDescriptionBuilder builder;
    if (ReadWorld(&source, builder) != kWorldLoaded) {
        std::fprintf(stderr, "vtwtool: %s: not a world file, or damaged after %zu scenes\n", input.c_str(),
                     builder.tour.scenes.size());
        return kBadInput;
    }
    std::string text;
    TourTextError error;
    if (!PrintTourText(builder.tour, text, error)) {
        std::fprintf(stderr, "vtwtool: %s: %s\n", input.c_str(), error.message.c_str());
        return kBadInput;
    }
    std::fwrite(text.data(), 1, text.size(), stdout);
    return std::fflush(stdout) == 0 ? kOk : kBadInput;
}

int ExportWeb(const std::string& input, const std::string& folder)
{
    const auto begin = std::chrono::steady_clock::now();
    WebExportReport report;
    const bool done = ExportWebTour(input, folder, WebExportOptions{}, report);
    for (const std::string& warning : report.warnings)
        std::fprintf(stderr, "vtwtool: warning: %s\n", warning.c_str());
    if (!done) {
        std::fprintf(stderr, "vtwtool: %s\n", report.error.c_str());
        return kBadInput;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    std::printf("%s: %d scenes, %d picture tiles, %llu bytes of JPEG, %llu bytes written in %.2f s\n",
                folder.c_str(), report.scenes, report.tiles, static_cast<unsigned long long>(report.pictureBytes),
                static_cast<unsigned long long>(report.folderBytes), seconds);
    return kOk;
}

// "INPUT -o OUTPUT" in either order, "--" ending the options; false when that
// is not what args holds.
bool InputAndOutput(const std::vector<std::string>& args, std::string& input, std::string& output)
{
    bool optionsEnded = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (!optionsEnded && args[i] == "--") {
            optionsEnded = true;
        } else if (optionsEnded) {
            // After "--" every argument is a file name, even one starting with "-".
            if (!input.empty())
                return false;
            input = args[i];
        } else if (args[i] == "-o") {
            if (i + 1 >= args.size() || !output.empty())
                return false;
            output = args[++i];
        } else if (input.empty() && !args[i].empty() && args[i][0] != '-') {
            input = args[i];
        } else {
            return false;
        }
    }
    return !input.empty() && !output.empty();
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && (args[0] == "-h" || args[0] == "--help")) {
        std::fputs(kUsage, stdout);
        return kOk;
    }
    if (args.empty())
        return Usage();
    if (args[0] == "compile" || args[0] == "export-web") {
        std::string input, output;
        if (!InputAndOutput(args, input, output))
            return Usage();
        return args[0] == "compile" ? Compile(input, output) : ExportWeb(input, output);
    }
    if (args[0] == "decompile") {
        if (args.size() == 3 && args[1] == "--" && !args[2].empty())
            return Decompile(args[2]);
        if (args.size() != 2 || args[1].empty() || args[1][0] == '-')
            return Usage();
        return Decompile(args[1]);
    }
    return Usage();
}
