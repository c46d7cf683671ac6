#pragma once

#include <cstddef>
#include <string>

namespace vorlinde {

// Opens target (a file or an address) with the desktop shell through the
// installed platform opener. The working folder is the target's folder
// (FolderOf), or the whole target when it has none or is an address with a
// scheme. parameters may be null. Nothing is opened for a null or empty
// target. Always answers 1: the shell's answer is not looked at.
int OpenWithShell(const char* target, const char* parameters = nullptr);

// The background page hit of the control bar's home-page button: one HTTP GET
// for address with the user agent "Quenmark Viewer", on a detached thread that
// is never waited for; its outcome is ignored and failures are silent. The
// address is copied. Answers 1 when the request was started, 0 when nothing is
// sent (null, empty or non-http address, no thread available).
int StartUsagePing(const char* address);
// The same for the address configured in the "UsagePingAddress" setting of the
// process-wide settings store; empty by default, and then nothing is sent.
int StartUsagePing();

// Looks up a value of the program's version information by query path. The
// program carries one version, compiled in; a query whose last component
// (after "\" or "/") is "ProductVersion" or "FileVersion" finds it, any other
// query does not. *length := 0 first (when given); when the value is found and
// its length is below size it is copied with its terminator, *length becomes
// its length without the terminator and the answer is 1; otherwise 0 and the
// buffer is untouched.
int ReadVersionString(const char* queryPath, char* buffer, std::size_t size, std::size_t* length);

// Path helpers. Stored paths may come from either platform, so both "\" and
// "/" count as folder separators.

// The scheme of an address ("http" of "http://x"), in lower case, or empty
// for a plain path. Read the way browsers read it: leading spaces and control
// characters, and tabs and line breaks anywhere, are passed over. One letter
// before ":" is a drive, not a scheme.
std::string UrlSchemeOf(const std::string& target);

// Pointer to the last "." of text, or null for a null or empty text and for a
// text without ".". The dot may lie in a folder name; callers compare the
// result as a whole against known extensions.
const char* FindExtension(const char* text);

// folder := path up to (not including) its last separator, or the whole path
// when it has none. Answers 0, leaving folder unchanged, for a null or empty path.
int FolderOf(std::string& folder, const char* path);

// Pointer to the part of path after its last separator, the whole path when
// it has none, null for null.
const char* FileNameOf(const char* path);

// Reads the decimal digits at *cursor into *value (0 when there are none) and
// moves *cursor past them. A number beyond the int range is read whole and
// stored as INT_MAX. Answers 0 for a null cursor, *cursor or value.
int ParseLeadingNumber(const char** cursor, int* value);

// Formats printf-style into 512 bytes (at most 511 characters; longer output
// is cut) and writes the line to the platform's debug output, which never
// reaches the user. The format must be a literal of the program: text from
// outside (file contents, paths, addresses) only ever goes in as a "%s"
// argument, never as the format itself.
void DebugPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace vorlinde
