#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "imaging/Projection.h"
namespace vorlinde {

// What a panorama picture says about itself in its XMP packet: the GPano
// properties that phones and 360-degree cameras write into their JPEGs.
struct PanoramaMetadata {
    static constexpr int kUnknown = kProjectionNone, kCylinder = kProjectionCylinder, kSphere = kProjectionSphere;

    int projection = kUnknown;  // from ProjectionType
    // The whole panorama and the part of it the picture holds, in pixels (0: not given).
    double fullWidth = 0, fullHeight = 0;
    double croppedWidth = 0, croppedHeight = 0, croppedLeft = 0, croppedTop = 0;
    bool hasHeading = false, hasPitch = false, hasFov = false;
    double heading = 0, pitch = 0, fov = 0;  // the initial view, degrees

    bool Usable() const { return projection != kUnknown; }
    // The picture's part is consistent with the whole panorama.
    bool HasCrop() const;
    // Degrees of pan the picture covers: 360 for a full sphere, 0 for a
    // cylinder whose range is to be derived from its shape.
    double PanRange() const;
    // Tilt at the picture's top and bottom edges (a sphere's latitude), degrees.
    double TopTilt() const;
    double BottomTilt() const;
    // The initial view's pan in the scene's own degrees: heading is measured
    // along the whole panorama from its left edge, pan from the picture's.
    double InitialPan() const;
};

// Largest XMP text taken from one picture, standard and extended parts together.
inline constexpr std::size_t kMaxXmpBytes = 4u << 20;

// The XMP text of a JPEG file: the standard packet (APP1 "http://ns.adobe.com/xap/1.0/")
// followed by the extended packet's parts in offset order, when there are any.
// Empty when the file has none, is no JPEG, or its packet is larger than
// kMaxXmpBytes; `why` then says which (for the debug output).
std::string ReadJpegXmp(const std::string& path, std::string* why = nullptr);
std::string ReadJpegXmp(const uint8_t* bytes, std::size_t size, std::string* why = nullptr);

// The GPano properties of an XMP text, as attributes (GPano:Name="value") or
// elements (<GPano:Name>value</GPano:Name>). Values that are no number where
// one is due, or out of range, are left out; `why` names the first.
PanoramaMetadata ParsePanoramaXmp(std::string_view xmp, std::string* why = nullptr);

// ReadJpegXmp and ParsePanoramaXmp of a file; what could not be read is
// written to the debug output, never reported.
PanoramaMetadata ReadPanoramaMetadata(const std::string& path);

} // namespace vorlinde
