/*
 * Opens a shared library of resources, checks its entry points and format number, and turns its
 * raw bytes into strings, images, widgets, menus, shortcuts and tool bars. Load chooses the path
 * and LoadFrom does the checks, so an object they return has both lookup functions set. Numbered
 * resources are reached through Find, single help pages by name; the bytes then go to a decoder or
 * parser. Pointers given out by Find are not the caller's to free and must not be used after this
 * object is gone, because its destructor closes the library.
 */
#include "shell/ResourceLibrary.h"

#include <QBuffer>
#include <QUiLoader>
#include <QWidget>

#include <cstdlib>
#include <cstring>

#include "platform/DynamicLibrary.h"
#include "platform/LittleEndian.h"
#include "scene/ShellUtils.h"
#include "shell/PrintfFormat.h"


namespace vorlinde::shell {

namespace {

// The file header a packed bitmap lacks, so that Qt's bitmap reader (which
// checks everything else) can decode it. Empty for what is not a packed
// bitmap with a 40-byte or larger information header.
QByteArray BitmapFileFor(const uint8_t* data, size_t size)
{
    constexpr size_t kInfoHeaderSize = 40;
    constexpr size_t kMaxInfoHeaderSize = 124;
    // The lower bound makes the fixed header offsets read below lie inside the data. The upper
    // bound keeps size + 14 within a signed 32-bit length.
    if (size < kInfoHeaderSize || size > 0x7FFFFFF0u)
        return {};
    const uint32_t headerSize = LoadLe32(data);
    if (headerSize < kInfoHeaderSize || headerSize > kMaxInfoHeaderSize || headerSize > size)
        return {};
    const uint16_t bitCount = LoadLe16(data + 14);
    const uint32_t compression = LoadLe32(data + 16);
    const uint32_t colorsUsed = LoadLe32(data + 32);
    uint64_t colors = colorsUsed;
    // A count of zero means the full palette of the depth: 4 bits give 16 colours, 8 bits give
    // 256. Deeper pictures with a zero count have no palette.
    if (colors == 0 && bitCount <= 8)
        colors = uint64_t(1) << bitCount;
    if (colors > 256)
        return {};
    // With this compression a 40-byte header is followed by three 4-byte colour masks; larger
    // headers hold the masks inside themselves, so nothing is added for them.
    constexpr uint32_t kBitFields = 3;
    const uint64_t masks = (compression == kBitFields && headerSize == kInfoHeaderSize) ? 12 : 0;
    // Counted from the start of the file, so the 14 bytes of the file header are included: a
    // 40-byte header with 256 colours gives 14 + 40 + 1024 = 1078. The test below adds the same 14
    // to the resource size.
    const uint64_t bitsOffset = 14 + uint64_t(headerSize) + masks + colors * 4;
    if (bitsOffset > 14 + uint64_t(size))
        return {};
    // Uncompressed bits must all be there: a reader would otherwise make up
    // the missing rows (and allocate for a size the bytes cannot back).
    const int64_t width = int32_t(LoadLe32(data + 4));
    const int64_t height = int32_t(LoadLe32(data + 8));
    // A negative height marks rows stored from the top down and is allowed. INT32_MIN is refused
    // because its magnitude does not fit a 32-bit int.
    if (width <= 0 || height == 0 || height == INT32_MIN)
        return {};
    if (compression == 0 || compression == kBitFields) {
        // Rows are padded to whole 4-byte units: 10 pixels of 24 bits are 240 bits, and (240 + 31)
        // / 32 * 4 gives 32 bytes.
        const uint64_t stride = (uint64_t(width) * bitCount + 31) / 32 * 4;
        const uint64_t rows = uint64_t(height < 0 ? -height : height);
        if (bitCount == 0 || stride * rows > 14 + uint64_t(size) - bitsOffset)
            return {};
    }
    // The header put in front is 14 bytes: the signature, the total size, a reserved zero and the
    // offset of the pixels.
    QByteArray file;
    file.reserve(qsizetype(size + 14));
    file.append("BM", 2);
    AppendLe32(file, uint32_t(size + 14));
    AppendLe32(file, 0);
    AppendLe32(file, uint32_t(bitsOffset));
    file.append(reinterpret_cast<const char*>(data), qsizetype(size));
    return file;
}

// Resource texts split into lines with comments and blanks dropped.
QStringList ResourceLines(const QByteArray& bytes)
{
    QStringList lines;
    const QString text = QString::fromUtf8(bytes);
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        // Trimming also removes the carriage return of a CRLF ending, and it comes before the "#"
        // test so that indented comments are dropped as well.
        const QString line = raw.trimmed();
        if (!line.isEmpty() && !line.startsWith(QLatin1Char('#')))
            lines.append(line);
    }
    return lines;
}

// First word of a line and the rest after one run of blanks.
std::pair<QString, QString> SplitWord(const QString& line)
{
    // Only a space ends the word; a tab stays part of it. "item  101 &Open" gives "item" and "101
    // &Open", and a line of one word gives an empty rest.
    const qsizetype blank = line.indexOf(QLatin1Char(' '));
    if (blank < 0)
        return {line, QString()};
    return {line.left(blank), line.mid(blank + 1).trimmed()};
}

// Accepts 1 to 65535. On failure *id is left untouched.
bool ParseId(const QString& text, unsigned* id)
{
    bool ok = false;
    const uint value = text.toUInt(&ok, 10);
    if (!ok || value == 0 || value > 0xFFFF)
        return false;
    *id = value;
    return true;
}

// Menus nest at most this deep; deeper "popup" lines are a broken resource.
constexpr int kMaxMenuDepth = 8;

} // namespace

std::string CResourceLibrary::FileName()
{
    return platform::SharedLibraryFileName("VorlindeRes");
}

std::string CResourceLibrary::MissingMessage()
{
    // Names the standard file even when another path was tried, because LoadFrom uses this text
    // for every failure.
    return "Unable to locate " + FileName();
}

std::unique_ptr<CResourceLibrary> CResourceLibrary::Load(std::string* error)
{
    // A non-empty override is final: if it cannot be loaded, the standard file is not tried. An
    // empty value counts as unset.
    const char* overridePath = std::getenv(kPathVariable);
    if (overridePath && *overridePath)
        return LoadFrom(overridePath, error);
    return LoadFrom(FileName(), error);
}

std::unique_ptr<CResourceLibrary> CResourceLibrary::LoadFrom(const std::string& path, std::string* error)
{
    std::string reason;
    // A NUL inside the path would end it early as a C string, so such a path is not opened. Like
    // an empty path, it gets the reason "no path" further down.
    void* handle = path.empty() || path.find('\0') != std::string::npos ? nullptr : platform::OpenDynamicLibrary(path, &reason);
    std::unique_ptr<CResourceLibrary> library;
    if (handle) {
        // The object owns the handle from here on, so each reset() below also closes the library.
        library.reset(new CResourceLibrary(handle, path));
        auto version = reinterpret_cast<VorlindeResFormatVersionFunction>(platform::DynamicSymbol(handle, res::kResFormatVersionSymbol));
        library->find_ = reinterpret_cast<VorlindeResFindFunction>(platform::DynamicSymbol(handle, res::kResFindSymbol));
        library->findNamed_ = reinterpret_cast<VorlindeResFindNamedFunction>(platform::DynamicSymbol(handle, res::kResFindNamedSymbol));
        // This test must come before the first call of version(), which may be null until then.
        if (!version || !library->find_ || !library->findNamed_) {
            reason = "not a resource library (entry points missing)";
            library.reset();
        } else if (version() != res::kResFormatVersion) {
            // The text is built before reset(), because version() is code inside the library that
            // reset() unloads.
            reason = "resource format " + std::to_string(version()) + ", expected " +
                     std::to_string(res::kResFormatVersion);
            library.reset();
        }
    } else if (reason.empty()) {
        reason = "no path";
    }
    // The exact reason goes to the debug output only; the caller gets the general message. On
    // success *error is not written.
    if (!library) {
        DebugPrint("Resource library %s: %s\n", path.c_str(), reason.c_str());
        if (error)
            *error = MissingMessage();
    }
    return library;
}

CResourceLibrary::CResourceLibrary(void* handle, std::string path) : handle_(handle), path_(std::move(path)) {}

CResourceLibrary::~CResourceLibrary()
{
    if (handle_)
        platform::CloseDynamicLibrary(handle_);
}

bool CResourceLibrary::Find(unsigned kind, unsigned id, const uint8_t** data, size_t* size) const
{
    // On failure the outputs keep their old values. Either output pointer may be null, which is
    // how HasString and HasDialog ask for presence alone. A resource of size 0 still counts as
    // found if it has a data pointer.
    const VorlindeResource* resource = find_ ? find_(kind, id) : nullptr;
    if (!resource || !resource->data)
        return false;
    if (data)
        *data = resource->data;
    if (size)
        *size = resource->size;
    return true;
}

bool CResourceLibrary::FindBitmap(unsigned id, const uint8_t** data, size_t* size) const
{
    return Find(res::kResBitmap, id, data, size);
}

bool CResourceLibrary::HasString(unsigned id) const
{
    return Find(res::kResString, id, nullptr, nullptr);
}

QString CResourceLibrary::String(unsigned id) const
{
    const uint8_t* data = nullptr;
    size_t size = 0;
    if (!Find(res::kResString, id, &data, &size))
        return {};
    return QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
}

std::string CResourceLibrary::StringUtf8(unsigned id) const
{
    // The length comes from the resource, not from a terminator, so zero bytes inside the text are
    // kept. A missing string and an empty one look the same here; HasString tells them apart.
    const uint8_t* data = nullptr;
    size_t size = 0;
    if (!Find(res::kResString, id, &data, &size))
        return {};
    return std::string(reinterpret_cast<const char*>(data), size);
}

QString CResourceLibrary::Format(unsigned id, int argument) const
{
    return QString::fromStdString(FormatPrintf(StringUtf8(id), argument));
}

QString CResourceLibrary::Format(unsigned id, double argument) const
{
    return QString::fromStdString(FormatPrintf(StringUtf8(id), argument));
}

QString CResourceLibrary::Format(unsigned id, const QString& argument) const
{
    // The argument is converted to UTF-8 so that it and the pattern share one encoding when they
    // are joined.
    return QString::fromStdString(FormatPrintf(StringUtf8(id), argument.toStdString()));
}

QImage CResourceLibrary::Bitmap(unsigned id) const
{
    const uint8_t* data = nullptr;
    size_t size = 0;
    if (!FindBitmap(id, &data, &size))
        return {};
    return DecodePackedBitmap(data, size);
}

QImage CResourceLibrary::DecodePackedBitmap(const uint8_t* data, size_t size)
{
    // Null data and rejected data both give a null image, the same answer Bitmap gives for a
    // missing id.
    if (!data)
        return {};
    const QByteArray file = BitmapFileFor(data, size);
    if (file.isEmpty())
        return {};
    QImage image;
    if (!image.loadFromData(file, "BMP"))
        return {};
    return image;
}

bool CResourceLibrary::HasDialog(unsigned id) const
{
    return Find(res::kResDialog, id, nullptr, nullptr);
}

QWidget* CResourceLibrary::LoadDialog(unsigned id, QWidget* parent) const
{
    const uint8_t* data = nullptr;
    size_t size = 0;
    if (!Find(res::kResDialog, id, &data, &size))
        return nullptr;
    // fromRawData makes no copy, so the loader reads the library's own memory. That memory is
    // needed only until load() returns.
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return nullptr;
    QUiLoader loader;
    // A given parent owns the new widget; without one the caller has to delete it.
    QWidget* widget = loader.load(&buffer, parent);
    if (!widget)
        DebugPrint("Dialog %u: %s\n", id, loader.errorString().toUtf8().constData());
    return widget;
}

namespace {

// Wraps the bytes without copying them. The parsers decode them into QStrings of their own before
// returning, so their results do not refer to library memory.
QByteArray Bytes(const uint8_t* data, size_t size)
{
    return QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
}

} // namespace

MenuResource CResourceLibrary::Menu(unsigned id) const
{
    const uint8_t* data = nullptr;
    size_t size = 0;
    if (!Find(res::kResMenu, id, &data, &size))
        return {};
    return ParseMenu(Bytes(data, size));
}

MenuResource CResourceLibrary::ParseMenu(const QByteArray& text)
{
    MenuResource menu;
    // The open popups, innermost last; the menu bar itself is the bottom one.
    std::vector<std::vector<MenuEntry>*> open{&menu.entries};
    for (const QString& line : ResourceLines(text)) {
        const auto [word, rest] = SplitWord(line);
        std::vector<MenuEntry>& current = *open.back();
        if (word == QLatin1String("popup")) {
            // The stack also holds the menu bar, so its size is one more than the number of open
            // popups. The eighth popup finds a size of 8 and is accepted; a ninth finds 9 and
            // empties the result.
            if (int(open.size()) > kMaxMenuDepth)
                return {};
            MenuEntry popup;
            popup.kind = MenuEntry::Kind::Popup;
            popup.text = rest;
            current.push_back(std::move(popup));
            // The stored pointers stay valid because only the innermost list grows. A parent list
            // could move its entries when appended to, but that cannot happen until the popup
            // opened from it has been popped.
            open.push_back(&current.back().entries);
        } else if (word == QLatin1String("end")) {
            // An "end" without a popup is refused, so the menu bar is never popped and open.back()
            // has an element for each line.
            if (open.size() < 2)
                return {};
            open.pop_back();
        } else if (word == QLatin1String("separator") && open.size() > 1) {
            MenuEntry separator;
            separator.kind = MenuEntry::Kind::Separator;
            current.push_back(separator);
        } else if (word == QLatin1String("item") && open.size() > 1) {
            // "item 101 &Open" gives id 101 and the text "&Open". Items and separators are
            // accepted only inside a popup; at menu-bar level they reach the last branch and the
            // whole menu is refused.
            const auto [number, text] = SplitWord(rest);
            MenuEntry item;
            if (!ParseId(number, &item.id))
                return {};
            item.text = text;
            current.push_back(std::move(item));
        } else {
            DebugPrint("Menu: unreadable line \"%s\"\n", line.toUtf8().constData());
            return {};
        }
    }
    // More than one list left means a popup without its "end". The caller gets an empty menu, not
    // a partial one.
    if (open.size() != 1)
        return {};
    return menu;
}

std::vector<Accelerator> CResourceLibrary::Accelerators(unsigned id) const
{
    const uint8_t* data = nullptr;
    size_t size = 0;
    if (!Find(res::kResAccelerator, id, &data, &size))
        return {};
    return ParseAccelerators(Bytes(data, size));
}

std::vector<Accelerator> CResourceLibrary::ParseAccelerators(const QByteArray& text)
{
    std::vector<Accelerator> table;
    for (const QString& line : ResourceLines(text)) {
        const auto [number, keys] = SplitWord(line);
        Accelerator accelerator;
        accelerator.keys = QKeySequence::fromString(keys, QKeySequence::PortableText);
        // "101 Ctrl+O" binds that shortcut to command 101. A bad line costs only itself here,
        // whereas in a menu or tool bar it empties the whole result.
        if (!ParseId(number, &accelerator.command) || accelerator.keys.isEmpty()) {
            DebugPrint("Accelerators: unreadable line \"%s\"\n", line.toUtf8().constData());
            continue;
        }
        table.push_back(accelerator);
    }
    return table;
}

ToolBarResource CResourceLibrary::ToolBar(unsigned id) const
{
    const uint8_t* data = nullptr;
    size_t size = 0;
    if (!Find(res::kResToolBar, id, &data, &size))
        return {};
    return ParseToolBar(Bytes(data, size), Bitmap(id));
}

ToolBarResource CResourceLibrary::ParseToolBar(const QByteArray& text, const QImage& pictures)
{
    constexpr int kMaxButtonSide = 256;
    ToolBarResource bar;
    QRgb transparent = 0;
    bool hasTransparent = false;
    for (const QString& line : ResourceLines(text)) {
        // ResourceLines drops blank lines, so words[0] exists.
        const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words[0] == QLatin1String("size") && words.size() == 3) {
            // toInt() gives 0 for text that is not a number, and the range test below then refuses
            // it.
            const int width = words[1].toInt();
            const int height = words[2].toInt();
            if (width < 1 || height < 1 || width > kMaxButtonSide || height > kMaxButtonSide)
                return {};
            bar.buttonSize = QSize(width, height);
        } else if (words[0] == QLatin1String("transparent") && words.size() == 4) {
            transparent = qRgb(words[1].toInt() & 0xFF, words[2].toInt() & 0xFF, words[3].toInt() & 0xFF);
            hasTransparent = true;
        } else if (words[0] == QLatin1String("button") && words.size() == 2) {
            ToolBarButton button;
            if (!ParseId(words[1], &button.command))
                return {};
            bar.buttons.push_back(button);
        } else if (words[0] == QLatin1String("separator") && words.size() == 1) {
            ToolBarButton separator;
            separator.separator = true;
            bar.buttons.push_back(separator);
        } else {
            DebugPrint("Tool bar: unreadable line \"%s\"\n", line.toUtf8().constData());
            return {};
        }
    }
    // Tested after the loop because the size line may stand anywhere in the text; the pictures are
    // cut only once all lines are read.
    if (!bar.buttonSize.isValid())
        return {};
    // Pictures are cut from the bitmap of the same id; a missing or too small
    // bitmap leaves the buttons without pictures rather than without buttons.
    const QImage strip = pictures.convertToFormat(QImage::Format_ARGB32);
    // Counts buttons, not separators, which have no cell in the strip: with buttons 16 wide the
    // third one is cut from x = 32, even if a separator stands before it.
    int picture = 0;
    for (ToolBarButton& button : bar.buttons) {
        if (button.separator)
            continue;
        const QRect cell(picture * bar.buttonSize.width(), 0, bar.buttonSize.width(), bar.buttonSize.height());
        ++picture;
        // A cell partly outside the strip is skipped whole, since copy() would fill the part
        // beyond the edge with zero pixels.
        if (strip.isNull() || !strip.rect().contains(cell))
            continue;
        button.image = strip.copy(cell);
        if (!hasTransparent)
            continue;
        for (int y = 0; y < button.image.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(button.image.scanLine(y));
            for (int x = 0; x < button.image.width(); ++x) {
                // The alpha byte is left out of the comparison. A match becomes 0, which is fully
                // transparent in ARGB32.
                if ((row[x] & 0xFFFFFF) == (transparent & 0xFFFFFF))
                    row[x] = 0;
            }
        }
    }
    return bar;
}

QByteArray CResourceLibrary::HelpPage(const QString& name) const
{
    if (!findNamed_ || name.isEmpty())
        return {};
    const QByteArray utf8 = name.toUtf8();
    // The lookup takes a C string, so a name with a NUL inside would be cut and could match a
    // different, shorter page name.
    if (utf8.contains('\0'))
        return {};
    const VorlindeResource* resource = findNamed_(res::kResHelp, utf8.constData());
    if (!resource || !resource->data)
        return {};
    // This constructor copies, unlike Bytes, so the page may be kept after the library is closed.
    return QByteArray(reinterpret_cast<const char*>(resource->data), qsizetype(resource->size));
}

QStringList CResourceLibrary::HelpPages() const
{
    const uint8_t* data = nullptr;
    size_t size = 0;
    // Number 0 of the help kind holds the list of pages, one to a line.
    if (!Find(res::kResHelp, 0, &data, &size))
        return {};
    return ResourceLines(Bytes(data, size));
}

unsigned CResourceLibrary::ControlId(const QObject* object)
{
    if (!object)
        return 0;
    const QString name = object->objectName();
    QStringView digits(name);
    // The number follows the last "idc_" in any letter case, or is the whole name: "edit_IDC_1024"
    // and "1024" both give 1024, while "okButton" gives 0.
    const qsizetype marker = name.lastIndexOf(QLatin1String("idc_"), -1, Qt::CaseInsensitive);
    if (marker >= 0)
        digits = digits.mid(marker + 4);
    // Five digits at most keep toUInt() from overflowing; the last test then drops 65536 to 99999.
    if (digits.isEmpty() || digits.size() > 5)
        return 0;
    // Checked by hand so that signs, blanks and digits of other scripts are refused.
    for (QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return 0;
    }
    const unsigned id = digits.toUInt();
    return id <= 0xFFFF ? id : 0;
}

QObject* CResourceLibrary::FindControlObject(QObject* root, unsigned id)
{
    // ControlId answers 0 for objects without a number, so a search for 0 would match the first
    // unnumbered child.
    if (!root || id == 0)
        return nullptr;
    // The search goes through all levels, so controls inside group boxes are found too. The root
    // itself is not tested, and the first match wins if a number occurs twice.
    const QList<QObject*> children = root->findChildren<QObject*>();
    for (QObject* child : children) {
        if (ControlId(child) == id)
            return child;
    }
    return nullptr;
}

} // namespace vorlinde::shell
