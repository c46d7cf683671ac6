#include "shell/StoryPanelView.h"

#include <QPlainTextEdit>
#include <QResizeEvent>

#include "resources/ResourceIds.h"
#include "shell/ResourceLibrary.h"

namespace vorlinde::shell {

CStoryPanelView::CStoryPanelView(const CResourceLibrary& resources, QWidget* parent)
    : QWidget(parent), form(resources.LoadDialog(res::kDlgStoryPanel, this))
{
    if (form)
        edit = CResourceLibrary::FindControl<QPlainTextEdit>(form, res::kCtlStoryEdit);
    if (!edit) {
        // The form is only a frame for the box: without it the panel makes its own.
        edit = new QPlainTextEdit(this);
        edit->setObjectName(QString::number(res::kCtlStoryEdit));
    }
    // The box is white whatever the form's colours are.
    QPalette colours = edit->palette();
    colours.setColor(QPalette::Base, Qt::white);
    edit->setPalette(colours);
    UpdateData(false);
    FitEdit();
}

CStoryPanelView::~CStoryPanelView() = default;

void CStoryPanelView::SetText(const std::string& value)
{
    text = value;
    UpdateData(false);
}

std::string CStoryPanelView::GetText()
{
    UpdateData(true);
    return text;
}

void CStoryPanelView::UpdateData(bool fromControl)
{
    if (fromControl)
        text = edit->toPlainText().toStdString();
    else
        edit->setPlainText(QString::fromStdString(text));
}

void CStoryPanelView::FitEdit()
{
    if (form)
        form->setGeometry(rect());
    // The box fills the pane, at its top left.
    edit->setGeometry(edit->parentWidget() == this ? rect() : form->rect());
}

void CStoryPanelView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FitEdit();
}

void CStoryPanelView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    FitEdit();
}

} // namespace vorlinde::shell
