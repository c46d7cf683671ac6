/*
 * Settles how a single picture is shown by layering three sources, later ones writing over earlier
 * ones: the file name's marker, the picture's metadata, the caller's options. ApplyPictureGeometry
 * carries the metadata parts of the result into a scene, and GeometrySourceName reads the mark
 * left there.
 */
#include "tour/PictureGeometry.h"

#include <algorithm>
#include <cctype>

#include "imaging/PanoramaMetadata.h"
#include "scene/SceneNode.h"
#include "tour/FileNameMarkers.h"
#include "tour/TourOpener.h"

namespace vorlinde {

namespace {

bool IsJpegName(const std::string& path)
{
    std::string lower = path.substr(path.find_last_of("/\\") == std::string::npos ? 0 : path.find_last_of("/\\"));
    // tolower is undefined for negative values, which a plain char above 127 may have.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return lower.ends_with(".jpg") || lower.ends_with(".jpeg");
}

} // namespace

PictureGeometry ResolvePictureGeometry(const std::string& path, const TourOpenOptions& options)
{
    const FileNameMarker marker = ReadFileNameMarker(path);
    PictureGeometry g;
    g.projection = marker.projection;
    g.panRange = marker.panRange;
    g.frameCount = marker.frameCount;
    // Metadata is read just when neither a marker nor a forced projection has settled the matter.
    if (!marker.found && options.projection < 0 && IsJpegName(path)) {
        const PanoramaMetadata metadata = ReadPanoramaMetadata(path);
        if (metadata.Usable()) {
            g.fromMetadata = true;
            g.projection = metadata.projection;
            g.panRange = metadata.PanRange();
            g.topTilt = metadata.TopTilt();
            g.bottomTilt = metadata.BottomTilt();
            // One of the three is enough: with a pitch of 10 alone, the tilt is 10 and the field
            // of view 180.
            if (metadata.hasHeading || metadata.hasPitch || metadata.hasFov) {
                g.hasInitialView = true;
                g.initialPan = metadata.InitialPan();
                g.initialTilt = metadata.hasPitch ? metadata.pitch : 0;
                g.initialFov = metadata.hasFov ? metadata.fov : 180;
            }
        }
    }
    if (options.projection >= 0)
        g.projection = options.projection;
    // Negative means not forced. A forced 0 does count and asks for the range to be derived from
    // the picture's shape.
    if (options.panRange >= 0)
        g.panRange = options.panRange;
    if (options.frameCount >= 0)
        g.frameCount = options.frameCount;
    return g;
}

void ApplyPictureGeometry(CSceneNode& scene, const PictureGeometry& geometry)
{
    scene.geometryFromMetadata = geometry.fromMetadata;
    // A crop of the sphere: its columns cover the pan range, its rows the tilt span.
    if (geometry.fromMetadata && geometry.projection == kProjectionSphere)
        scene.SetTiltSpan(geometry.topTilt, geometry.bottomTilt);
    if (geometry.hasInitialView) {
        scene.SetInitialView(geometry.initialPan, geometry.initialTilt, geometry.initialFov);
        scene.startAtInitialView = true;
    }
}

const char* GeometrySourceName(const CSceneNode& scene, double heldPanRange)
{
    if (scene.geometryFromMetadata)
        return "metadata";
    return heldPanRange == 0 ? "shape" : "name";
}

} // namespace vorlinde
