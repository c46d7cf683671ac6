/*
 * Formats a text holding printf conversions with one typed argument. Format walks the text,
 * ParseConversion measures each conversion, Matches compares its letter with the argument's type,
 * and only an accepted one reaches snprintf through PrintOne. Anything else is copied as plain
 * text.
 */
#include "shell/PrintfFormat.h"

#include <cstdio>
#include <string>

namespace vorlinde::shell {

namespace {

enum class ArgumentType { Int, Double, String };

// Widths and precisions beyond two digits are refused: nothing the viewer
// shows needs them, and "%999999999d" would ask for a huge buffer.
constexpr size_t kMaxNumberDigits = 2;

struct Conversion {
    size_t length = 0;   // characters from '%' through the conversion letter
    char letter = 0;
    bool valid = false;  // well formed and of a kind we can print safely
};

// Expects start at a '%' that is not part of "%%", which Format handles first. For "%05.1f" the 0
// is taken as a flag, 5 as the width and 1 as the precision, giving length 6 and letter 'f'.
Conversion ParseConversion(std::string_view format, size_t start)
{
    Conversion result;
    size_t i = start + 1;
    while (i < format.size() && std::string_view("-+ #0").find(format[i]) != std::string_view::npos)
        ++i;
    size_t digits = 0;
    while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
        ++i;
        ++digits;
    }
    // Width and precision are limited separately: "%99d" passes, "%100d" does not.
    bool tooLong = digits > kMaxNumberDigits;
    if (i < format.size() && format[i] == '.') {
        ++i;
        digits = 0;
        while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
            ++i;
            ++digits;
        }
        tooLong = tooLong || digits > kMaxNumberDigits;
    }
    // "l" is harmless before the floating conversions ("%lf" is "%f").
    bool longModifier = false;
    if (i < format.size() && format[i] == 'l') {
        longModifier = true;
        ++i;
    }
    if (i >= format.size()) {
        // The text ended inside the conversion, as in "50%"; the rest is reported as invalid so
        // that Format copies it unchanged.
        result.length = format.size() - start;
        return result;
    }
    result.letter = format[i];
    result.length = i + 1 - start;
    const bool floating = std::string_view("fFeEgGaA").find(result.letter) != std::string_view::npos;
    // The letter itself is not judged here, so "%n" and "%*" pass this test and are stopped by
    // Matches. "%ld" fails, since the argument is an int.
    result.valid = !tooLong && (!longModifier || floating);
    return result;
}

bool Matches(char letter, ArgumentType type)
{
    switch (type) {
    case ArgumentType::Int:
        return std::string_view("diuxXo").find(letter) != std::string_view::npos;
    case ArgumentType::Double:
        return std::string_view("fFeEgGaA").find(letter) != std::string_view::npos;
    case ArgumentType::String:
        return letter == 's';
    }
    return false;
}

template <class T>
std::string PrintOne(const std::string& spec, T value)
{
    // The first call only measures. For "%d" and 42 it returns 2, the buffer gets 3 characters to
    // hold the terminator, and the resize drops it again.
    const int needed = std::snprintf(nullptr, 0, spec.c_str(), value);
    // Covers a failed conversion, which is negative, as well as an empty result.
    if (needed <= 0)
        return {};
    std::string text(size_t(needed) + 1, '\0');
    std::snprintf(text.data(), text.size(), spec.c_str(), value);
    text.resize(size_t(needed));
    return text;
}

template <class Print>
std::string Format(std::string_view format, ArgumentType type, Print print)
{
    std::string out;
    out.reserve(format.size() + 16);
    bool used = false;
    size_t i = 0;
    while (i < format.size()) {
        const char c = format[i];
        if (c != '%') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            out += '%';
            i += 2;
            continue;
        }
        const Conversion conversion = ParseConversion(format, i);
        const std::string_view text = format.substr(i, conversion.length);
        // Only the first fitting conversion gets the argument: "%d of %d" with 3 becomes "3 of
        // %d". A second one would make snprintf read an argument that was not passed.
        if (!used && conversion.valid && Matches(conversion.letter, type)) {
            out += print(std::string(text));
            used = true;
        } else {
            out += text;
        }
        // The length is at least 1 even for a lone '%' at the end, so the loop always advances.
        i += conversion.length;
    }
    return out;
}

} // namespace

std::string FormatPrintf(std::string_view format, int argument)
{
    return Format(format, ArgumentType::Int, [argument](const std::string& spec) { return PrintOne(spec, argument); });
}

std::string FormatPrintf(std::string_view format, double argument)
{
    return Format(format, ArgumentType::Double,
                  [argument](const std::string& spec) { return PrintOne(spec, argument); });
}

std::string FormatPrintf(std::string_view format, std::string_view argument)
{
    // A string_view need not end in a null character, but "%s" needs one; the copy supplies it and
    // lives until Format returns. Output stops at a null inside the argument.
    const std::string value(argument);
    return Format(format, ArgumentType::String,
                  [&value](const std::string& spec) { return PrintOne(spec, value.c_str()); });
}

} // namespace vorlinde::shell
