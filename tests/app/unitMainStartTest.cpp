#include <QTemporaryDir>

#include <QtTest>

#include "app/unitMain.h"
#include "tests/app/loadedLibraries.h"
#include "tests/app/windowTestMain.h"

using namespace kestrix;

// What the window loads on its way to the first paint, in a process of its own: a library
// loaded by an earlier test would stay.
class TMainStartTest : public QObject
{
    Q_OBJECT

private slots:
    void DrawsWithoutImagePlugins()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        TMainWindowHooks hooks;
        hooks.ConfigFile = folder.filePath(QStringLiteral("config.dat")).toStdString();
        hooks.ShowMessage = [](const QString& message, const QString&) {
            QFAIL(qPrintable(message));
        };
        TfrmMain window(hooks);
        // Drawn whole without the event loop, as at the first paint.
        const QImage drawn = window.grab().toImage();
        QVERIFY(!drawn.isNull());

        QVERIFY(!LibraryLoaded("/imageformats/"));
        QVERIFY(!LibraryLoaded("libjpeg"));
    }
};

int main(int argc, char** argv)
{
    return RunWindowTest<TMainStartTest>(argc, argv);
}

#include "unitMainStartTest.moc"
