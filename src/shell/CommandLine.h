#pragma once

#include <optional>
#include <string>

#include <QStringList>

namespace vorlinde::shell {

// The program's command line: a file to open, or one of the print switches
// "--print FILE" (the default printer) and "--print-to PRINTER FILE" (Qt's
// printer name, or a path ending in ".pdf" for a PDF file), or
// "--slideshow PATH" (browse the folder PATH names, or the folder of the
// picture it names). Other options (starting with "-") are left to whoever
// reads them.
struct CCommandLineInfo {
    enum class Command { FileNew, FileOpen, FilePrint, FilePrintTo };

    // arguments as QCoreApplication::arguments(), the program first.
    static CCommandLineInfo Parse(const QStringList& arguments);

    bool IsPrinting() const { return command == Command::FilePrint || command == Command::FilePrintTo; }

    Command command = Command::FileNew;
    std::string fileName;
    std::string printerName;
    // Set by "--slideshow PATH" (empty when PATH is missing), in the file system's encoding.
    std::optional<std::string> slideShowPath;
    // What is wrong with the line ("--print needs a file"); empty when it is usable.
    std::string problem;
};

// Whether the raw command line (before Qt reads it) has a print switch.
bool HasPrintSwitch(int argc, char** argv);
// From now on Qt's own warnings go to the debug output, not to standard
// error: an unattended print reports there in one line.
void QuietQtMessages();

} // namespace vorlinde::shell
