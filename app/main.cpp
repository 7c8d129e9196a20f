#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include <QLocale>

#include "app/unitCommandLine.h"
#include "app/unitDesktopPointer.h"
#include "app/unitDisplayCheck.h"
#include "app/unitExitSignals.h"
#include "app/unitFonts.h"
#include "app/unitMain.h"
#include "app/unitPointerTracker.h"
#include "app/unitSessionBus.h"
#include "app/unitTranslations.h"
#include "engine/unitEntropy.h"
#include "support/unitCoreDumps.h"
#include "support/unitCounter.h"
#include "support/unitRandom.h"
#include "support/unitSignals.h"
#include "support/unitVersion.h"

int main(int argc, char* argv[])
{
    using namespace kestrix;

    // Before any password exists: a core file or another process would find them all.
    DisableCoreDumpsAndAttaching();
    // A write to a display connection the server has closed fails instead of ending the
    // program by SIGPIPE: the lost display then takes its way out with the settings written.
    TurnBrokenPipesIntoErrors();

    if (const std::optional<int> status = HandleCommandLine(argc, argv, std::cout)) {
        return *status;
    }
    // A start that cannot reach its display ends with a message, not the toolkit's abort; a
    // display lost after this check meets the same end through the fatal-message handler.
    EndFatalMessagesWithStatus();
    const bool onX = ToolkitWillUseX(argc, argv);
    if (onX) {
        if (const std::string failure = CheckXDisplay(); !failure.empty()) {
            std::cerr << "kestrix: " << failure << '\n';
            return 1;
        }
    }
    // The toolkit's waits on the session bus have no bound or a long one: the global menu is
    // not asked for (the window's own menu bar needs no bus), and a bus that does not answer
    // is not used at all.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
    TurnOffASilentSessionBus();

    // Start-up order: version texts, the entropy collector, the composer's state, then the
    // application and its window; the reverse on the way out.
    ReadApplicationVersion();
    TDesktopPointerSource pointer;
    TMonotonicCounter counter;
    int status = 0;
    try {
        // The toolkit calls exit() when the display goes while it starts, with the collector
        // running; the window's guard takes over once there is a window.
        const TUnplannedExitGuard startGuard({});
        TEntropyCollector collector(pointer, counter);
        SeedGeneralRandom(static_cast<std::uint32_t>(ReadHighResolutionCounter()));

        // Until the window is up, the toolkit's own set-up may fault on a display server killed
        // under it; from the loop on, it notices a lost connection itself.
        std::optional<TDisplaySetUpGuard> setUpGuard(std::in_place, onX);
        TApplication application(argc, argv);
        TDesktopPointerSource::KeepConnectionLossQuiet();
        QApplication::setApplicationName(QStringLiteral("Kestrix"));
        // The compositor and the task bar find the window's desktop entry, and its icon, by this.
        QApplication::setDesktopFileName(QStringLiteral("org.kestrix.kestrix"));
        InstallTranslations(application, QLocale::system());
        LoadWindowFonts();
        TPointerTracker tracker(pointer);
        application.installEventFilter(&tracker);

        TfrmMain frmMain;
        std::unique_ptr<TExitSignals> exitSignals;
        try {
            exitSignals = std::make_unique<TExitSignals>([&frmMain] { frmMain.mnExitClick(); });
        } catch (const std::exception&) {
            // The program still works; a termination signal then ends it the default way.
        }
        // Losing the display ends the program from inside the toolkit, past the window's own
        // clean-up: the settings are written on that way out too.
        const TUnplannedExitGuard exitGuard([&frmMain] { frmMain.SaveSettings(); });
        frmMain.show();
        setUpGuard.reset();
        status = application.exec();
    } catch (const std::exception& failure) {
        std::cerr << "kestrix: " << failure.what() << '\n';
        status = 1;
    }
    ClearApplicationVersion();
    return status;
}
