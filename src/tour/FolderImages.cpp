/*
 * Lists a folder's pictures in the order browsing uses. The lister's names are filtered by
 * extension and then sorted with the natural comparison, which walks two names side by side,
 * taking digit runs as whole numbers and other characters one at a time.
 */
#include "tour/FolderImages.h"

#include <algorithm>

#include "platform/FolderLister.h"

namespace vorlinde {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

unsigned char FoldCase(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    // Only A to Z are folded, independent of locale. The unsigned result puts bytes beyond ASCII
    // after the ASCII ones.
    return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte - 'A' + 'a') : byte;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                               [](char x, char y) { return FoldCase(x) == FoldCase(y); });
}

// Compares the digit runs that start a and b by value, without converting
// them (a run may be longer than any integer). Consumes both runs.
int CompareNumbers(std::string_view& a, std::string_view& b)
{
    auto run = [](std::string_view& text) {
        size_t end = 0;
        while (end < text.size() && IsDigit(text[end]))
            ++end;
        std::string_view digits = text.substr(0, end);
        text.remove_prefix(end);
        // Leading zeros are dropped, so "007" becomes "7", and a run of zeros becomes empty, equal
        // to any other zero.
        const size_t first = digits.find_first_not_of('0');
        return first == std::string_view::npos ? std::string_view() : digits.substr(first);
    };
    const std::string_view x = run(a);
    const std::string_view y = run(b);
    // Without leading zeros the longer run is the larger number, as with 10 and 9. At equal
    // length, text order is number order.
    if (x.size() != y.size())
        return x.size() < y.size() ? -1 : 1;
    const int order = x.compare(y);
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

} // namespace

bool IsFolderImageName(std::string_view name)
{
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return false;
    const std::string_view extension = name.substr(dot);
    return EqualsIgnoringCase(extension, ".jpg") || EqualsIgnoringCase(extension, ".jpeg") ||
           EqualsIgnoringCase(extension, ".bmp");
}

int CompareNaturalNames(std::string_view a, std::string_view b)
{
    const std::string_view wholeA = a, wholeB = b;
    while (!a.empty() && !b.empty()) {
        if (IsDigit(a.front()) && IsDigit(b.front())) {
            if (const int order = CompareNumbers(a, b))
                return order;
            // Equal numbers have been removed from both names, at least one digit each, so the
            // loop moves on.
            continue;
        }
        const unsigned char x = FoldCase(a.front()), y = FoldCase(b.front());
        if (x != y)
            return x < y ? -1 : 1;
        a.remove_prefix(1);
        b.remove_prefix(1);
    }
    // At least one name is used up here, and the one that ended sorts first: "img" before "img1".
    if (a.size() != b.size())
        return a.empty() ? -1 : 1;
    // Breaks ties on the untouched names: "img02" and "img2" match up to here, and "img02" comes
    // first because '0' is less than '2'.
    const int order = wholeA.compare(wholeB);
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

std::string FolderPrefixOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    // The slash is kept so that a name can be appended directly; "/x.jpg" gives "/".
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

bool ListFolderImages(const std::string& prefix, std::vector<std::string>& names)
{
    if (!platform::GetFolderLister().List(prefix, names))
        return false;
    names.erase(std::remove_if(names.begin(), names.end(), [](const std::string& name) { return !IsFolderImageName(name); }),
                names.end());
    std::sort(names.begin(), names.end(), NaturalNameLess);
    return true;
}

} // namespace vorlinde
