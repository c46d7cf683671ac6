#include "tour/FileNameMarkers.h"

#include <cstdint>

#include "imaging/Projection.h"
namespace vorlinde {

namespace {

// Reads the run of ASCII digits at pos as a 32-bit decimal (0 for an empty
// run) and leaves pos just past it. Overlong runs wrap like a 32-bit integer.
int ReadNumber(const std::string& path, size_t& pos)
{
    uint32_t value = 0;
    while (pos < path.size() && path[pos] >= '0' && path[pos] <= '9') {
        value = value * 10u + static_cast<uint32_t>(path[pos] - '0');
        ++pos;
    }
    return static_cast<int32_t>(value);
}

} // namespace

FileNameMarker ReadFileNameMarker(const std::string& path)
{
    struct Rule { const char* marker; int projection; bool activate; };
    static const Rule rules[] = {
        {"_vtc", kProjectionCylinder, true},
        {"_vts", kProjectionSphere, true},
        {"_vto", kProjectionObjectMovie, false},
        {"_vtf", kProjectionFlat, true},
    };
    FileNameMarker result;
    for (const Rule& rule : rules) {
        size_t at = path.find(rule.marker);
        if (at == std::string::npos)
            continue;
        result.found = true;
        result.projection = rule.projection;
        result.activate = rule.activate;
        size_t pos = at + 5; // the character right after the marker is skipped, whatever it is
        result.panRange = ReadNumber(path, pos);
        if (rule.projection == kProjectionObjectMovie) {
            ++pos;
            result.frameCount = ReadNumber(path, pos);
        }
        return result;
    }
    return result;
}

} // namespace vorlinde
