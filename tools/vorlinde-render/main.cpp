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

#include "PrintPages.h"
#include "TourDump.h"
#include "imaging/DibSurface.h"
#include "imaging/ImageWriter.h"
#include "imaging/Projection.h"
#include "imaging/ScenePicture.h"
#include "platform/AtomicFile.h"
#include "platform/FileHandle.h"
#include "platform/MessageBox.h"
#include "platform/ResourceLibraryModule.h"
#include "scene/Hotspot.h"
#include "platform/ScreenDepth.h"
#include "render/CylinderRenderer.h"
#include "render/SphereCoverage.h"
#include "render/SphereRenderer.h"
#include "scene/Navigator.h"
#include "scene/SceneNode.h"
#include "tour/FileNameMarkers.h"
#include "tour/PictureGeometry.h"
#include "tour/Preferences.h"
#include "tour/TourManager.h"
#include "tour/TourOpener.h"

using namespace vorlinde;

namespace {

const char kUsage[] =
    "usage: vorlinde-render [options] [--] INPUT -o OUT.png|OUT.bmp\n"
    "       vorlinde-render --dump [--] INPUT\n"
    "  INPUT                    a .jpg, .jpeg or .bmp picture (the file-name markers _vtc, _vts,\n"
    "                           _vto and _vtf choose projection and pan range as the viewer does),\n"
    "                           a .vtw world file or an .htm/.html page describing a tour\n"
    "  --scene NAME             render that scene of a tour instead of the first\n"
    "  --dump                   print the built tour as JSON on standard output instead\n"
    "  --size WxH               output size, default 640x480\n"
    "  --pan P --tilt T --fov F the view in degrees; default: what the viewer shows first\n"
    "  --projection cylinder|flat|object|sphere\n"
    "  --pan-range DEG          pan range in degrees (0 derives it from the picture)\n"
    "  --frames N --frame K     object movies: frame count and the frame to show\n"
    "  --depth 16|24|32         the screen depth to simulate, default 32\n"
    "  --smooth                 bilinear sampling\n"
    "  --no-hotspots            leave the hotspot sprites out of the picture\n"
    "  --repeat N               render N frames and print the median milliseconds per frame\n"
    "  A sphere JPEG given on its own is decoded only where the view reads it.\n";
// Followed by kPrintUsage.

struct Options {
    std::string input;
    std::string output;
    int width = 640;
    int height = 480;
    // Needed beside the values because 0 is a valid pan or tilt: only these flags tell a view
    // given by the user from one left to the picture.
    bool hasPan = false, hasTilt = false, hasFov = false;
    double pan = 0, tilt = 0, fov = 0;
    int projection = kProjectionNone;
    bool hasPanRange = false;
    double panRange = 0;
    // -1 means the option was not given; the parser accepts counts from 1 only.
    int frames = -1;
    int frame = 0;
    int depth = 32;
    bool smooth = false;
    int repeat = 0;
    std::string scene;
    bool dump = false;
    PrintOptions print;
    bool hotspots = true;
};

// Answers the exit status 2, so that a caller can report a problem and leave in one return
// statement. Failures after the command line was accepted end with 1 through Fail.
int Usage(const char* problem)
{
    if (problem)
        std::fprintf(stderr, "vorlinde-render: %s\n", problem);
    std::fputs(kUsage, stderr);
    std::fputs(kPrintUsage, stderr);
    return 2;
}

bool ParseDouble(const char* text, double& out)
{
    char* end = nullptr;
    out = std::strtod(text, &end);
    // Rejects an empty text, trailing characters as in "90deg", and infinities or NaN, which
    // strtod itself accepts. The output is overwritten even when the answer is false.
    return end != text && *end == '\0' && std::isfinite(out);
}

bool ParseInt(const char* text, int& out, int low, int high)
{
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    // The range is checked on the long value, before it is narrowed to int. A number too large for
    // long is clamped by strtol and so still fails the upper limit. On failure the output keeps
    // its old value.
    if (end == text || *end != '\0' || v < low || v > high)
        return false;
    out = int(v);
    return true;
}

// Parses the command line; answers 0 when it is usable, else the exit status.
int ParseArguments(int argc, char** argv, Options& o)
{
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (optionsEnded || a == "--") {
            // After "--" every argument is a file name, even one starting with "-".
            if (!optionsEnded) {
                optionsEnded = true;
                continue;
            }
            if (!o.input.empty())
                return Usage("only one input file can be given");
            o.input = a;
            continue;
        }
        // Moves the loop's own index on, so the value is not read again as an option. The value is
        // taken whatever it starts with, which is what lets "--pan -30" work.
        auto value = [&](const char*& v) {
            if (i + 1 >= argc)
                return false;
            v = argv[++i];
            return true;
        };
        const char* v = nullptr;
        if (a == "-h" || a == "--help") {
            std::fputs(kUsage, stdout);
            std::fputs(kPrintUsage, stdout);
            // Help is neither an error nor a usable command line, so it gets a value of its own,
            // which main turns into exit status 0.
            return -1;
        } else if (a == "-o") {
            if (!value(v)) return Usage("-o needs a file name");
            o.output = v;
        } else if (a == "--size") {
            if (!value(v)) return Usage("--size needs WxH");
            int w = 0, h = 0;
            char extra = 0;
            // The extra %c catches trailing characters: "640x480" converts two items, but
            // "640x480p" converts three and is refused.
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
            if (p == "cylinder") o.projection = kProjectionCylinder;
            else if (p == "flat") o.projection = kProjectionFlat;
            else if (p == "object") o.projection = kProjectionObjectMovie;
            else if (p == "sphere") o.projection = kProjectionSphere;
            else return Usage("--projection must be cylinder, flat, object or sphere");
        } else if (a == "--frames") {
            if (!value(v) || !ParseInt(v, o.frames, 1, 100000)) return Usage("--frames needs a count from 1");
        } else if (a == "--frame") {
            if (!value(v) || !ParseInt(v, o.frame, 0, 100000)) return Usage("--frame needs a number from 0");
        } else if (a == "--depth") {
            // The range check alone would let 17 or 30 through, so the three depths are compared
            // one by one.
            if (!value(v) || !ParseInt(v, o.depth, 16, 32) || (o.depth != 16 && o.depth != 24 && o.depth != 32))
                return Usage("--depth must be 16, 24 or 32");
        } else if (a == "--scene") {
            if (!value(v)) return Usage("--scene needs a scene name");
            o.scene = v;
        } else if (a == "--dump") {
            o.dump = true;
        } else if (a == "--smooth") {
            o.smooth = true;
        } else if (a == "--no-hotspots") {
            o.hotspots = false;
        } else if (a == "--repeat") {
            if (!value(v) || !ParseInt(v, o.repeat, 1, 100000)) return Usage("--repeat needs a count from 1");
        } else if (std::string problem; int taken = ParsePrintOption(argc, argv, i, o.print, problem)) {
            if (taken < 0)
                return Usage(problem.c_str());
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
    // A dump goes to standard output, so neither the presence nor the ending of an output name is
    // checked.
    if (o.dump)
        return 0;
    if (o.output.empty())
        return Usage("no output file (-o OUT.png or OUT.bmp)");
    // A lowered copy serves the comparison only, so the file keeps the spelling the user gave. The
    // length test refuses a name that is nothing but an extension, such as ".png".
    std::string lower = o.output;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (o.print.requested) {
        if (!(lower.size() > 4 && (lower.ends_with(".pdf") || lower.ends_with(".png"))))
            return Usage("a print goes to a .pdf or a .png file");
    } else if (!(lower.size() > 4 && (lower.ends_with(".png") || lower.ends_with(".bmp")))) {
        return Usage("the output must end in .png or .bmp");
    }
    // Opening a tour changes the current folder to the tour's own; a relative
    // output names a file where the user stood.
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(o.output, error);
    if (!error)
        o.output = absolute.string();
    return 0;
}

// Collects what the loaders would show in message boxes, so the one error
// line can name the reason.
class CollectingMessages : public platform::IMessageBoxProvider {
public:
    int Show(const std::string& text, const std::string& caption, unsigned style) override
    {
        // Only the first message is kept, since later ones are often consequences of it.
        if (first.empty())
            first = caption.empty() ? text : caption + ": " + text;
        // These are the Win32 message box values: the low four bits hold the button set, 4 is
        // yes/no and is answered with 7, No. Everything else gets 1, OK, so no loader waits for a
        // user.
        return (style & 0xF) == 4 ? 7 : 1;
    }
    std::string first;
};

int Fail(const Options& o, const std::string& reason)
{
    std::fprintf(stderr, "vorlinde-render: %s: %s\n", o.input.c_str(), reason.c_str());
    return 1;
}

// A sphere picture opened on its own is drawn in one view that is known
// before the picture is read: the options', else the first one the viewer
// shows (the metadata's, or pan 0 and tilt 0 at the widest field). Only the
// part of the picture that view reads is decoded, for both heights the grey
// band test may leave. Anything the guess misses (a crop of the sphere, limits
// that move the view) is caught before drawing.
void PlanOneView(const Options& o, const PictureGeometry& geometry, OneViewRequest& request)
{
    // Metadata that carries no initial view must not supply one, so both flags are needed before
    // its values are used.
    const bool initial = geometry.fromMetadata && geometry.hasInitialView;
    const double pan = o.hasPan ? o.pan : initial ? geometry.initialPan : 0;
    const double tilt = std::clamp(o.hasTilt ? o.tilt : initial ? geometry.initialTilt : 0, -90.0, 90.0);
    // The default of 160 is clamped to 100, the widest field allowed here, and "--fov 2" becomes
    // 5. The guess has to follow the limits of the real view, or the decoded part would not match
    // what is drawn.
    const double fov = std::clamp(o.hasFov ? o.fov : initial ? geometry.initialFov : 160, 5.0, 100.0);
    const int width = o.width, height = o.height;
    // Captures by value because the function is stored in the request and called after this one
    // has returned, once the loader knows the picture's width and height.
    request.region = [=](uint32_t w, uint32_t h) {
        return sphere::UntrimmedViewRegion(w, h, kGreyBandRows, pan, tilt, fov, width, height);
    };
}

// Whether the view about to be drawn reads only pixels the one-view decode
// made exact.
bool OneViewHolds(const OneViewRequest& request, CSceneNode& scene, const CNavigator& controller)
{
    const auto* renderer = dynamic_cast<const CSphereRenderer*>(scene.ActiveRenderer());
    // Answering false is the cautious side: main then reads the whole picture again, which costs
    // time but cannot draw undecoded pixels.
    if (!renderer || scene.GetProjection() != kProjectionSphere)
        return false;
    const CMemoryImage& image = scene.Image();
    // Worked out from the renderer's current coverage and the controller's final view, not from
    // the options, so it also sees limits and trimming that PlanOneView could not know.
    const PictureRegion reads =
        sphere::ViewSourceRegion(renderer->CurrentCoverage(), image.width, image.height, controller.pan,
                                 controller.tilt, controller.fov, renderer->OutputWidth(), renderer->OutputHeight());
    return request.decoded.Holds(reads);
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

    const TourFileKind kind = TourFileKindOf(o.input, true);
    if (kind == TourFileKind::Unknown)
        return Fail(o, "not a .jpg, .jpeg or .bmp picture, a .vtw world file or an .htm/.html page");
    {
        // Name the plain reasons (a missing file, a folder) before the loaders
        // turn them into a generic failure.
        std::error_code ec;
        if (!std::filesystem::exists(o.input, ec))
            return Fail(o, "no such file");
        if (std::filesystem::is_directory(o.input, ec))
            return Fail(o, "is a folder, not a picture");
        // Opened only to learn whether reading is possible; errno has to be read before another
        // call can change it.
        if (!platform::OpenFile(o.input, "rb"))
            return Fail(o, std::strerror(errno));
    }
    // Writing over the input would destroy it before it is read.
    if (!o.output.empty() && platform::SameFile(o.input, o.output))
        return Fail(o, "the output " + o.output + " is the input file");
    // Relative names stay valid when a world file moves the current directory.
    std::error_code ec;
    const std::string input = std::filesystem::absolute(o.input, ec).string();
    const std::string output = o.output.empty() ? std::string() : std::filesystem::absolute(o.output, ec).string();

    // Comes before the sprites are loaded, because they are requested for platform::ScreenDepth()
    // a few lines below.
    platform::SetScreenBitsPerPixel(o.depth);
    CollectingMessages messages;
    // The provider points at a local object, so every way out of main from here on first sets it
    // back to nullptr.
    platform::SetMessageBoxProvider(&messages);
    // Hotspots are drawn with the sprite strip of the resource library, as in
    // the viewer; without the library the tour renders without them.
    std::unique_ptr<platform::CResourceLibraryModule> resources = platform::CResourceLibraryModule::Load(nullptr);
    if (resources && o.hotspots)
        CHotspot::LoadHotspotSprites(resources.get(), platform::ScreenDepth(), CHotspot::kSpriteStripResource);
    CTourManager tour;
    tour.SetViewSize(nullptr, o.width, o.height);
    CDumpBuilder dumpBuilder(tour);
    TourOpenOptions options;
    options.acceptAnyPicture = true;
    options.projection = o.projection;
    // -1 stands for an option not given. It cannot be 0, because 0 is a valid choice that derives
    // the range from the picture.
    options.panRange = o.hasPanRange ? o.panRange : -1;
    options.frameCount = o.frames;
    if (o.dump)
        options.builder = &dumpBuilder;

    if (o.dump) {
        int result = 0;
        std::string start;
        if (kind == TourFileKind::Picture) {
            // The scene as the viewer makes it, its range noted before the picture is read.
            const PictureGeometry geometry = ResolvePictureGeometry(input, options);
            CSceneNode* scene = tour.OpenScene(input, geometry.panRange, false, geometry.projection);
            if (scene) {
                ApplyPictureGeometry(*scene, geometry);
                // Has to stand between applying the geometry and Awaken: earlier the range would
                // not be set yet, and later the dump would show what the scene holds once
                // awakened.
                dumpBuilder.Remember(input);
                if (geometry.projection == kProjectionObjectMovie)
                    scene->SetRendererParameter(kRendererParamFrameCount, geometry.frameCount);
                result = scene->Awaken(o.width, o.height);
                start = input;
            }
        } else {
            result = OpenTourFile(tour, input, options).result;
            start = dumpBuilder.StartKey();
        }
        platform::SetMessageBoxProvider(nullptr);
        std::printf("%s\n", DumpTour(tour, result, start, dumpBuilder.PanRanges()).c_str());
        // The JSON is printed even when opening failed, with the result inside it; the exit status
        // tells a script the same.
        return result == 1 ? 0 : 1;
    }

    OneViewRequest oneView;
    // Prints are left out because they need the whole picture, not the part one view reads.
    if (kind == TourFileKind::Picture && !o.print.requested) {
        const PictureGeometry geometry = ResolvePictureGeometry(input, options);
        if (geometry.projection == kProjectionSphere) {
            oneView.path = input;
            PlanOneView(o, geometry, oneView);
            SetOneViewRequest(&oneView);
        }
    }
    const TourOpenResult opened = OpenTourFile(tour, input, options);
    // Withdrawn as soon as the tour is open, so that a later ReadPicture decodes everything. It
    // also keeps the loader from holding a pointer to this local object.
    SetOneViewRequest(nullptr);
    if (opened.result != 1) {
        platform::SetMessageBoxProvider(nullptr);
        const char* what = kind == TourFileKind::World ? "cannot read the world file"
                           : kind == TourFileKind::Page ? "cannot read the page"
                                                        : "cannot open the picture";
        std::string reason = what;
        if (!messages.first.empty())
            reason += " (" + messages.first + ")";
        return Fail(o, reason);
    }
    if (!o.scene.empty()) {
        CSceneNode* chosen = nullptr;
        // Two passes, so that a scene's name wins over file names throughout the tour: a later
        // scene named "hall.jpg" is chosen before an earlier one whose picture is hall.jpg. Within
        // a pass the first match stands.
        for (CSceneNode* s = tour.FirstScene(); s && !chosen; s = tour.NextScene(s))
            if (s->name == o.scene)
                chosen = s;
        for (CSceneNode* s = tour.FirstScene(); s && !chosen; s = tour.NextScene(s))
            if (s->Key() == o.scene || std::filesystem::path(s->Key()).filename() == o.scene)
                chosen = s;
        if (!chosen) {
            platform::SetMessageBoxProvider(nullptr);
            return Fail(o, "the tour has no scene named \"" + o.scene + "\"");
        }
        tour.GoToScene(chosen->Key(), true);
    }
    CSceneNode* scene = tour.CurrentScene();
    // For a picture the count already went in through options.frameCount; scenes of a tour get it
    // here, before the opening is completed.
    if (scene && kind != TourFileKind::Picture && o.frames > 0 && scene->GetProjection() == kProjectionObjectMovie)
        scene->SetRendererParameter(kRendererParamFrameCount, o.frames);
    CompleteTourOpen(tour, CPreferences{});
    platform::SetMessageBoxProvider(nullptr);
    if (!scene)
        return Fail(o, "the tour has no scene to show");
    if (!scene->IsLoaded())
        return Fail(o, "cannot read the picture " + scene->Key() +
                           (messages.first.empty() ? std::string() : " (" + messages.first + ")"));
    if (scene->GetProjection() == kProjectionObjectMovie)
        for (int k = 0; k < o.frame; ++k)
            scene->StepFrame(1);

    CNavigator* controller = tour.Controller();
    // Set only after the opening is complete, so that an option replaces just its own part of the
    // view and the rest stays as the tour left it.
    if (o.hasPan)
        controller->pan = o.pan;
    if (o.hasTilt)
        controller->tilt = o.tilt;
    if (o.hasFov)
        controller->SetFov(o.fov);
    scene->SetRendererParameter(CCylinderRenderer::kParamBilinear, o.smooth ? 1 : 0);
    if (o.print.requested) {
        std::string reason;
        return PrintScene(tour, o.print, o.output, reason) ? 0 : Fail(o, reason);
    }

    // This check must wait until the view is final, since moving it afterwards could reach pixels
    // that were never decoded.
    if (oneView.used && !OneViewHolds(oneView, *scene, *controller)) {
        // The view reads beyond the part decoded: the whole picture after
        // all, the part given back first.
        scene->Image().Free();
        if (scene->ReadPicture(std::string(), nullptr) != 1)
            return Fail(o, "cannot read the picture " + scene->Key());
        // Set again because reading the picture anew may not keep the renderer's earlier setting.
        scene->SetRendererParameter(CCylinderRenderer::kParamBilinear, o.smooth ? 1 : 0);
    }

    std::vector<double> times;
    // Without --repeat the count is 0, yet one frame must still be drawn for the output file.
    int runs = std::max(1, o.repeat);
    for (int r = 0; r < runs; ++r) {
        auto t0 = std::chrono::steady_clock::now();
        tour.RenderFrame();
        auto t1 = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    if (o.repeat > 0) {
        std::sort(times.begin(), times.end());
        // With an even number of runs this is the upper of the two middle times: for 4 runs it is
        // index 2, the third fastest.
        std::printf("%.3f\n", times[times.size() / 2]);
    }
    const CDibSurface& surface = tour.Surface();

    std::string lower = o.output;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    std::string why;
    // ParseArguments let only .png and .bmp through for a render, so whatever is not a PNG here is
    // a BMP. The picture written is the last frame drawn.
    bool written = lower.ends_with(".png")
                       ? WritePng(output, surface.Pixels(), o.width, o.height, surface.Stride(), o.depth, &why)
                       : WriteBmp(output, surface.Pixels(), o.width, o.height, surface.Stride(), o.depth, &why);
    if (!written) {
        std::fprintf(stderr, "vorlinde-render: %s: %s\n", o.output.c_str(),
                     why.empty() ? "cannot write the output" : why.c_str());
        return 1;
    }
    return 0;
}
