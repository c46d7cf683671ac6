#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace vorlinde {

// Where one converted field goes.
using ScanTarget = std::variant<std::string*, double*, int*>;

struct ScanResult {
    int fields = 0;        // fields converted, from the left
    std::size_t end = 0;   // input offset after the last layout element that matched
    bool complete = false; // every element of the layout matched
};

// Reads a world record the way the C library's sscanf reads it with the
// record layouts, for exactly this subset of the format language:
//   blank    skips any run of white space, including none
//   %[^']    one or more characters other than a single quote (text)
//   %lf      a number as strtod reads it in the "C" locale (after white space)
//   %d       a decimal integer, optional sign (after white space)
//   %s       one or more characters other than white space (after white space)
//   other    must match the next input character exactly
// Conversion stops at the first element that does not match; the targets of
// the fields after it are left as they were, so callers preset them. Numbers
// that are not finite do not match. Integers beyond the int range saturate.
//
// allowEmptyText lets %[^'] match zero characters (the tour text form); the
// record syntax of pages does not allow it, and '' there ends the reading.
ScanResult ScanRecord(std::string_view input, std::string_view layout, std::initializer_list<ScanTarget> targets,
                      bool allowEmptyText = false);

// The C locale's white space: space, tab, line feed, vertical tab, form feed,
// carriage return.
constexpr bool IsRecordSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace vorlinde
