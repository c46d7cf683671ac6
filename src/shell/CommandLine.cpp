#include "shell/CommandLine.h"

namespace vorlinde::shell {

CCommandLineInfo CCommandLineInfo::Parse(const QStringList& arguments)
{
    CCommandLineInfo info;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == "--print" || argument == "--print-to") {
            const bool to = argument == "--print-to";
            info.command = to ? Command::FilePrintTo : Command::FilePrint;
            const int needed = to ? 2 : 1;
            if (i + needed >= arguments.size()) {
                info.problem = to ? "--print-to needs a printer and a file" : "--print needs a file";
                return info;
            }
            if (to)
                info.printerName = arguments[++i].toStdString();
            info.fileName = arguments[++i].toStdString();
            continue;
        }
        if (argument.startsWith('-'))
            continue;
        // The first file named is the one opened.
        if (info.fileName.empty()) {
            info.fileName = argument.toStdString();
            if (info.command == Command::FileNew)
                info.command = Command::FileOpen;
        }
    }
    return info;
}

} // namespace vorlinde::shell
