// Pictures kept ready below the tour: the targets of the current scene's
// jumps decoded ahead while the view rests, and the scenes left, for a return.
#include <algorithm>
#include <unordered_set>
#include <vector>

#include "imaging/ScenePicture.h"
#include "platform/ScreenDepth.h"
#include "platform/Settings.h"
#include "scene/JumpHotspot.h"
#include "scene/SceneNode.h"
#include "tour/PictureCache.h"
#include "tour/TourManager.h"

namespace vorlinde {

namespace {

// The view stands, or turns by itself: the user is not steering it, so the
// jumps they may click next are worth decoding now. (Auto-spin is on by
// default; waiting for a full stop would leave the cache cold.)
bool AtRest(int state)
{
    return state == CNavigator::kIdle || state == CNavigator::kOverHotspot || state == CNavigator::kSpinning;
}

} // namespace

bool CTourManager::TakePreparedPicture(CMemoryImage& image, PictureSetup& setup)
{
    return pictureCache->Take(image, setup);
}

bool CTourManager::KeepPreparedPicture(CMemoryImage& image, const PictureSetup& setup)
{
    return pictureCache->Keep(image, setup, arrivingKey);
}

void CTourManager::ReleasePictureCache()
{
    pictureCache->Release();
    prefetchedFor = nullptr;
    prefetchedHotspots = 0;
}

void CTourManager::RefreshPictureBudget()
{
    const int megabytes = platform::ReadSetting(platform::GetSettings(), platform::kPrefetchBudgetMB);
    pictureCache->SetBudget(size_t(std::max(megabytes, 0)) << 20);
}

void CTourManager::PrefetchJumpTargets()
{
    if (!current || !AtRest(controller->GetState()))
        return;
    if (prefetchedFor == current && prefetchedHotspots == current->HotspotCount())
        return;
    prefetchedFor = current;
    prefetchedHotspots = current->HotspotCount();
    RefreshPictureBudget();

    std::vector<CPictureCache::Request> requests;
    std::unordered_set<std::string> asked{current->Key()};
    for (int i = 0; i < current->HotspotCount(); ++i) {
        const auto* jump = dynamic_cast<const CJumpHotspot*>(current->Hotspot(i));
        if (!jump || !asked.insert(jump->target).second || IsMemoryImagePath(jump->target))
            continue;
        // A target the jump will create is a cylinder with the hotspot's pan
        // range, prepared for this screen; one in the tour as it is set up.
        PictureSetup setup{platform::ScreenDepth(), platform::ScreenBitsPerPixel() == 8, kProjectionCylinder,
                           jump->targetPanRange};
        if (const CSceneNode* scene = FindScene(jump->target)) {
            if (scene->IsLoaded() || scene->Image().HasPixels() ||
                (packageMode && scene->ArchiveIndex() != -1))
                continue;
            setup = PictureSetup{scene->ScreenDepth(), scene->NeedsPalette(), scene->GetProjection(),
                                 scene->GetPanRange()};
        } else if (jump->target.size() > CMemoryImage::kMaxPath) {
            continue;
        }
        requests.push_back({jump->target, setup});
    }
    pictureCache->Prefetch(requests);
}

} // namespace vorlinde
