#pragma once

#include <memory>
#include <string>

#include <QWidget>

class QPlainTextEdit;

namespace vorlinde::shell {

class CResourceLibrary;

// The optional lower pane of the main frame: one edit box, filling the pane,
// with the current scene's story text. What the user types there goes back
// into the scene only when the document collects it (CommitStoryText).
class CStoryPanelView : public QWidget {
    Q_OBJECT

public:
    // The panel's form comes from resources.
    explicit CStoryPanelView(const CResourceLibrary& resources, QWidget* parent = nullptr);
    ~CStoryPanelView() override;

    // Shows text.
    void SetText(const std::string& text);
    // The box's (possibly edited) text.
    std::string GetText();

    // The edit box (control 1011 of the panel's form); null when the form
    // could not be loaded.
    QPlainTextEdit* Edit() const { return edit; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void UpdateData(bool fromControl);
    void FitEdit();

    QPlainTextEdit* edit = nullptr;
    QWidget* form = nullptr;
    std::string text = "...";
};

} // namespace vorlinde::shell
