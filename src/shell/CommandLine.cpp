/*
 * Parses the argument list in one pass from left to right, each switch consuming the values that
 * follow it. HasPrintSwitch does its check on the raw argv instead, so it needs no Qt object, and
 * QuietQtMessages redirects Qt's messages for the whole process.
 */
#include "shell/CommandLine.h"

#include <cstring>

#include <QFile>
#include <QtGlobal>

#include "scene/ShellUtils.h"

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
            // The last value needs a valid index: with three arguments and --print-to at 1, 1 + 2
            // >= 3 means the file is missing. The command is already set, so IsPrinting() holds
            // beside the problem.
            if (i + needed >= arguments.size()) {
                info.problem = to ? "--print-to needs a printer and a file" : "--print needs a file";
                return info;
            }
            if (to)
                info.printerName = arguments[++i].toStdString();
            info.fileName = arguments[++i].toStdString();
            continue;
        }
        if (argument == "--slideshow") {
            info.slideShowPath = i + 1 < arguments.size() ? QFile::encodeName(arguments[++i]).toStdString() : std::string();
            continue;
        }
        if (argument.startsWith('-'))
            continue;
        // The first file named is the one opened.
        if (info.fileName.empty()) {
            // A plain name does not replace an earlier one, whereas a print switch overwrites it.
            info.fileName = argument.toStdString();
            if (info.command == Command::FileNew)
                info.command = Command::FileOpen;
        }
    }
    return info;
}

bool HasPrintSwitch(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--print") == 0 || std::strcmp(argv[i], "--print-to") == 0)
            return true;
    return false;
}

void QuietQtMessages()
{
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& message) {
        // The message goes in as an argument, so percent signs in it are not read as format codes.
        DebugPrint("%s\n", message.toLocal8Bit().constData());
    });
}

} // namespace vorlinde::shell
