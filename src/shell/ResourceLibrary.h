#pragma once

#include <QByteArray>
#include <QImage>
#include <QKeySequence>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ResourceModule.h"
#include "resources/ResourceFormats.h"
#include "resources/ResourceIds.h"

class QWidget;

namespace vorlinde::shell {

// One entry of a menu resource: a command, a separator or a submenu.
struct MenuEntry {
    enum class Kind { Command, Separator, Popup };
    Kind kind = Kind::Command;
    unsigned id = 0;                // command id (Command only)
    QString text;                   // with "&" before the mnemonic (Command, Popup)
    std::vector<MenuEntry> entries; // Popup only
};

// A menu bar: its top-level entries are popups. Empty when the menu is missing.
struct MenuResource {
    std::vector<MenuEntry> entries;
    bool IsEmpty() const { return entries.empty(); }
};

struct Accelerator {
    unsigned command = 0;
    QKeySequence keys;
};

struct ToolBarButton {
    bool separator = false;
    unsigned command = 0; // 0 for a separator
    QImage image;         // ARGB32, the transparent colour cleared; null for a separator
};

// A tool bar; entry res::kToolBarSceneListIndex is the scene list's place.
struct ToolBarResource {
    QSize buttonSize;
    std::vector<ToolBarButton> buttons;
    bool IsEmpty() const { return buttons.empty(); }
};

// The resource library VorlindeRes, loaded by name through the system's
// library search (next to the program in the build tree, ../lib installed).
// Everything it hands out lives as long as this object.
class CResourceLibrary final : public platform::IResourceModule {
public:
    // Set to a path, the library is loaded from exactly there instead (tests
    // point it at another build or at a file that does not exist).
    static constexpr const char* kPathVariable = "VORLINDE_RESOURCE_LIBRARY";
    // Caption of the message shown when the library cannot be loaded.
    static constexpr const char* kMissingCaption = "Vorlinde internal error";

    // The library by name (or from kPathVariable). Null when it cannot be
    // loaded or is not a resource library of our format; then *error (when
    // given) is MissingMessage() and the loader's reason goes to the debug output.
    static std::unique_ptr<CResourceLibrary> Load(std::string* error);
    // The library from this file path.
    static std::unique_ptr<CResourceLibrary> LoadFrom(const std::string& path, std::string* error);

    // The library's file name on this platform: "libVorlindeRes.so" on Linux,
    // "VorlindeRes.dll" on Windows, "libVorlindeRes.dylib" on macOS.
    static std::string FileName();
    // "Unable to locate " + FileName().
    static std::string MissingMessage();

    ~CResourceLibrary() override;
    CResourceLibrary(const CResourceLibrary&) = delete;
    CResourceLibrary& operator=(const CResourceLibrary&) = delete;

    // The path it was loaded by (a bare file name when found by the search).
    const std::string& Path() const { return path_; }

    // Raw bytes of a resource (see ResourceFormats.h); false when missing.
    bool Find(unsigned kind, unsigned id, const uint8_t** data, size_t* size) const;
    bool FindBitmap(unsigned id, const uint8_t** data, size_t* size) const override;

    bool HasString(unsigned id) const;
    // The string; empty when the library has none with that id.
    QString String(unsigned id) const;
    std::string StringUtf8(unsigned id) const;
    // String `id` formatted with its one printf argument (see PrintfFormat.h:
    // a conversion that does not fit the argument is left as text).
    QString Format(unsigned id, int argument) const;
    QString Format(unsigned id, double argument) const;
    QString Format(unsigned id, const QString& argument) const;

    // Bitmap `id` decoded (RGB32 or Indexed8 as stored); null when missing or unreadable.
    QImage Bitmap(unsigned id) const;

    bool HasDialog(unsigned id) const;
    // A new widget built from dialog template `id` (a QDialog for dialogs),
    // owned by `parent` when given, else by the caller; null when missing or
    // not a valid template.
    QWidget* LoadDialog(unsigned id, QWidget* parent) const;

    MenuResource Menu(unsigned id) const;
    std::vector<Accelerator> Accelerators(unsigned id) const;
    ToolBarResource ToolBar(unsigned id) const;

    // A page of the HTML manual ("index.html" first); empty when missing.
    QByteArray HelpPage(const QString& name) const;
    QStringList HelpPages() const;

    // The readers behind the accessors above, for bytes in the formats of
    // ResourceFormats.h. Broken input gives an empty or null result (a bad
    // accelerator line is skipped), never a partial menu or tool bar.
    static QImage DecodePackedBitmap(const uint8_t* data, size_t size);
    static MenuResource ParseMenu(const QByteArray& text);
    static std::vector<Accelerator> ParseAccelerators(const QByteArray& text);
    // `pictures` is the bitmap of the same id; buttons beyond it get no image.
    static ToolBarResource ParseToolBar(const QByteArray& text, const QImage& pictures);

    // The control id an object name carries ("1013" or "autoSpin_1013"), 0 for none.
    static unsigned ControlId(const QObject* object);
    // The child of `root` (at any depth) whose object name carries `id`; null when none.
    static QObject* FindControlObject(QObject* root, unsigned id);
    template <class T>
    static T* FindControl(QObject* root, unsigned id)
    {
        return qobject_cast<T*>(FindControlObject(root, id));
    }

private:
    CResourceLibrary(void* handle, std::string path);

    void* handle_ = nullptr;
    std::string path_;
    VorlindeResFindFunction find_ = nullptr;
    VorlindeResFindNamedFunction findNamed_ = nullptr;
};

} // namespace vorlinde::shell
