/*
 * Turns a built tour into JSON text. While a tour is opened, CDumpBuilder hands the records to the
 * tour and notes, per scene key, the pan range held at that moment, along with the start key.
 * DumpTour later walks the finished tour and combines its scenes with those notes, writing through
 * CJson, which places the commas. The notes must be taken before pictures are read, or the dump
 * would show later ranges.
 */
#include "TourDump.h"

#include <cstdio>

#include "scene/JumpHotspot.h"
#include "scene/LinkHotspot.h"
#include "scene/SceneNode.h"
#include "tour/TourDescription.h"
#include "tour/PictureGeometry.h"

namespace vorlinde {

int CDumpBuilder::BuildScene(const SceneRecord& scene)
{
    const int result = tour.BuildScene(scene);
    // The scene must already be in the tour, because Remember looks it up by its key and does
    // nothing when it is not found.
    Remember(scene.picture);
    return result;
}

int CDumpBuilder::BuildHotspot(const HotspotRecord& hotspot)
{
    return tour.BuildHotspot(hotspot);
}

int CDumpBuilder::StartAt(const std::string& key)
{
    // An unknown key answers 0 and leaves an earlier start key in place.
    if (!tour.FindScene(key))
        return 0;
    startKey = key;
    return 1;
}

void CDumpBuilder::Remember(const std::string& key)
{
    // A repeated picture updates its scene; the first range stands.
    if (const CSceneNode* scene = tour.FindScene(key))
        panRanges.emplace(key, scene->GetPanRange());
}

namespace {

// Writes JSON by appending to one string. The flag fresh means that the next item needs no comma
// before it. No nesting stack is kept, so callers must match each Open with the right Close
// themselves.
class CJson {
public:
    std::string text;

    void String(const std::string& s)
    {
        text += '"';
        // The loop variable is unsigned so that bytes from 0x80 up do not turn negative and pass
        // for control characters. They are copied as they are, so the output keeps the encoding of
        // the input.
        for (unsigned char c : s) {
            switch (c) {
            case '"': text += "\\\""; break;
            case '\\': text += "\\\\"; break;
            case '\n': text += "\\n"; break;
            case '\r': text += "\\r"; break;
            case '\t': text += "\\t"; break;
            default:
                if (c < 0x20) {
                    char buffer[8];
                    std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
                    text += buffer;
                } else {
                    text += char(c);
                }
            }
        }
        text += '"';
    }
    // Seventeen significant digits round-trip every double.
    void Number(double v)
    {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.17g", v);
        text += buffer;
    }
    void Key(const char* k)
    {
        Separate();
        String(k);
        text += ':';
        // Marks the value after the colon as a first item; otherwise Separate would put a comma
        // between the key and its value.
        fresh = true;
    }
    void Open(char c)
    {
        Separate();
        text += c;
        fresh = true;
    }
    void Close(char c)
    {
        text += c;
        // No comma is written before the bracket, so an empty list prints as []. Whatever follows
        // the bracket is then a later sibling and gets one.
        fresh = false;
    }
    void Value(const std::string& s) { Separate(); String(s); fresh = false; }
    void Value(double v) { Separate(); Number(v); fresh = false; }
    void Value(int v) { Separate(); text += std::to_string(v); fresh = false; }
    void View(double p, double t, double f)
    {
        Open('[');
        Value(p);
        Value(t);
        Value(f);
        Close(']');
    }

private:
    void Separate()
    {
        if (!fresh && !text.empty())
            text += ',';
        fresh = false;
    }
    bool fresh = true;
};

} // namespace

std::string DumpTour(const CTourManager& tour, int result, const std::string& startKey,
                     const std::map<std::string, double>& panRanges)
{
    CJson j;
    j.Open('{');
    j.Key("result");
    j.Value(result);
    j.Key("start");
    j.Value(startKey);
    j.Key("scenes");
    j.Open('[');
    for (CSceneNode* scene = tour.FirstScene(); scene; scene = tour.NextScene(scene)) {
        j.Open('{');
        j.Key("key"); j.Value(scene->Key());
        j.Key("name"); j.Value(scene->name);
        j.Key("caption"); j.Value(scene->caption);
        j.Key("projection"); j.Value(scene->GetProjection());
        auto range = panRanges.find(scene->Key());
        // A scene without a note falls back to the range it has now. The source name below is
        // worked out from the same value, so both entries agree.
        const double heldRange = range != panRanges.end() ? range->second : scene->GetPanRange();
        j.Key("panRange"); j.Value(heldRange);
        j.Key("source"); j.Value(std::string(GeometrySourceName(*scene, heldRange)));
        double pan = 0, tilt = 0, fov = 0;
        scene->GetInitialView(&pan, &tilt, &fov);
        j.Key("initialView"); j.View(pan, tilt, fov);
        j.Key("storyText"); j.Value(scene->storyText);
        j.Key("archiveIndex"); j.Value(scene->ArchiveIndex());
        // Stays 0 for scenes that are not object movies, so that every scene object has the same
        // keys.
        int frames = 0, start = 0;
        if (scene->GetProjection() == 2) {
            scene->GetRendererParameter(kRendererParamFrameCount, &frames);
            scene->GetRendererParameter(3001, &start);
        }
        j.Key("frameCount"); j.Value(frames);
        j.Key("startFrame"); j.Value(start);
        j.Key("objectParameter"); j.Value(scene->objectParameter);
        j.Key("hotspots");
        j.Open('[');
        for (int i = 0; i < scene->HotspotCount(); ++i) {
            const CHotspot* h = scene->Hotspot(i);
            // The two casts decide which fields are real. Fields of the other kind are still
            // written, with 0, an empty text or zero views, and -1 for linkType and resourceIndex,
            // so readers can rely on a fixed set of keys.
            const auto* jump = dynamic_cast<const CJumpHotspot*>(h);
            const auto* link = dynamic_cast<const CLinkHotspot*>(h);
            j.Open('{');
            j.Key("kind"); j.Value(std::string(jump ? "jump" : "link"));
            j.Key("name"); j.Value(h->name);
            j.Key("hint"); j.Value(h->HintText());
            j.Key("target"); j.Value(jump ? jump->target : link ? link->target : std::string());
            j.Key("pan"); j.Value(h->Pan());
            j.Key("tilt"); j.Value(h->Tilt());
            j.Key("tag"); j.Value(jump ? jump->tag : 0);
            j.Key("approachView");
            if (jump) j.View(jump->approachPan, jump->approachTilt, jump->approachFov); else j.View(0, 0, 0);
            j.Key("destinationView");
            if (jump) j.View(jump->destinationPan, jump->destinationTilt, jump->destinationFov); else j.View(0, 0, 0);
            j.Key("targetPanRange"); j.Value(jump ? jump->targetPanRange : 0.0);
            j.Key("speed"); j.Value(jump ? jump->speed : 0.0);
            j.Key("linkType"); j.Value(link ? link->linkType : -1);
            j.Key("resourceIndex"); j.Value(link ? link->resourceIndex : -1);
            j.Close('}');
        }
        j.Close(']');
        j.Close('}');
    }
    j.Close(']');
    j.Close('}');
    return j.text;
}

} // namespace vorlinde
