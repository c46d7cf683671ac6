// Folder browsing: the document steps through the pictures of one folder,
// by hand or as a slide show driven by the frame loop's steps.
#include "shell/VorlindeDoc.h"

#include "resources/ResourceIds.h"
#include "shell/ResourceLibrary.h"
#include "shell/VorlindeApp.h"
#include "tour/FolderImages.h"
#include "tour/TourOpener.h"

namespace vorlinde::shell {

void CVorlindeDoc::BrowseFolder()
{
    const std::string chosen = app.ChooseOpenFile(resources.StringUtf8(res::kStrFolderFilter), app.OpenDir());
    if (!chosen.empty())
        StartFolder(chosen);
}

void CVorlindeDoc::StartFolder(const std::string& path)
{
    if (path.empty())
        return;
    folderPath = path;
    ClearFolderList();
    std::vector<std::string> names;
    ListFolderImages(FolderPrefixOf(folderPath), names);
    if (names.empty())
        return;
    folderFiles = std::move(names);
    folderCount = int(folderFiles.size());
    lastPan = 0;
    slideShow = 1;
    folderIndex = 0;
    // Each panorama of the show turns once around; the setting stays on.
    app.Preferences().AutoSpinFlag = 1;
    tour.ApplyPreferences(app.Preferences());
    OpenFolderFile();
}

void CVorlindeDoc::ClearFolderList()
{
    slideShow = 0;
    if (folderCount != 0) {
        folderFiles.clear();
        folderCount = 0;
        folderIndex = 0;
    }
}

int CVorlindeDoc::NextFolderFile()
{
    if (folderCount == 0)
        return 0;
    slideShow = 1;
    folderIndex += 1;
    if (folderIndex >= folderCount) {
        // A rescan: pictures added since are shown, and the show starts over.
        const std::string path = folderPath;
        ClearFolderList();
        StartFolder(path);
    } else {
        lastPan = 0;
        OpenFolderFile();
    }
    return 1;
}

int CVorlindeDoc::PreviousFolderFile()
{
    slideShow = 1;
    if (folderCount == 0)
        return 0;
    if (folderIndex == 0)
        folderIndex = folderCount;
    folderIndex -= 1;
    lastPan = 0;
    OpenFolderFile();
    return 1;
}

void CVorlindeDoc::PlaySlideShow()
{
    lastPan = tour.CurrentPan();
    slideShow = 1;
    OnAutoSpin();
}

int CVorlindeDoc::SlideShowCheck()
{
    // The show moves on as soon as the pan stops growing: the spin wrapped
    // round from the end of the circle, the view stands or turns back.
    const double pan = tour.CurrentPan();
    if (pan > lastPan || !slideShow) {
        lastPan = pan;
        return 1;
    }
    NextFolderFile();
    return 0;
}

void CVorlindeDoc::OpenFolderFile()
{
    // By the full path: the process's current folder stays where it is.
    folderOpening = true;
    const std::string& name = folderFiles[size_t(folderIndex)];
    const bool opened = app.OpenWithoutRecent(FolderPrefixOf(folderPath) + name);
    folderOpening = false;
    // A panorama that failed to load leaves no scene to turn: frames still
    // come, so that the show moves past it. Pictures of other kinds are
    // reported and the show waits there.
    passingFailedPicture = !opened && TourFileKindOf(name, false) == TourFileKind::Picture;
    if (passingFailedPicture && slideShow)
        RequestAnimation();
}

} // namespace vorlinde::shell
