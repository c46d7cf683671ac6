#pragma once

#include <string>
#include <string_view>

namespace vorlinde::shell {

// printf-style formatting of a resource text with exactly one argument whose
// type the caller knows. Resource texts are data: a text whose conversion
// does not match the argument (a "%s" given a double, two conversions, "%n")
// must not make printf read or write what is not there, so every conversion is
// checked first. A text with no usable conversion is returned as it is, "%%"
// becoming "%"; a conversion of the wrong type stays in the text unformatted.
std::string FormatPrintf(std::string_view format, int argument);
std::string FormatPrintf(std::string_view format, double argument);
std::string FormatPrintf(std::string_view format, std::string_view argument);

} // namespace vorlinde::shell
