#pragma once

#include <QDialog>
#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace vorlinde::shell {

class CDataExchange;
class CResourceLibrary;

// A modal dialog built from a template of the resource library, with the
// data exchange of the desktop's dialog classes: members are written to the
// controls (UpdateData(false)) and read back with validation
// (UpdateData(true)). Controls are found by the id their object name carries.
// OK (control 1) reads and validates the controls and ends the dialog with
// kIdOk; Cancel (2), Escape and the title bar's close end it with kIdCancel.
class CDialog : public QObject {
    Q_OBJECT
public:
    static constexpr int kIdOk = 1;
    static constexpr int kIdCancel = 2;

    // library must outlive the dialog.
    CDialog(unsigned templateId, const CResourceLibrary& library, QWidget* parent = nullptr);
    ~CDialog() override;
    CDialog(const CDialog&) = delete;
    CDialog& operator=(const CDialog&) = delete;

    // Builds the window from the template and runs OnInitDialog; the window
    // is not shown. False when the template is missing (or already built).
    bool Create();
    // Create (when not done yet), then shows the dialog modally. The value
    // the dialog was ended with (kIdOk, kIdCancel, ...), -1 without a template.
    int DoModal();
    // Closes the dialog; DoModal answers result.
    void EndDialog(int result);
    // false when a value was refused (the dialog then stays as it is).
    bool UpdateData(bool saveAndValidate);

    unsigned TemplateId() const { return templateId; }
    QDialog* Window() const { return window.data(); }
    // The control with that id; null when the template has none.
    QWidget* Control(unsigned id) const;
    template <class T>
    T* Control(unsigned id) const
    {
        return qobject_cast<T*>(Control(id));
    }
    // Enables or disables a control and repaints it; nothing for a missing one.
    void EnableControl(unsigned id, bool enable) const;
    // True while members are being written to the controls: control signals
    // raised by that writing are not the user's.
    bool WritingControls() const { return writing > 0; }
    bool HasEnded() const { return ended; }
    int Result() const { return result; }
    const CResourceLibrary& Library() const { return library; }

protected:
    // Makes the window; base: the template, which must be a dialog. Null when
    // it cannot be made.
    virtual QDialog* BuildWindow(QWidget* owner);
    // Base: writes the members to the controls; true lets the platform set the focus.
    virtual bool OnInitDialog();
    virtual void DoDataExchange(CDataExchange& dx);
    // Base: UpdateData(true), then EndDialog(kIdOk) when it succeeded.
    virtual void OnOK();
    // Base: EndDialog(kIdCancel).
    virtual void OnCancel();

    // Runs handler when the button with that id is clicked.
    void OnClicked(unsigned id, std::function<void()> handler);
    // Reads the controls without messages: a value that cannot be read
    // leaves its member unchanged and the others are still read.
    void ReadControlsQuietly();
    // Writes members to the controls while WritingControls() is true; also
    // for a subclass's own control changes that must not count as the user's.
    void WriteGuarded(const std::function<void()>& write);

private:
    bool Exchange(bool save, bool quiet);

    unsigned templateId;
    const CResourceLibrary& library;
    QPointer<QWidget> parent;
    QPointer<QDialog> window;
    int writing = 0;
    bool ended = false;
    int result = kIdCancel;
};

} // namespace vorlinde::shell
