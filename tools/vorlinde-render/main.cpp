// vorlinde-render: renders one view of a panorama picture without a window,
// through the same load, prepare and renderer steps the viewer uses.
#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "imaging/DibSurface.h"
#include "imaging/ImageWriter.h"
#include "imaging/MemoryImage.h"
#include "imaging/ScenePicture.h"
#include "platform/MessageBox.h"
#include "render/CylinderRenderer.h"
#include "render/FlatRenderer.h"
#include "render/ObjectRenderer.h"
#include "render/SphereRenderer.h"
#include "tour/FileNameMarkers.h"

using namespace vorlinde;

namespace {

const char kUsage[] =
    "usage: vorlinde-render [options] INPUT -o OUT.png|OUT.bmp\n"
    "  INPUT                    a .jpg, .jpeg or .bmp picture; the file-name markers _vtc, _vts,\n"
    "                           _vto and _vtf choose projection and pan range as the viewer does\n"
    "  --size WxH               output size, default 640x480\n"
    "  --pan P --tilt T --fov F the view in degrees; default: what the viewer shows first\n"
    "  --projection cylinder|flat|object|sphere\n"
    "  --pan-range DEG          pan range in degrees (0 derives it from the picture)\n"
    "  --frames N --frame K     object movies: frame count and the frame to show\n"
    "  --depth 16|24|32         the screen depth to simulate, default 32\n"
    "  --smooth                 bilinear sampling\n"
    "  --repeat N               render N frames and print the median milliseconds per frame\n";

struct Options {
    std::string input;
    std::string output;
    int width = 640;
    int height = 480;
    bool hasPan = false, hasTilt = false, hasFov = false;
    double pan = 0, tilt = 0, fov = 0;
    int projection = -1;
    bool hasPanRange = false;
    double panRange = 0;
    int frames = -1;
    int frame = 0;
    int depth = 32;
    bool smooth = false;
    int repeat = 0;
};

int Usage(const char* problem)
{
    if (problem)
        std::fprintf(stderr, "vorlinde-render: %s\n", problem);
    std::fputs(kUsage, stderr);
    return 2;
}

bool ParseDouble(const char* text, double& out)
{
    char* end = nullptr;
    out = std::strtod(text, &end);
    return end != text && *end == '\0' && std::isfinite(out);
}

bool ParseInt(const char* text, int& out, int low, int high)
{
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || v < low || v > high)
        return false;
    out = int(v);
    return true;
}

// Parses the command line; answers 0 when it is usable, else the exit status.
int ParseArguments(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](const char*& v) {
            if (i + 1 >= argc)
                return false;
            v = argv[++i];
            return true;
        };
        const char* v = nullptr;
        if (a == "-h" || a == "--help") {
            std::fputs(kUsage, stdout);
            return -1;
        } else if (a == "-o") {
            if (!value(v)) return Usage("-o needs a file name");
            o.output = v;
        } else if (a == "--size") {
            if (!value(v)) return Usage("--size needs WxH");
            int w = 0, h = 0;
            char extra = 0;
            if (std::sscanf(v, "%dx%d%c", &w, &h, &extra) != 2 || w < 1 || h < 1 || w > 16384 || h > 16384)
                return Usage("--size must be WxH with both between 1 and 16384");
            o.width = w;
            o.height = h;
        } else if (a == "--pan" || a == "--tilt" || a == "--fov" || a == "--pan-range") {
            if (!value(v)) return Usage((a + " needs a number").c_str());
            double d = 0;
            if (!ParseDouble(v, d)) return Usage((a + " needs a number").c_str());
            if (a == "--pan") { o.pan = d; o.hasPan = true; }
            else if (a == "--tilt") { o.tilt = d; o.hasTilt = true; }
            else if (a == "--fov") { o.fov = d; o.hasFov = true; }
            else {
                if (d < 0 || d > 360) return Usage("--pan-range must lie between 0 and 360");
                o.panRange = d; o.hasPanRange = true;
            }
        } else if (a == "--projection") {
            if (!value(v)) return Usage("--projection needs a name");
            std::string p = v;
            if (p == "cylinder") o.projection = 0;
            else if (p == "flat") o.projection = 1;
            else if (p == "object") o.projection = 2;
            else if (p == "sphere") o.projection = 3;
            else return Usage("--projection must be cylinder, flat, object or sphere");
        } else if (a == "--frames") {
            if (!value(v) || !ParseInt(v, o.frames, 1, 100000)) return Usage("--frames needs a count from 1");
        } else if (a == "--frame") {
            if (!value(v) || !ParseInt(v, o.frame, 0, 100000)) return Usage("--frame needs a number from 0");
        } else if (a == "--depth") {
            if (!value(v) || !ParseInt(v, o.depth, 16, 32) || (o.depth != 16 && o.depth != 24 && o.depth != 32))
                return Usage("--depth must be 16, 24 or 32");
        } else if (a == "--smooth") {
            o.smooth = true;
        } else if (a == "--repeat") {
            if (!value(v) || !ParseInt(v, o.repeat, 1, 100000)) return Usage("--repeat needs a count from 1");
        } else if (!a.empty() && a[0] == '-' && a != "-") {
            return Usage(("unknown option " + a).c_str());
        } else if (o.input.empty()) {
            o.input = a;
        } else {
            return Usage("only one input file can be given");
        }
    }
    if (o.input.empty())
        return Usage("no input file");
    if (o.output.empty())
        return Usage("no output file (-o OUT.png or OUT.bmp)");
    std::string lower = o.output;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (!(lower.size() > 4 && (lower.ends_with(".png") || lower.ends_with(".bmp"))))
        return Usage("the output must end in .png or .bmp");
    return 0;
}

// Collects what the loaders would show in message boxes, so the one error
// line can name the reason.
class CollectingMessages : public platform::IMessageBoxProvider {
public:
    int Show(const std::string& text, const std::string& caption, unsigned style) override
    {
        if (first.empty())
            first = caption.empty() ? text : caption + ": " + text;
        return (style & 0xF) == 4 ? 7 : 1;
    }
    std::string first;
};

int Fail(const Options& o, const std::string& reason)
{
    std::fprintf(stderr, "vorlinde-render: %s: %s\n", o.input.c_str(), reason.c_str());
    return 1;
}

std::string LoadReason(int status, const CollectingMessages& messages)
{
    std::string reason;
    switch (status) {
    case kImageBadArgument: reason = "no file name"; break;
    case kImageUnsupported: reason = "not a .jpg, .jpeg or .bmp picture"; break;
    case kImageOutOfMemory: reason = "not enough memory for the picture"; break;
    default: reason = "cannot read the picture"; break;
    }
    if (!messages.first.empty())
        reason += " (" + messages.first + ")";
    return reason;
}

} // namespace

int main(int argc, char** argv)
{
    Options o;
    int parsed = ParseArguments(argc, argv, o);
    if (parsed == -1)
        return 0;
    if (parsed != 0)
        return parsed;

    FileNameMarker marker = ReadFileNameMarker(o.input);
    PictureSetup setup;
    setup.screenDepth = o.depth;
    setup.projection = o.projection >= 0 ? o.projection : marker.projection;
    setup.panRange = o.hasPanRange ? o.panRange : marker.panRange;
    int frames = o.frames > 0 ? o.frames : (marker.frameCount > 0 ? marker.frameCount : 1);

    {
        // Name the plain reasons (a missing file, a folder) before the loaders
        // turn them into a generic failure.
        std::error_code ec;
        if (!std::filesystem::exists(o.input, ec))
            return Fail(o, "no such file");
        if (std::filesystem::is_directory(o.input, ec))
            return Fail(o, "is a folder, not a picture");
        std::FILE* probe = std::fopen(o.input.c_str(), "rb");
        if (!probe)
            return Fail(o, std::strerror(errno));
        std::fclose(probe);
    }
    CollectingMessages messages;
    platform::SetMessageBoxProvider(&messages);
    CMemoryImage image;
    int status = ReadPreparedPicture(image, o.input, setup, nullptr);
    platform::SetMessageBoxProvider(nullptr);
    if (status != kImageOk)
        return Fail(o, LoadReason(status, messages));
    if (int(image.depth) != o.depth)
        return Fail(o, "the picture's " + std::to_string(image.depth) + "-bit pixels cannot be shown at " +
                           std::to_string(o.depth) + " bits");
    double panRange = setup.panRange > 0 ? setup.panRange : 360;

    CCylinderRenderer cylinder;
    CFlatRenderer flat;
    CObjectRenderer object;
    CSphereRenderer sphere;
    CViewRenderer* renderer = nullptr;
    switch (setup.projection) {
    case 0:
        if (cylinder.Attach(image.Pixels(), int(image.width), int(image.height), int(image.stride), o.width, o.height,
                            int(image.depth), panRange) != kRenderOk)
            return Fail(o, "the picture cannot be shown as a cylinder");
        if (o.smooth)
            cylinder.SetParameter(CCylinderRenderer::kParamBilinear, 1);
        renderer = &cylinder;
        break;
    case 1: flat.Attach(&image, panRange, int(image.depth)); renderer = &flat; break;
    case 2:
        object.Attach(&image, panRange, int(image.depth));
        object.SetParameter(3000, frames);
        renderer = &object;
        break;
    default: sphere.Attach(&image, panRange, int(image.depth)); renderer = &sphere; break;
    }
    if (renderer->SetOutputSize(o.width, o.height) != kRenderOk)
        return Fail(o, "the picture cannot be shown at that size");
    if (setup.projection == 2)
        for (int k = 0; k < o.frame % frames; ++k)
            object.StepFrame(1);

    // The first view: the scene's last pan and tilt (0 for a fresh scene) and
    // the default field of view, lowered to the scene's largest and with the
    // pan kept inside a partial panorama's margins.
    double fov = 180, maxFov = 0, margin = 0, range = panRange;
    if (renderer->GetMaxFov(&maxFov) == kRenderOk && fov > maxFov)
        fov = maxFov;
    double tiltLimit = 0;
    renderer->SetFov(&tiltLimit, o.hasFov ? o.fov : fov);
    renderer->GetPanMargin(&margin);
    renderer->GetPanRange(&range);
    double pan = 0;
    if (pan < margin) pan = margin;
    if (pan > range - margin) pan = range - margin;
    if (o.hasPan) pan = o.pan;
    if (o.hasFov) fov = o.fov;
    double tilt = o.hasTilt ? o.tilt : 0;

    CDibSurface surface;
    if (!surface.Create(nullptr, o.width, o.height, o.depth, 0))
        return Fail(o, "not enough memory for the view");
    surface.Fill(0);
    std::vector<double> times;
    int runs = std::max(1, o.repeat);
    for (int r = 0; r < runs; ++r) {
        auto t0 = std::chrono::steady_clock::now();
        renderer->Draw(surface.Pixels(), int(surface.Stride()), pan, tilt, fov);
        auto t1 = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    if (o.repeat > 0) {
        std::sort(times.begin(), times.end());
        std::printf("%.3f\n", times[times.size() / 2]);
    }

    std::string lower = o.output;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    bool written = lower.ends_with(".png")
                       ? WritePng(o.output, surface.Pixels(), o.width, o.height, int(surface.Stride()), o.depth)
                       : WriteBmp(o.output, surface.Pixels(), o.width, o.height, int(surface.Stride()), o.depth);
    if (!written) {
        std::fprintf(stderr, "vorlinde-render: %s: cannot write the output\n", o.output.c_str());
        return 1;
    }
    return 0;
}
