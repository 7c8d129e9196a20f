#include "app/unitCommandLine.h"

#include <string>

#include <QCommandLineParser>
#include <QFileInfo>
#include <QStringList>

#include "support/unitVersion.h"

namespace kestrix {

namespace {

// The toolkit's own options, which it reads before the window starts. It prints them itself
// only through an application object, and there is none yet: a display may not even be there.
constexpr const char* kToolkitOptions =
    "\n"
    "Qt options:\n"
    "  -display <display>             The X server to show the window on.\n"
    "  -geometry <geometry>           As -qwindowgeometry.\n"
    "  -platform <name[:options]>     The platform plugin: xcb, wayland, offscreen, ...\n"
    "  -platformpluginpath <path>     A further folder to look for platform plugins in.\n"
    "  -platformtheme <name>          The platform theme.\n"
    "  -plugin <plugin>               A further plugin to load, such as an input device.\n"
    "  -qwindowgeometry <geometry>    The window's place on the screen, as +X+Y.\n"
    "  -qwindowicon <file>            The window's icon.\n"
    "  -qwindowtitle <title>          The window's title.\n"
    "  -reverse                       Lays the window out from right to left.\n"
    "  -style <style>                 The widget style, such as Fusion.\n"
    "  -stylesheet <file>             A style sheet for the widgets.\n"
    "  -widgetcount                   Prints how many widgets were left at exit.\n";

}  // namespace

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
    const bool helpAll = parser.isSet(QStringLiteral("help-all"));
    if (parser.isSet(help) || helpAll) {
        QString text = parser.helpText();
        // Without an application object the usage line has no name for the program; it
        // takes the name it was called by, as other programs do.
        if (!arguments.isEmpty()) {
            text.replace(QStringLiteral("<executable_name>"),
                         QFileInfo(arguments.constFirst()).fileName());
        }
        out << text.toStdString();
        if (helpAll) {
            out << kToolkitOptions;
        }
        return 0;
    }
    if (parser.isSet(version)) {
        out << "kestrix " << FileVersion() << '\n';
        return 0;
    }
    return std::nullopt;
}

}  // namespace kestrix
