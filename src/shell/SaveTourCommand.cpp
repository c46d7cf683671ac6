// The document's "Save Tour As..." command: the open tour, with the stories
// edited in the panel, written as a world file by the core's tour saving.
#include "shell/VorlindeDoc.h"

#include <filesystem>

#include <QFileDialog>

#include "platform/MessageBox.h"
#include "resources/ResourceIds.h"
#include "shell/MainFrame.h"
#include "shell/ResourceLibrary.h"
#include "shell/ShellResources.h"
#include "shell/VorlindeApp.h"
#include "tour/TourSaving.h"

namespace vorlinde::shell {

void CVorlindeDoc::OnSaveTourAs()
{
    if (!tour.HasScene())
        return;
    // The panel's text is the user's latest edit of the current scene's story.
    CommitStoryText();
    const std::string& document = app.DocumentPath();
    const std::string start =
        document.empty() ? app.OpenDir() : std::filesystem::path(document).parent_path().string();
    const std::string filter = resources.StringUtf8(res::kStrSaveTourFilter);
    std::string path;
    if (saveChooser) {
        path = saveChooser(filter, start, "vtw");
    } else {
        // Unlike the exports, the dialog asks before it replaces a file.
        QFileDialog dialog(app.MainFrame(), QString(), QString::fromStdString(start), QString::fromStdString(filter));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("vtw"));
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            path = dialog.selectedFiles().front().toStdString();
    }
    if (path.empty())
        return;

    const TourSaveResult result = SaveTour(tour, path);
    const std::string caption = resources.StringUtf8(res::kStrSaveTourCaption);
    switch (result.status) {
    case TourSaveStatus::Saved:
        platform::ShowMessage(path + resources.StringUtf8(res::kStrExportWritten), caption,
                              platform::kMbOk | platform::kMbIconInformation);
        break;
    case TourSaveStatus::OverwritesPicture:
        platform::ShowMessage(FormatResource(resources, res::kStrSaveTourPicture, result.detail), caption,
                              platform::kMbOk | platform::kMbIconWarning);
        break;
    case TourSaveStatus::NoScene:
    case TourSaveStatus::Failed:
        platform::ShowMessage(resources.StringUtf8(res::kStrSaveTourFailed) + result.detail, caption,
                              platform::kMbOk | platform::kMbIconWarning);
        break;
    }
}

} // namespace vorlinde::shell
