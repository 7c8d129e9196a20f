/*
 * Drives the command-line handler directly with fake argument lists and captures what it writes to
 * a string stream. An engaged status means the program printed something and must end with that
 * code. An empty status means the window should start and nothing is printed. The tests cover
 * help, version, the extra toolkit help, and arguments that only the toolkit understands.
 */
#include <sstream>
#include <string>
#include <vector>

#include <QtTest>

#include "app/unitCommandLine.h"
#include "support/unitVersion.h"

using namespace kestrix;

namespace {

// Runs the command line of the program as called with these arguments.
std::optional<int> Run(std::vector<const char*> arguments, std::string& output)
{
    // The handler expects the program path as argument zero, as the real entry point receives it,
    // so it is prepended here.
    arguments.insert(arguments.begin(), "/usr/bin/kestrix");
    std::ostringstream out;
    // The pointer data is valid while this vector lives, which covers the whole call.
    const std::optional<int> status =
        HandleCommandLine(static_cast<int>(arguments.size()), arguments.data(), out);
    output = out.str();
    return status;
}

}  // namespace

// Runs without any application object, as the program's first step does.
class TCommandLineTest : public QObject
{
    Q_OBJECT

private slots:
    void HelpAndVersionPrintAndEnd()
    {
        std::string output;
        // All three help spellings give the same usage header and list the version option.
        for (const char* option : {"--help", "-h", "--help-all"}) {
            QCOMPARE(Run({option}, output), std::optional<int>(0));
            QVERIFY2(output.starts_with("Usage: kestrix [options]\n"), option);
            QVERIFY(output.find("-v, --version") != std::string::npos);
        }
        for (const char* option : {"--version", "-v"}) {
            QCOMPARE(Run({option}, output), std::optional<int>(0));
            // The version text is built from FileVersion, so the test follows the real build
            // number instead of a fixed one.
            QCOMPARE(output, "kestrix " + std::string(FileVersion()) + "\n");
        }
        // Among the toolkit's own options, which only the application knows.
        QCOMPARE(Run({"-platform", "offscreen", "--version"}, output), std::optional<int>(0));
    }

    void HelpAllPrintsTheToolkitOptionsItPromises()
    {
        std::string help;
        QCOMPARE(Run({"--help"}, help), std::optional<int>(0));
        QVERIFY(help.find("--help-all") != std::string::npos);
        QVERIFY(help.find("Qt options:") == std::string::npos);

        std::string all;
        QCOMPARE(Run({"--help-all"}, all), std::optional<int>(0));
        // The full help is the short help followed by the toolkit section, so the short text must
        // be an exact prefix.
        QVERIFY(all.starts_with(help));
        for (const char* option : {"\nQt options:\n", "  -display <display> ", "  -platform <name",
                                   "  -style <style> ", "  -reverse "}) {
            QVERIFY2(all.find(option) != std::string::npos, option);
        }
    }

    void AnythingElseStartsTheWindow()
    {
        std::string output;
        for (const std::vector<const char*>& arguments :
             {std::vector<const char*>{}, {"-platform", "offscreen"}, {"--display=:1"}}) {
            // Toolkit options with or without a value, and no arguments at all, are left for the
            // application, so nothing is printed.
            QCOMPARE(Run(arguments, output), std::nullopt);
            QCOMPARE(output, std::string());
        }
    }
};

// No QApplication is built, matching the handler running before any application object exists.
QTEST_APPLESS_MAIN(TCommandLineTest)
#include "unitCommandLineTest.moc"
