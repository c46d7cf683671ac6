/*
 * Opens a viewer package as a tour with a single scene. The package is verified first, then its
 * entry ids are matched with the export's layout, and the world record is scanned into a
 * PackageWorld. Only after that does OpenPackageTour switch the program to package mode, add the
 * scene and start it. Each refusal passes through one helper that stores the reason.
 */
#include "tour/PackageTour.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "imaging/PackageReader.h"
#include "platform/Executable.h"
#include "platform/FileHandle.h"
#include "scene/SceneNode.h"
#include "tour/RecordScanner.h"
#include "tour/TourManager.h"

namespace vorlinde {

namespace {

bool Refuse(std::string* reason, const std::string& text)
{
    // Callers may pass no reason string; the result is false either way.
    if (reason)
        *reason = text;
    return false;
}

} // namespace

bool ReadPackageWorld(const std::string& path, PackageWorld* world, std::string* reason)
{
    platform::FileHandle file = platform::OpenFile(path, "rb");
    if (!file)
        return Refuse(reason, "cannot be opened");
    return ReadPackageWorld(file.get(), world, reason);
}

bool ReadPackageWorld(std::FILE* stream, PackageWorld* world, std::string* reason)
{
    // Gives the raw stream a get() like a file handle's but does not close it, so the stream
    // remains the caller's.
    struct NotOwned {
        std::FILE* ptr;
        std::FILE* get() const { return ptr; }
    } file{stream};
    CPackageReader reader;
    if (!stream || reader.VerifyEntries(file.get()) != 1)
        return Refuse(reason, "is not a sound viewer package (damaged or incomplete)");
    // The export's layout: world text, scene list, picture, by these ids.
    const int32_t kIds[] = {100, 200, 1};
    // Position and id must both match: entry 0 has id 100, entry 1 has 200 and entry 2 has 1.
    for (int index = 0; index < 3; ++index) {
        int32_t id = 0;
        if (reader.EntryId(file.get(), index, &id) != 1 || id != kIds[index])
            return Refuse(reason, "is not a viewer package made by the package export");
    }
    int32_t length = 0;
    if (reader.EntrySize(file.get(), kPackageWorldEntry, &length) != 1 || length > kPackageMaxWorldText ||
        reader.SeekEntry(file.get(), kPackageWorldEntry) != 1)
        return Refuse(reason, "holds no world record");
    std::vector<char> text(static_cast<size_t>(length));
    // The closing zero is required because the scan below takes the text as a C string, which ends
    // at the first zero.
    if (std::fread(text.data(), 1, text.size(), file.get()) != text.size() || text.back() != '\0')
        return Refuse(reason, "holds no world record");

    // Filled locally, so the caller's world is untouched when the record is refused.
    PackageWorld read;
    std::string second;
    const ScanResult scanned = ScanRecord(std::string_view(text.data()), " { node '%[^']' '%[^']' '%[^']' %lf }",
                                          {&read.picture, &read.storyText, &second, &read.panRange}, true);
    // The range test is written as a negated "inside", so a NaN is refused as well; 0 and 360 are
    // both accepted.
    if (!scanned.complete || read.picture.empty() || !(read.panRange >= 0 && read.panRange <= 360))
        return Refuse(reason, "holds a world record that cannot be read");
    *world = read;
    return true;
}

int OpenPackageTour(CTourManager& tour, const std::string& path, std::string* reason)
{
    PackageWorld world;
    // A package refused here leaves the tour and the executable path as they were.
    if (!ReadPackageWorld(path, &world, reason))
        return 0;
    // Scenes read their pictures from the running program's file in package
    // mode; a package named on the command line stands in for it.
    platform::SetExecutablePath(path);
    tour.SetPackageMode(true);
    constexpr int kCylinder = 0;
    // The picture's name is also the string StartAt is given, so the two calls must use the same
    // one. The conditions run in order, and CurrentScene is tested for null before IsLoaded is
    // asked.
    if (tour.AddScene(kCylinder, world.picture, "", world.picture, world.panRange, 0, 0, 180, world.storyText,
                      kPackagePictureEntry) != 1 ||
        tour.StartAt(world.picture) != 1 || !tour.CurrentScene() || !tour.CurrentScene()->IsLoaded()) {
        Refuse(reason, "holds a picture that cannot be shown");
        return 0;
    }
    return 1;
}

} // namespace vorlinde
