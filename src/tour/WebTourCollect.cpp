/*
 * Builds one merged tour from a picture, a world file or a page. CollectTour picks the reader by
 * file kind, fills out with the raw records and a start index, and passes it through MergeRecords,
 * which folds scenes with the same picture into one and adds scenes for jump targets that have
 * none. The picture string is the key throughout.
 */
#include "tour/WebTourCollect.h"

#include <filesystem>
#include <map>

#include "tour/FileNameMarkers.h"
#include "tour/PageReader.h"
#include "tour/TourOpener.h"
#include "tour/WorldReader.h"

namespace vorlinde {

namespace {

// Page reading moves the current directory to the page's folder.
class CurrentDirectoryKeeper {
public:
    // A failure stays in error, and the destructor then leaves the directory alone, since there is
    // no folder to go back to.
    CurrentDirectoryKeeper() { kept = std::filesystem::current_path(error); }
    ~CurrentDirectoryKeeper()
    {
        if (!error)
            std::filesystem::current_path(kept, error);
    }

private:
    std::error_code error;
    std::filesystem::path kept;
};

int IndexOfPicture(const TourDescription& tour, const std::string& key)
{
    for (size_t i = 0; i < tour.scenes.size(); ++i)
        if (tour.scenes[i].picture == key)
            return int(i);
    return -1;
}

SceneDescription PictureScene(const std::string& path)
{
    const FileNameMarker marker = ReadFileNameMarker(path);
    SceneDescription scene;
    scene.projection = marker.projection;
    scene.name = std::filesystem::path(path).stem().string();
    scene.picture = path;
    scene.panRange = marker.panRange;
    scene.initialFov = 180;
    scene.frameCount = marker.frameCount;
    return scene;
}

} // namespace

void MergeRecords(CollectedTour& collected)
{
    std::vector<SceneDescription>& scenes = collected.tour.scenes;
    // Copied before the loop below moves the scenes and their strings away. Merging shifts the
    // indices, so the start scene is looked up again by this key at the end. An index out of range
    // gives an empty key and thus -1.
    const std::string startKey =
        collected.start >= 0 && size_t(collected.start) < scenes.size() ? scenes[size_t(collected.start)].picture
                                                                         : std::string();
    std::vector<SceneDescription> merged;
    std::map<std::string, size_t> byKey;
    for (SceneDescription& scene : scenes) {
        auto found = byKey.find(scene.picture);
        if (found == byKey.end()) {
            // The key has to be stored before the next line moves the scene's strings out.
            byKey.emplace(scene.picture, merged.size());
            merged.push_back(std::move(scene));
            continue;
        }
        SceneDescription& first = merged[found->second];
        first.name = scene.name;
        first.caption = scene.caption;
        first.storyText = scene.storyText;
        // A repeated object movie record updates the frame numbers only if the first scene is an
        // object movie too, and it leaves the view alone. A record of any other projection passes
        // on its view.
        if (scene.projection == 2) {
            if (first.projection == 2) {
                first.frameCount = scene.frameCount;
                first.startFrame = scene.startFrame;
            }
        } else {
            first.initialPan = scene.initialPan;
            first.initialTilt = scene.initialTilt;
            first.initialFov = scene.initialFov;
        }
        for (HotspotDescription& spot : scene.hotspots)
            first.hotspots.push_back(std::move(spot));
    }
    // Targets are looked at only after all scenes are known: a jump may lead
    // forward to a scene described further down.
    const size_t described = merged.size();
    // Stops at described because the scenes appended here have no hotspots to follow. Entering the
    // target in byKey lets a second jump to the same picture find it.
    for (size_t i = 0; i < described; ++i)
        for (const HotspotDescription& spot : merged[i].hotspots)
            if (spot.kind == HotspotDescription::Kind::Jump && !byKey.count(spot.target)) {
                SceneDescription target;
                target.picture = spot.target;
                target.name = "noname";
                target.initialFov = 180;
                byKey.emplace(spot.target, merged.size());
                merged.push_back(std::move(target));
            }
    scenes = std::move(merged);
    collected.start = startKey.empty() ? -1 : IndexOfPicture(collected.tour, startKey);
}

bool CollectTour(const std::string& input, CollectedTour& out, std::string& error)
{
    out = CollectedTour{};
    std::error_code ec;
    // A relative input is resolved here, while the current directory is still the caller's.
    const std::string path = std::filesystem::absolute(input, ec).string();
    if (ec || !std::filesystem::is_regular_file(path, ec)) {
        error = "no such file";
        return false;
    }
    CDescriptionBuilder builder;
    switch (TourFileKindOf(path, true)) {
    case TourFileKind::Picture:
        out.tour.scenes.push_back(PictureScene(path));
        out.start = 0;
        break;
    case TourFileKind::World:
        if (LoadWorld(path, builder) != kWorldLoaded) {
            error = "cannot read the world file";
            return false;
        }
        out.tour = std::move(builder.tour);
        out.start = 0;
        break;
    case TourFileKind::Page: {
        // Lives in the case's own block, so the directory is restored on a failed read as well as
        // on the break.
        CurrentDirectoryKeeper keeper;
        CPageReader reader;
        if (reader.ReadPage(path, &builder) != 1) {
            error = "cannot read the page";
            return false;
        }
        out.tour = std::move(builder.tour);
        out.start = IndexOfPicture(out.tour, builder.startKey);
        break;
    }
    case TourFileKind::Unknown:
        error = "not a .jpg, .jpeg or .bmp picture, a .vtw world file or an .htm/.html page";
        return false;
    }
    MergeRecords(out);
    // start is -1 when the page's start key matches no scene. MergeRecords also sets it to -1 for
    // an empty tour, such as a world file without scenes.
    if (out.tour.scenes.empty() || out.start < 0) {
        error = "the tour has no scene to show";
        return false;
    }
    return true;
}

} // namespace vorlinde
