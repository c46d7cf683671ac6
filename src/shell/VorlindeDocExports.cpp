// The document's two publishing commands: the applet web page with the files
// it needs beside it, and the viewer package (the viewer stub with the scene
// appended).
#include <QFileDialog>

#include <filesystem>
#include <sys/stat.h>

#include "imaging/PackageBuilder.h"
#include "platform/AtomicFile.h"
#include "platform/Executable.h"
#include "platform/MessageBox.h"
#include "resources/ResourceIds.h"
#include "scene/SceneNode.h"
#include "scene/ShellUtils.h"
#include "shell/ExportCheckListDialog.h"
#include "shell/MainFrame.h"
#include "shell/ResourceLibrary.h"
#include "shell/ShellResources.h"
#include "shell/StoryTextDialog.h"
#include "shell/VorlindeApp.h"
#include "shell/VorlindeDoc.h"
#include "tour/PublishText.h"

namespace vorlinde::shell {

namespace {

constexpr const char* kAppletArchive = "uVorlinde.jar";
// The label of the applet's line in the check list, not a file name. That is why ExportWebPage
// copies the archive in a step of its own, and does not take the entry's text as the source path
// as it does for the picture.
constexpr const char* kAppletEntry = "micro Vorlinde.jar (java applet)";
constexpr const char* kViewerStub = "_micro.ext";

// Shows the path with a resource text after it (or before it) under the
// caption, or the fixed texts when a resource string is missing.
void ShowResult(const CResourceLibrary& library, const std::string& path, unsigned textId, bool pathFirst,
                unsigned captionId, const char* missingText)
{
    const std::string text = library.StringUtf8(textId), caption = library.StringUtf8(captionId);
    if (text.empty() || caption.empty()) {
        platform::ShowMessage(missingText, "Vorlinde Internal Error", platform::kMbOk);
        return;
    }
    platform::ShowMessage(pathFirst ? path + text : text + path, caption, platform::kMbOk);
}

// This overload of exists reports errors through its argument and does not throw; a path that
// cannot be examined counts as not there.
bool FileExists(const std::filesystem::path& path)
{
    std::error_code error;
    return std::filesystem::exists(path, error);
}

// Copies over an existing file, first making it writable as the desktop's
// "archive only" attribute does. The copy replaces the file only when
// complete. Failures are not reported.
void CopyReplacing(const std::filesystem::path& from, const std::filesystem::path& to)
{
    std::error_code error;
    if (std::filesystem::exists(to, error))
        std::filesystem::permissions(to, std::filesystem::perms::owner_write, std::filesystem::perm_options::add, error);
    platform::CopyFileAtomically(from.string(), to.string());
}

std::vector<std::string> SupportFolders(const CVorlindeApp& app)
{
    return ExportSupportFolders(app.StartDir(), platform::ExecutablePath());
}

// A package is a program: executable for everyone the user's umask lets in.
void MarkExecutable(const std::string& path)
{
    // The mask can be read only by setting it, so it is set to 0 and put back at once. With a mask
    // of 022 the package gets mode 0755, with 077 it gets 0700.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(path.c_str(), 0755 & ~mask);
}

} // namespace

bool CVorlindeDoc::ConfirmOneSceneExport()
{
    CSceneNode* scene = tour.CurrentScene();
    if (!scene)
        return false;
    if (tour.SceneCount() > 1 || scene->GetProjection() != 0 || tour.CurrentSceneHasHotspots()) {
        return platform::ShowMessage(resources.StringUtf8(res::kStrExportOneScene), MessageCaption(resources),
                                     platform::kMbYesNo | platform::kMbIconQuestion) == platform::kIdYes;
    }
    return true;
}

std::string CVorlindeDoc::ChooseExportPath(unsigned filterId, const std::string& defaultSuffix)
{
    const std::string filter = resources.StringUtf8(filterId);
    if (saveChooser)
        return saveChooser(filter, app.OpenDir(), defaultSuffix);
    // No overwrite question, as the exports have always been.
    QFileDialog dialog(app.MainFrame(), QString(), QString::fromStdString(app.OpenDir()), QString::fromStdString(filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (!defaultSuffix.empty())
        dialog.setDefaultSuffix(QString::fromStdString(defaultSuffix));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front().toStdString();
}

void CVorlindeDoc::ExportWebPage()
{
    if (!ConfirmOneSceneExport())
        return;
    CSceneNode* scene = tour.CurrentScene();
    const std::string pagePath = ChooseExportPath(res::kStrWebPageFilter, "htm");
    if (pagePath.empty())
        return;
    const std::filesystem::path folder = std::filesystem::path(pagePath).parent_path();
    const std::string key = scene->Key();
    const std::string pictureName = KeyFileName(key);

    CdlgExportCheckList dialog(resources, app.MainFrame());
    dialog.AddEntry(std::filesystem::path(pagePath).filename().string(), true);
    const std::string applet = FindExportSupportFile(kAppletArchive, SupportFolders(app));
    if (!applet.empty())
        dialog.AddEntry(kAppletEntry, !FileExists(folder / kAppletArchive));
    else
        platform::ShowMessage(resources.StringUtf8(res::kStrAppletMissing), MessageCaption(resources), platform::kMbOk);
    dialog.AddEntry(key, !FileExists(folder / pictureName));
    if (dialog.DoModal() != CDialog::kIdOk)
        return;

    CdlgExportCheckList::Entry* entry = dialog.FirstEntry();
    if (entry && entry->checked) {
        const std::string page = ComposeAppletPage(pictureName, scene->GetPanRange());
        // Whole or not at all: a failed write leaves an earlier page as it was.
        if (!platform::WriteFileAtomically(pagePath, page.data(), page.size())) {
            DebugPrint("cannot open output file\n");
            return;
        }
    }
    entry = dialog.NextEntry(entry);
    if (!applet.empty() && entry) {
        if (entry->checked)
            CopyReplacing(applet, folder / kAppletArchive);
        entry = dialog.NextEntry(entry);
    }
    for (; entry; entry = dialog.NextEntry(entry)) {
        if (entry->checked)
            CopyReplacing(entry->text, folder / KeyFileName(entry->text));
    }
    ShowResult(resources, pagePath, res::kStrExportWritten, true, res::kStrWebPageCaption, "String not found");
}

void CVorlindeDoc::ExportPackage()
{
    if (!ConfirmOneSceneExport())
        return;
    CSceneNode* scene = tour.CurrentScene();
    if (CommitStoryText().empty())
        scene->storyText.clear();
    CdlgStoryText dialog(resources, app.MainFrame());
    dialog.text = QString::fromStdString(scene->storyText);
    if (dialog.DoModal() != CDialog::kIdOk)
        return;
    scene->storyText = ReplaceApostrophes(dialog.text.toStdString());
    // The panel shows what the scene now holds, or its next commit would undo the edit.
    SetStoryText(scene->storyText);

    // A package is a program: no suffix, as Linux programs have none.
    const std::string path = ChooseExportPath(res::kStrPackageFilter, "");
    if (path.empty())
        return;
    const std::string pictureName = KeyFileName(scene->Key());
    const std::string world = ComposePackageWorld(pictureName, scene->storyText, scene->GetPanRange());
    std::vector<std::string> keys;
    for (CSceneNode* s = tour.FirstScene(); s; s = tour.NextScene(s))
        keys.push_back(s->Key());
    const std::string sceneList = ComposeSceneList(keys);

    CPackageBuilder builder;
    builder.AddMemoryEntry(100, world.c_str(), int32_t(world.size() + 1), 1);
    builder.AddMemoryEntry(200, sceneList.c_str(), int32_t(sceneList.size() + 1), 1);
    builder.AddFileEntry(1, scene->Key().c_str(), 0);
    std::string stub = FindExportSupportFile(kViewerStub, SupportFolders(app));
    if (stub.empty())
        stub = (std::filesystem::path(app.StartDir()) / kViewerStub).string();
    if (builder.Build(stub.c_str(), path.c_str()) == 1) {
        MarkExecutable(path);
        ShowResult(resources, path, res::kStrExportWritten, true, res::kStrPackageCaption, "Unable to Load String");
    } else {
        ShowResult(resources, path, res::kStrPackageFailed, false, res::kStrPackageCaption, "Unable to Load String");
    }
}

} // namespace vorlinde::shell
