#include "app/unitCommandLine.h"

#include <string>

#include <QCommandLineParser>
#include <QFileInfo>
#include <QStringList>

#include "support/unitVersion.h"

namespace kestrix {

std::optional<int> HandleCommandLine(int argc, const char* const* argv, std::ostream& out)
{
    QStringList arguments;
    for (int index = 0; index < argc; ++index) {
        arguments << QString::fromLocal8Bit(argv[index]);
    }
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Generates random passwords and checks the strength of passwords."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    // The toolkit's options are unknown here; the ones of this program are still found.
    static_cast<void>(parser.parse(arguments));
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        QString text = parser.helpText();
        // Without an application object the usage line has no name for the program; it
        // takes the name it was called by, as other programs do.
        if (!arguments.isEmpty()) {
            text.replace(QStringLiteral("<executable_name>"),
                         QFileInfo(arguments.constFirst()).fileName());
        }
        out << text.toStdString();
        return 0;
    }
    if (parser.isSet(version)) {
        out << "kestrix " << FileVersion() << '\n';
        return 0;
    }
    return std::nullopt;
}

}  // namespace kestrix
