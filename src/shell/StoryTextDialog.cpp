/*
 * Ties the dialog's single edit field to the text member, through which the caller passes the
 * story text.
 */
#include "shell/StoryTextDialog.h"

#include "resources/ResourceIds.h"
#include "shell/DataExchange.h"

namespace vorlinde::shell {

CdlgStoryText::CdlgStoryText(const CResourceLibrary& library, QWidget* parent)
    : CDialog(res::kDlgStoryText, library, parent)
{
}

void CdlgStoryText::DoDataExchange(CDataExchange& dx)
{
    dx.Text(res::kCtlStoryTextEdit, text);
}

} // namespace vorlinde::shell
