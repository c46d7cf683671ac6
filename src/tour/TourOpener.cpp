#include "tour/TourOpener.h"

#include <cctype>

#include <unistd.h>

#include "scene/SceneNode.h"
#include "scene/ShellUtils.h"
#include "tour/FileNameMarkers.h"
#include "tour/PageReader.h"
#include "tour/PictureGeometry.h"
#include "tour/WorldReader.h"

namespace vorlinde {

namespace {

constexpr int kMessageCannotOpen = 61449;
constexpr int kMessageBadPage = 63002;
constexpr int kMessageBadWorld = 63003;

std::string LowerExtension(const std::string& path)
{
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos)
        return {};
    std::string ext = path.substr(dot);
    for (char& c : ext)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

// The folder part of a path, cut at its last separator of either kind.
std::string FolderPart(const std::string& path)
{
    const size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? std::string() : path.substr(0, cut == 0 ? 1 : cut);
}

TourOpenResult OpenPicture(CTourManager& tour, const std::string& path, const TourOpenOptions& options)
{
    const PictureGeometry geometry = ResolvePictureGeometry(path, options);
    const int projection = geometry.projection;
    const double panRange = geometry.panRange;
    const int frames = geometry.frameCount;
    TourOpenResult out;
    // Made without showing it: switching to the scene reads the picture once,
    // so a broken one is reported once, not by each of two reads.
    CSceneNode* scene = tour.OpenScene(path, panRange, false, projection);
    if (!scene) {
        out.message = kMessageCannotOpen;
        return out;
    }
    // The metadata's start view is set before the scene is shown, which binds the view to it.
    ApplyPictureGeometry(*scene, geometry);
    if (projection == kProjectionObjectMovie) {
        // Object movies are set up before they are shown.
        scene->Awaken(0, 0);
        scene->SetRendererParameter(kRendererParamFrameCount, frames);
    }
    tour.GoToScene(path, true);
    // A picture that cannot be read makes no tour; the loader has said why.
    if (!scene->IsLoaded())
        return out;
    out.result = 1;
    return out;
}

TourOpenResult OpenWorld(CTourManager& tour, const std::string& path, IWorldBuilder& builder)
{
    const std::string folder = FolderPart(path);
    if (!folder.empty() && ::chdir(folder.c_str()) != 0)
        DebugPrint("Unable to change directory\n");
    TourOpenResult out;
    out.result = LoadWorld(path, builder);
    if (out.result != 1) {
        out.message = kMessageBadWorld;
        return out;
    }
    if (&builder == static_cast<IWorldBuilder*>(&tour)) {
        if (CSceneNode* first = tour.FirstScene()) {
            first->Awaken(0, 0);
            tour.GoToScene(first->Key(), true);
        }
    } else if (CSceneNode* first = tour.FirstScene()) {
        builder.StartAt(first->Key());
    }
    out.showStory = true;
    return out;
}

TourOpenResult OpenPage(const std::string& path, IWorldBuilder& builder)
{
    CPageReader reader;
    TourOpenResult out;
    out.result = reader.ReadPage(path, &builder);
    if (out.result != 1) {
        out.message = kMessageBadPage;
        return out;
    }
    out.showStory = true;
    return out;
}

} // namespace

TourFileKind TourFileKindOf(const std::string& path, bool acceptAnyPicture)
{
    const std::string ext = LowerExtension(path);
    if (ext == ".jpg" || (acceptAnyPicture && (ext == ".jpeg" || ext == ".bmp")))
        return TourFileKind::Picture;
    if (ext == ".vtw")
        return TourFileKind::World;
    if (ext == ".htm" || ext == ".html")
        return TourFileKind::Page;
    return TourFileKind::Unknown;
}

TourOpenResult OpenTourFile(CTourManager& tour, const std::string& path, const TourOpenOptions& options)
{
    IWorldBuilder& builder = options.builder ? *options.builder : static_cast<IWorldBuilder&>(tour);
    switch (TourFileKindOf(path, options.acceptAnyPicture)) {
    case TourFileKind::Picture: return OpenPicture(tour, path, options);
    case TourFileKind::World: return OpenWorld(tour, path, builder);
    case TourFileKind::Page: return OpenPage(path, builder);
    case TourFileKind::Unknown: break;
    }
    TourOpenResult out;
    out.message = kMessageCannotOpen;
    return out;
}

void CompleteTourOpen(CTourManager& tour, const CPreferences& preferences)
{
    tour.ApplyPreferences(preferences);
    tour.BindController();
    tour.Step(0);
}

} // namespace vorlinde
