#include <exception>

#include <QFileDialog>

#include "app/unitDesktopPointer.h"
#include "app/unitExitSignals.h"
#include "app/unitFonts.h"
#include "app/unitMain.h"
#include "app/unitPointerTracker.h"
#include "engine/unitEntropy.h"
#include "support/unitCounter.h"
#include "support/unitRandom.h"
#include "support/unitVersion.h"

namespace {

QString AskSaveFileName(QWidget* parent)
{
    QFileDialog dialog(parent, QStringLiteral("Save Passwords"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters(
        {QStringLiteral("Text Files (*.txt)"), QStringLiteral("All Files (*.*)")});
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    dialog.setSizeGripEnabled(true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().constFirst();
}

}  // namespace

int main(int argc, char* argv[])
{
    using namespace kestrix;

    // Start-up order: version texts, the entropy collector, the composer's state, then the
    // application and its window; the reverse on the way out.
    ReadApplicationVersion();
    TDesktopPointerSource pointer;
    TMonotonicCounter counter;
    int status = 0;
    {
        TEntropyCollector collector(pointer, counter);
        SeedGeneralRandom(static_cast<std::uint32_t>(ReadHighResolutionCounter()));

        TApplication application(argc, argv);
        QApplication::setApplicationName(QStringLiteral("Kestrix"));
        LoadWindowFonts();
        TPointerTracker tracker(pointer);
        application.installEventFilter(&tracker);

        TMainWindowHooks hooks;
        hooks.AskSaveFileName = AskSaveFileName;
        TfrmMain frmMain(hooks);
        TExitSignals exitSignals([&frmMain] { frmMain.mnExitClick(); });
        frmMain.show();
        status = application.exec();
    }
    ClearApplicationVersion();
    return status;
}
