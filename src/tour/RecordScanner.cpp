/*
 * Matches a text record against a scanf-like layout and stores the converted fields. ScanRecord
 * moves one cursor through the layout and one through the input, and gives up at the first element
 * that does not match; the converters move the input cursor only on success. Targets filled before
 * a failure keep their values, and the result's field count and end offset tell how far the match
 * came.
 */
#include "tour/RecordScanner.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace vorlinde {

namespace {

// Numbers in records are written with a "." whatever the user's locale, so
// they are converted with the "C" locale's rules.
locale_t CLocale()
{
    // Created once and kept for the life of the program; if creation fails, ConvertNumber falls
    // back to strtod.
    static locale_t locale = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return locale;
}

std::size_t SkipSpace(std::string_view input, std::size_t at)
{
    while (at < input.size() && IsRecordSpace(input[at]))
        ++at;
    return at;
}

// A number starting at at: on success value and the offset after it.
bool ConvertNumber(std::string_view input, std::size_t& at, double& value)
{
    // strtod needs a terminated text and may read far (long digit runs,
    // "infinity", hexadecimal): copy just the run of characters a number can
    // consist of, so it never reads beyond the record.
    std::size_t start = at;
    std::size_t stop = start;
    while (stop < input.size()) {
        char c = input[stop];
        bool numeric = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' ||
                       c == '+' || c == '-';
        if (!numeric)
            break;
        ++stop;
    }
    if (stop == start)
        return false;
    std::string candidate(input.substr(start, stop - start));
    char* end = nullptr;
    double converted = CLocale() ? ::strtod_l(candidate.c_str(), &end, CLocale())
                                 : std::strtod(candidate.c_str(), &end);
    // Text such as "inf" or "1e999" converts to something not finite and counts as no number.
    if (end == candidate.c_str() || !std::isfinite(converted))
        return false;
    value = converted;
    // Advances by what the conversion used, not by the copied run: "12.5abc" gives 12.5 and moves
    // four characters.
    at = start + static_cast<std::size_t>(end - candidate.c_str());
    return true;
}

bool ConvertInteger(std::string_view input, std::size_t& at, int& value)
{
    std::size_t pos = at;
    bool negative = false;
    if (pos < input.size() && (input[pos] == '+' || input[pos] == '-')) {
        negative = input[pos] == '-';
        ++pos;
    }
    std::size_t digits = pos;
    long long magnitude = 0;
    while (pos < input.size() && input[pos] >= '0' && input[pos] <= '9') {
        // Growth stops once past INT_MAX + 1, long before long long could overflow, while the
        // digits are still consumed: 99999999999 becomes 2147483647 and the cursor passes its 11
        // digits. The extra one lets -2147483648 through exactly.
        if (magnitude <= static_cast<long long>(INT_MAX) + 1)
            magnitude = magnitude * 10 + (input[pos] - '0');
        ++pos;
    }
    // A lone sign is no number, and at stays where it was.
    if (pos == digits)
        return false;
    long long signedValue = negative ? -magnitude : magnitude;
    if (signedValue > INT_MAX)
        signedValue = INT_MAX;
    if (signedValue < INT_MIN)
        signedValue = INT_MIN;
    value = static_cast<int>(signedValue);
    at = pos;
    return true;
}

} // namespace

ScanResult ScanRecord(std::string_view input, std::string_view layout, std::initializer_list<ScanTarget> targets,
                      bool allowEmptyText)
{
    ScanResult result;
    const ScanTarget* next = targets.begin();
    std::size_t at = 0;
    std::size_t f = 0;
    // Running out of targets, or meeting one of another type, drops the value; the field is still
    // matched and counted.
    auto target = [&]() -> const ScanTarget* { return next != targets.end() ? next++ : nullptr; };

    while (f < layout.size()) {
        char element = layout[f];
        // Matches any amount of space, none included.
        if (element == ' ') {
            at = SkipSpace(input, at);
            ++f;
        } else if (element != '%') {
            if (at >= input.size() || input[at] != element)
                return result;
            ++at;
            ++f;
        } else if (layout.substr(f, 5) == "%[^']") {
            // Leading space is kept here, unlike in the other directives. The closing apostrophe
            // is left for the layout's next element to match.
            std::size_t stop = at;
            while (stop < input.size() && input[stop] != '\'')
                ++stop;
            if (stop == at && !allowEmptyText)
                return result;
            const ScanTarget* t = target();
            if (t && std::holds_alternative<std::string*>(*t))
                std::get<std::string*>(*t)->assign(input.substr(at, stop - at));
            at = stop;
            ++result.fields;
            f += 5;
        } else if (layout.substr(f, 3) == "%lf") {
            std::size_t pos = SkipSpace(input, at);
            double value = 0;
            if (!ConvertNumber(input, pos, value))
                return result;
            const ScanTarget* t = target();
            if (t && std::holds_alternative<double*>(*t))
                *std::get<double*>(*t) = value;
            at = pos;
            ++result.fields;
            f += 3;
        } else if (layout.substr(f, 2) == "%d") {
            std::size_t pos = SkipSpace(input, at);
            int value = 0;
            if (!ConvertInteger(input, pos, value))
                return result;
            const ScanTarget* t = target();
            if (t && std::holds_alternative<int*>(*t))
                *std::get<int*>(*t) = value;
            at = pos;
            ++result.fields;
            f += 2;
        } else if (layout.substr(f, 2) == "%s") {
            std::size_t start = SkipSpace(input, at);
            std::size_t stop = start;
            while (stop < input.size() && !IsRecordSpace(input[stop]))
                ++stop;
            if (stop == start)
                return result;
            const ScanTarget* t = target();
            if (t && std::holds_alternative<std::string*>(*t))
                std::get<std::string*>(*t)->assign(input.substr(start, stop - start));
            at = stop;
            ++result.fields;
            f += 2;
        } else {
            return result;  // a directive outside the subset: nothing more matches
        }
        // Reached after a match, so after a failure end points past the last element that matched.
        result.end = at;
    }
    // The layout is used up, though input may remain after end: layout "{ %d }" on input "{ 7 } x"
    // gives one field and end 5.
    result.complete = true;
    return result;
}

} // namespace vorlinde
