#pragma once

#include <cstdio>
#include <string>

namespace vorlinde {

class CTourManager;

// The one scene a viewer package carries: its world record (entry 0).
struct PackageWorld {
    std::string picture;   // the picture's file name, the scene's key
    std::string storyText;
    double panRange = 0;
};

// Entry positions in a package made by the package export.
inline constexpr int kPackageWorldEntry = 0;
inline constexpr int kPackageSceneListEntry = 1;
inline constexpr int kPackagePictureEntry = 2;
// Longest world text read; the export writes one short record.
inline constexpr int kPackageMaxWorldText = 1 << 20;

// Checks the package file at `path` whole (trailer, stub and entry check bytes,
// the entry chain) and reads its world record "{ node 'F' 'S' 'F' R }". False
// with a reason for the user when the file is no sound package.
bool ReadPackageWorld(const std::string& path, PackageWorld* world, std::string* reason);
// The same on a stream opened for binary reading (its position changes).
bool ReadPackageWorld(std::FILE* file, PackageWorld* world, std::string* reason);

// Builds the package's tour: one cylindrical scene with the record's story
// text and pan range, whose picture is read from entry 2 of `path` in package
// mode. 1 when the scene was shown; 0 with a reason otherwise.
int OpenPackageTour(CTourManager& tour, const std::string& path, std::string* reason);

} // namespace vorlinde
