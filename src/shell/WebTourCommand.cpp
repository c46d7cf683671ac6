// The document's "Export Web Tour..." command: the open tour written as a
// folder that today's browsers show, by the core's web tour export.
#include "shell/VorlindeDoc.h"

#include <filesystem>

#include <QFileDialog>

#include "platform/MessageBox.h"
#include "resources/ResourceIds.h"
#include "shell/MainFrame.h"
#include "shell/ResourceLibrary.h"
#include "shell/VorlindeApp.h"
#include "tour/WebTourExport.h"

namespace vorlinde::shell {

void CVorlindeDoc::OnExportWebTour()
{
    const std::string& input = app.DocumentPath();
    // The export reads the document's file by its path, so a scene alone is not enough; without
    // either one the command does nothing.
    if (!tour.HasScene() || input.empty())
        return;
    const std::string start = std::filesystem::path(input).parent_path().string();
    std::string folder;
    // A folder chooser set in the application takes the place of Qt's dialog; both start in the
    // folder that holds the open document.
    if (app.ChosenFolder())
        folder = app.ChosenFolder()(start);
    else
        folder = QFileDialog::getExistingDirectory(app.MainFrame(), QString(), QString::fromStdString(start))
                     .toStdString();
    // An empty result means that no folder was chosen, and nothing is written.
    if (folder.empty())
        return;
    WebExportOptions options;
    options.preferences = app.Preferences();
    WebExportReport report;
    const std::string caption = resources.StringUtf8(res::kStrWebTourCaption);
    // A failed export shows the reason from the report and ends here.
    if (!ExportWebTour(input, folder, options, report)) {
        platform::ShowMessage(resources.StringUtf8(res::kStrWebTourFailed) + report.error, caption,
                              platform::kMbOk | platform::kMbIconWarning);
        return;
    }
    // Warnings do not make the export fail: each gets its own line below the path of the written
    // page.
    std::string text = (std::filesystem::path(folder) / "index.html").string() + resources.StringUtf8(res::kStrExportWritten);
    for (const std::string& warning : report.warnings)
        text += "\n" + warning;
    platform::ShowMessage(text, caption, platform::kMbOk | platform::kMbIconInformation);
}

} // namespace vorlinde::shell
