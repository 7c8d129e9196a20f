/*
 * Drives the main window end to end through the hooks it takes. The hooks stand in for message
 * boxes, the save and breach-list choosers, the About box and the copied-password lifetime, so no
 * person is needed. Messages collect as "text [buttons]", the choosers answer from SaveFileName
 * and BreachListChoice, and opened web pages collect in Opened. init gives each test a fresh
 * folder for config.dat and routes the web-page opener here, and cleanup undoes both. Most tests
 * build the window with MakeWindow, act through actions, keys or the mouse, and run RunIdle before
 * reading enabled states.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QWindow>

#include <QtTest>

#include "app/orvaneImages.h"
#include "app/unitDesktopPointer.h"
#include "app/unitEditorMenu.h"
#include "app/unitExitSignals.h"
#include "app/unitImageLists.h"
#include "app/unitIssueView.h"
#include "app/unitMain.h"
#include "app/unitPasswordView.h"
#include "app/unitPointerTracker.h"
#include "app/unitSkin.h"
#include "app/unitSpinField.h"
#include "app/unitTitleBar.h"
#include "app/unitWebSite.h"
#include "engine/unitEntropy.h"
#include "engine/unitPasswordAnalyser.h"
#include "engine/unitWordIndex.h"
#include "support/unitCounter.h"
#include "support/unitPointerSource.h"
#include "tests/app/virtualDisplay.h"
#include "tests/app/windowProperties.h"
#include "tests/app/windowTestMain.h"
#include "tests/engine/breachCorpusFixture.h"

using namespace kestrix;

namespace {

// The default allowed chars as the settings file stores them. '%' is written %25 and the line
// break %0D%0A, the escaping that SavedSettingsAreAppliedAndWrittenBack shows read back from
// "ab%25c%0D%0Ad%E9".
const QByteArray kDefaultCharsStored =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+/ "
    "`-=~!@#$%25^&*()_{}[];:,.<>?\"|\\'%0D%0A";

// A file that cannot be opened gives an empty array. A missing file therefore equals only empty
// expected content.
QByteArray ReadFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll();
}

// Truncate keeps an older, longer file from leaving a tail. A failed check returns from this
// helper only, and the calling test goes on, marked failed.
void WriteFile(const QString& fileName, const QByteArray& bytes)
{
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Runs the event loop until it would wait, so the idle-time action updates run as they do
// in the program.
void RunIdle()
{
    QEventLoop loop;
    // A zero timer queues the quit behind whatever is already pending, so exec handles those
    // events before it returns.
    QTimer::singleShot(0, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace

class TMainWindowTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> Folder;
    QStringList Messages;
    QString SaveFileName;
    QString BreachListChoice;  // what the breach-list chooser answers
    // Every URL handed to the web-page opener, in order.
    std::vector<QUrl> Opened;
    // Given to each new window through its hooks. A test lowers it before MakeWindow to watch the
    // clipboard being cleared.
    std::chrono::milliseconds CopiedPasswordLifetime{30000};

    QString ConfigFile() const { return Folder->filePath(QStringLiteral("config.dat")); }

    std::unique_ptr<TfrmMain> MakeWindow()
    {
        TMainWindowHooks hooks;
        hooks.ConfigFile = ConfigFile().toStdString();
        // Each message is stored with its button captions in brackets, for example "Please specify
        // the allowed chars. [OK]".
        hooks.ShowMessage = [this](const QString& message, const QString& buttons) {
            Messages << message + QStringLiteral(" [") + buttons + QStringLiteral("]");
        };
        // An empty SaveFileName stands for a cancelled chooser, and the window then does nothing.
        hooks.AskSaveFileName = [this](QWidget*) { return SaveFileName; };
        hooks.AskBreachListPath = [this](QWidget*) { return BreachListChoice; };
        hooks.ShowAbout = [this] { Messages << QStringLiteral("About"); };
        hooks.CopiedPasswordLifetime = CopiedPasswordLifetime;
        auto window = std::make_unique<TfrmMain>(hooks);
        window->show();
        // Focus moves need an active window.
        window->activateWindow();
        // Only a warning: the tests that need focus check it themselves, and they fail by name.
        if (!QTest::qWaitForWindowActive(window.get())) {
            qWarning("window not active");
        }
        return window;
    }

    // Puts records into the password list the way the generation worker's delivery does.
    struct TDialogCase
    {
        // Names the case in the failure messages of the dialog tests.
        const char* Name;
        std::function<void()> Open;  // returns once the modal dialog has closed
    };

    // Each dialog the window opens, opened as the user does; the save dialog only withSave
    // (it needs a row to save).
    static std::vector<TDialogCase> DialogCases(TfrmMain& window, bool withSave)
    {
        // About opens through its menu handler. "message" empties the allowed chars and generates,
        // which brings up the refusal message box.
        std::vector<TDialogCase> cases = {
            {"About", [&window] { window.mnAboutClick(); }},
            {"message",
             [&window] {
                 window.memoAllowedChars->clear();
                 window.actGenerateExecute();
             }},
        };
        if (withSave) {
            // Saving needs a selected row, so callers pass withSave only after AddRows.
            cases.push_back({"save", [&window] { window.actSavePasswordsExecute(); }});
        }
        return cases;
    }

    // Starts a batch, then adds each password with bits 10, 20, 30 and so on. The quality is
    // bits*100/52 in integer division, so 10 bits gives 19 and 20 bits gives 38.
    static void AddRows(TfrmMain& window, const std::vector<std::string>& passwords)
    {
        window.GenerationStarted();
        std::int32_t bits = 10;
        for (const std::string& password : passwords) {
            window.AddPassword(password, bits, bits * 100 / 52);
            bits += 10;
        }
    }

private slots:
    void init()
    {
        // A fresh folder per test, so no test reads another's config.dat.
        Folder = std::make_unique<QTemporaryDir>();
        QVERIFY(Folder->isValid());
        Messages.clear();
        SaveFileName.clear();
        Opened.clear();
        // Reset because one test shortens it, and fields last across the test functions of one
        // object.
        CopiedPasswordLifetime = std::chrono::milliseconds(30000);
        // No browser is started; each URL is only recorded, for WebPagesOpenFromMenusAndF1.
        SetWebPageOpener([this](const QUrl& location) { Opened.push_back(location); });
    }

    void cleanup()
    {
        // Clears the opener, whose lambda captures this test object.
        SetWebPageOpener({});
        Folder.reset();
    }

    void FirstStartShowsDefaultsAndWritesSettings()
    {
        {
            // The inner scope destroys the window before the file is read, because the settings
            // are written as the window goes.
            auto window = MakeWindow();
            QCOMPARE(window->windowTitle(), QStringLiteral("Kestrix"));
            QCOMPARE(window->PageControl->currentWidget(), window->tsGeneratePasswords);
            QCOMPARE(window->sePasswordLength->value(), 8);
            QCOMPARE(window->sePasswordsCount->value(), 10);
            // 97 characters: 95 printable ones, plus the CR LF pair that the one line break counts
            // as.
            QCOMPARE(window->AllowedCharsText().size(), 97);
            QVERIFY(window->AllowedCharsText().endsWith(QStringLiteral("|\\'\r\n")));
            QVERIFY(!window->cbReadable->isChecked());
            QCOMPARE(window->StatusPanels[0]->text(),
                     QStringLiteral("Move the mouse pointer chaotically to increase entropy"));
            // The second panel fills in later with 32 hex digits, so QTRY waits for it.
            QTRY_COMPARE(window->StatusPanels[1]->text().size(), 32);
            QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]{32}$"))
                        .match(window->StatusPanels[1]->text())
                        .hasMatch());
            QVERIFY(window->StatusPanels[2]->text().isEmpty());
            // Side by side across the whole width, none over another.
            QCOMPARE(window->statusBar()->geometry(), QRect(0, window->height() - 19, 625, 19));
            const QRect panels[] = {{0, 2, 330, 17}, {330, 2, 245, 17}, {575, 2, 50, 17}};
            for (int panel = 0; panel < 3; ++panel) {
                QCOMPARE(window->StatusPanels[panel]->geometry(), panels[panel]);
                QVERIFY(window->StatusPanels[panel]->isVisible());
            }
        }
        // Keys are written in this order, with CRLF endings and booleans as TRUE or FALSE.
        QCOMPARE(ReadFile(ConfigFile()), "Length=8\r\nNumber=10\r\nChars=" + kDefaultCharsStored +
                                             "\r\nReadable=FALSE\r\n");
    }

    void SavedSettingsAreAppliedAndWrittenBack()
    {
        // The file has a comment line, a lower-case key and an out-of-range length. The file
        // written back keeps the comment, spells the key Length and stores the clamped value.
        WriteFile(
            ConfigFile(),
            "; kept\r\nlength=500\r\nNumber=7\r\nChars=ab%25c%0D%0Ad%E9\r\nReadable=TRUE\r\n");
        {
            auto window = MakeWindow();
            // 500 is brought down to the field's maximum of 100.
            QCOMPARE(window->sePasswordLength->value(), 100);
            QCOMPARE(window->sePasswordsCount->value(), 7);
            // %25 is read as '%', %0D%0A as one line break in the memo, and %E9 as é.
            QCOMPARE(window->memoAllowedChars->toPlainText(), QStringLiteral("ab%c\nd\u00e9"));
            QVERIFY(window->cbReadable->isChecked());
            // Changed so the file written must differ from the one read, with Number now 12.
            window->sePasswordsCount->setValue(12);
        }
        QCOMPARE(
            ReadFile(ConfigFile()),
            "; kept\r\nLength=100\r\nNumber=12\r\nChars=ab%25c%0D%0Ad%E9\r\nReadable=TRUE\r\n");
    }

    void SettingsLiveBesideABuildOrPortableCopyOnly()
    {
        // The per-user file, which every refused folder falls back to.
        const std::filesystem::path userFile =
            std::filesystem::path(
                QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation).toStdString()) /
            "config.dat";
        const auto beside = [](const QString& folder) {
            return std::filesystem::path(folder.toStdString()) / "config.dat";
        };
        // An installed program's folder, writable or not, never gets the settings.
        const QString bin = Folder->filePath(QStringLiteral("bin"));
        QVERIFY(QDir().mkpath(bin));
        // A plain existing folder, a missing one and an empty path all get the per-user file.
        QCOMPARE(ConfigFilePath(bin), userFile);
        QCOMPARE(ConfigFilePath(Folder->filePath(QStringLiteral("missing"))), userFile);
        QCOMPARE(ConfigFilePath(QString()), userFile);

        const QString build = Folder->filePath(QStringLiteral("build"));
        QVERIFY(QDir().mkpath(build));
        // An empty marker file named kBuildFolderMarker is enough to keep the settings beside the
        // program.
        WriteFile(build + QStringLiteral("/") + QString::fromLatin1(kBuildFolderMarker), "");
        QCOMPARE(ConfigFilePath(build), beside(build));

        // A portable copy: whatever already stands there under that name, a dangling link too.
        const QString portable = Folder->filePath(QStringLiteral("portable"));
        QVERIFY(QDir().mkpath(portable));
        WriteFile(portable + QStringLiteral("/config.dat"), "Length=12\r\n");
        QCOMPARE(ConfigFilePath(portable), beside(portable));
        // A link whose target is missing still stands under the name, so bin now keeps its
        // settings beside it.
        QVERIFY(QFile::link(Folder->filePath(QStringLiteral("gone")),
                            bin + QStringLiteral("/config.dat")));
        QCOMPARE(ConfigFilePath(bin), beside(bin));

        // Another user's entry makes none, even a link to this user's own settings.
        if (::geteuid() == 0) {
            const QString shared = Folder->filePath(QStringLiteral("shared"));
            QVERIFY(QDir().mkpath(shared));
            const QByteArray planted = QFile::encodeName(shared + QStringLiteral("/config.dat"));
            QVERIFY(QFile::link(portable + QStringLiteral("/config.dat"),
                                QString::fromLocal8Bit(planted)));
            // lchown changes the owner of the link itself, not its target. The entry then belongs
            // to someone else, and ConfigFilePath passes it over.
            QCOMPARE(::lchown(planted.constData(), 65534, 65534), 0);
            QCOMPARE(ConfigFilePath(shared), userFile);
        }
    }

    void SpecialSettingsFilesKeepTheBuiltInSettingsAndStayAsTheyWere()
    {
        // A FIFO stands for any special file; a start that opened it would hang here.
        const QByteArray fifo = QFile::encodeName(Folder->filePath(QStringLiteral("fifo")));
        // The FIFO is opened by no one here, so any open or write that waits for a reader would
        // block the test.
        QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
        // Runs once with a FIFO in place of config.dat, and once with config.dat as a link to a
        // FIFO.
        for (const bool linked : {false, true}) {
            QFile::remove(ConfigFile());
            if (linked) {
                QVERIFY(QFile::link(QString::fromLocal8Bit(fifo), ConfigFile()));
            } else {
                QCOMPARE(::mkfifo(QFile::encodeName(ConfigFile()).constData(), 0600), 0);
            }
            {
                auto window = MakeWindow();
                QCOMPARE(window->sePasswordLength->value(), 8);
                QCOMPARE(window->AllowedCharsText().size(), 97);
                // A changed value makes the window write its settings as it goes. The checks after
                // show that the entry is still a FIFO, or still a link, afterwards.
                window->sePasswordLength->setValue(20);
            }
            QCOMPARE(QFileInfo(ConfigFile()).isSymLink(), linked);
            struct stat status
            {
            };
            QCOMPARE(::stat(QFile::encodeName(ConfigFile()).constData(), &status), 0);
            QVERIFY(S_ISFIFO(status.st_mode));
        }
        // Only the FIFO and config.dat remain: no temporary or backup file was left beside them.
        QCOMPARE(QDir(Folder->path())
                     .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)
                     .size(),
                 2);
    }

    void OverlongAllowedCharsAreIgnored()
    {
        // kMaxCharsLength + 1 characters, one over the bound. The value is dropped, while
        // Length=12 from the same file still applies.
        WriteFile(ConfigFile(),
                  "Length=12\r\nChars=" + QByteArray(kMaxCharsLength + 1, 'a') + "\r\n");
        auto window = MakeWindow();
        QCOMPARE(window->sePasswordLength->value(), 12);
        QCOMPARE(window->AllowedCharsText().size(), 97);
    }

    void OverlongAllowedCharsAreRefusedWhereTyped()
    {
        const auto bound = static_cast<qsizetype>(kMaxCharsLength);
        auto window = MakeWindow();
        const QString before = window->AllowedCharsText();
        window->memoAllowedChars->moveCursor(QTextCursor::End);
        // The bound's worth of characters on top of the 97 defaults goes over the limit, so the
        // text must return to what it was.
        window->memoAllowedChars->insertPlainText(QString(bound, QLatin1Char('a')));
        // QTRY because the refusal takes effect only after the edit has been handled.
        QTRY_COMPARE(window->AllowedCharsText(), before);
        QCOMPARE(Messages, QStringList{QStringLiteral("The allowed chars can be at most 65536 "
                                                      "characters long, line breaks counting "
                                                      "two. [OK]")});
        // Up to the bound it stays, and the next start shows it.
        const qsizetype room = bound - before.size();
        window->memoAllowedChars->insertPlainText(QString(room, QLatin1Char('b')));
        // Lets the edit be handled, so no second message can be missed.
        QCoreApplication::processEvents();
        QCOMPARE(window->AllowedCharsText().size(), bound);
        // Rebuilt after destruction, the accepted text must come back whole through the settings
        // file.
        window.reset();
        window = MakeWindow();
        QCOMPARE(window->AllowedCharsText().size(), bound);
        // Still the one message from the overlong edit.
        QCOMPARE(Messages.size(), 1);
    }

    void SpinFieldsBringTypedValuesIntoRange()
    {
        auto window = MakeWindow();
        // The range is applied when focus leaves the field. Too high goes to the maximum, and
        // empty or unreadable text goes to the minimum: 3 for the length, 1 for the count.
        const struct
        {
            TSpinField* field;
            const char* typed;
            int expected;
        } cases[] = {
            {window->sePasswordLength, "500", 100}, {window->sePasswordLength, "", 3},
            {window->sePasswordLength, "x1", 3},    {window->sePasswordsCount, "", 1},
            {window->sePasswordsCount, "0", 1},     {window->sePasswordsCount, "999", 999},
        };
        for (const auto& c : cases) {
            c.field->setFocus();
            // selectAll makes the typed text replace the current value.
            c.field->Editor()->selectAll();
            QTest::keyClicks(c.field->Editor(), QString::fromLatin1(c.typed));
            // An empty case types nothing, so Delete clears the selected text instead.
            if (QString::fromLatin1(c.typed).isEmpty()) {
                QTest::keyClick(c.field->Editor(), Qt::Key_Delete);
            }
            // Moving focus away here is what brings the value into range before the checks.
            window->cbReadable->setFocus();
            QCOMPARE(c.field->value(), c.expected);
            QCOMPARE(c.field->text(), QString::number(c.expected));
        }
    }

    void BlankAllowedCharsAreRefused()
    {
        auto window = MakeWindow();
        // Only spaces, tabs and line breaks: no usable character.
        window->memoAllowedChars->setPlainText(QStringLiteral("  \n\t \n"));
        // Focus is put elsewhere, to see the refusal move it back to the memo.
        window->editPassword->setFocus();
        window->actGenerateExecute();
        QCOMPARE(Messages, QStringList{QStringLiteral("Please specify the allowed chars. [OK]")});
        QCOMPARE(QApplication::focusWidget(), window->memoAllowedChars);
        QVERIFY(!window->IsGenerating());
    }

    void AllowedCharsWithoutASingleByteFormAreLeftOut()
    {
        {
            auto window = MakeWindow();
            // Once the letters without a single-byte form are left out, only whitespace remains,
            // so the refusal for blank text comes.
            window->memoAllowedChars->setPlainText(QStringLiteral("\u03b1\u03b2\n \u0434\n"));
            window->actGenerateExecute();
            QCOMPARE(Messages,
                     QStringList{QStringLiteral("Please specify the allowed chars. [OK]")});
            QVERIFY(!window->IsGenerating());

            // The euro sign has a form; the Greek and Cyrillic letters have none.
            window->memoAllowedChars->setPlainText(QStringLiteral("\u03b101\u20ac\n\u0434"));
            window->sePasswordsCount->setValue(20);
            window->actGenerateExecute();
            QTRY_COMPARE(window->vtPasswords->RowCount(), 20);
            for (const TNamedObject* record : window->vtPasswords->RowRecords()) {
                const std::string& password = static_cast<const TPassword*>(record)->Password;
                // Eight bytes, the default length.
                QCOMPARE(password.size(), 8u);
                QVERIFY2(password.find_first_not_of("01\x80") == std::string::npos,
                         password.c_str());
            }
            // No second message: the remaining characters are enough.
            QCOMPARE(Messages.size(), 1);

            // The include menu works on the same characters and keeps no stand-in.
            window->pmInclude->actions().constFirst()->trigger();
            QVERIFY(!window->AllowedCharsText().contains(QLatin1Char('?')));
            QVERIFY(window->AllowedCharsText().contains(QStringLiteral("01\u20ac")));
            // Set last in the scope, so this is the text the window writes as it goes.
            window->memoAllowedChars->setPlainText(QStringLiteral("a\u03b1?\u20ac"));
        }
        // Nor do the settings: the real "?" stays, the letter without a form goes.
        auto window = MakeWindow();
        // α is dropped when the settings are read back, and the literal '?' stays.
        QCOMPARE(window->memoAllowedChars->toPlainText(), QStringLiteral("a?\u20ac"));
    }

    void CharMenusEditTheMemo()
    {
        auto window = MakeWindow();
        // Triggers the item whose caption matches exactly. A missing caption fails the test,
        // though only the lambda returns.
        const auto click = [](QMenu* menu, const QString& caption) {
            for (QAction* action : menu->actions()) {
                if (action->text() == caption) {
                    action->trigger();
                    return;
                }
            }
            QFAIL(qPrintable(QStringLiteral("no item ") + caption));
        };
        // Numbers moves the digits to the front, and the trailing line break is gone.
        click(window->pmInclude, QStringLiteral("Numbers"));
        QCOMPARE(window->AllowedCharsText(),
                 QStringLiteral("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                "+/ `-=~!@#$%^&*()_{}[];:,.<>?\"|\\'"));
        // Exclude Special keeps letters, digits and the space.
        click(window->pmExclude, QStringLiteral("Special"));
        QCOMPARE(window->AllowedCharsText(),
                 QStringLiteral("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ "));
        // A preset replaces the text outright.
        click(window->pmPresets, QStringLiteral("Uppercase + Numbers"));
        QCOMPARE(window->AllowedCharsText(),
                 QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"));
    }

    // Labels in a face that is really bold, within a few pixels of the form's widths.
    void LabelsAreBoldAndKeepTheirWidths()
    {
        auto window = MakeWindow();
        const struct
        {
            QLabel* label;
            int width;
        } cases[] = {{window->lPasswordLength, 50}, {window->lPasswordsCount, 54},
                     {window->lAllowedChars, 132},  {window->lEnterPassword, 306},
                     {window->lWeakPassword, 103},  {window->lStrongPassword, 111}};
        for (const auto& c : cases) {
            // QFontInfo reports the face actually matched, so a substituted family or synthesised
            // bold shows up here.
            const QFontInfo face(c.label->font());
            QVERIFY(face.bold());
            QCOMPARE(face.pixelSize(), 13);
            // fonts-dejavu-extra: a dependency of the package and of the set-up script.
            QCOMPARE(face.family(), QStringLiteral("DejaVu Sans Condensed"));
            const int text = c.label->fontMetrics().horizontalAdvance(c.label->text());
            // The text's width is within 6 pixels either way of the form's width. The label may be
            // up to 6 pixels wider, but never narrower.
            QVERIFY2(text >= c.width - 6 && text <= c.width + 6, qPrintable(c.label->text()));
            QVERIFY2(c.label->width() >= c.width && c.label->width() <= c.width + 6,
                     qPrintable(c.label->text()));
        }
    }

    // The frame of a spin field takes its whole height, as the entry field beside it does.
    void SpinFieldsDrawTheirFrameOnTheirWholeHeight()
    {
        auto window = MakeWindow();
        for (TSpinField* field : {window->sePasswordLength, window->sePasswordsCount}) {
            QCOMPARE(field->height(), 24);
            const QImage page = window->tsGeneratePasswords->grab().toImage();
            // Background is sampled 3 pixels left of the field at mid-height, where nothing of the
            // field is drawn.
            const QRgb background = page.pixel(field->x() - 3, field->y() + 12);
            const int x = field->x() + 40;
            // The frame's lines lie at the field's first and last rows (y and y+23). The rows just
            // outside them, y-1 and y+24, must be plain background.
            QVERIFY(page.pixel(x, field->y()) != background);
            QVERIFY(page.pixel(x, field->y() + 23) != background);
            QCOMPARE(page.pixel(x, field->y() - 1), background);
            QCOMPARE(page.pixel(x, field->y() + 24), background);
        }
        QCOMPARE(window->sePasswordLength->geometry(), QRect(10, 28, 95, 24));
        QCOMPARE(window->sePasswordsCount->geometry(), QRect(10, 78, 95, 24));
    }

    // After Tab, push buttons and page tabs show a dotted focus rectangle.
    void KeyboardFocusIsShown()
    {
        auto window = MakeWindow();
        // Dark pixels: the caption's and the focus rectangle's, not a tint of the edge.
        const auto dots = [](QWidget* widget) {
            const QImage image = widget->grab().toImage();
            int count = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    count += qGray(image.pixel(x, y)) < 80 ? 1 : 0;
                }
            }
            return count;
        };
        // Counted before focus, so the caption's own dark pixels are part of the baseline.
        const int unfocused = dots(window->btnGenerate);
        window->cbReadable->setFocus();
        QTest::keyClick(window->cbReadable, Qt::Key_Tab);
        // Tab from the checkbox lands on Generate, the next in the order.
        QCOMPARE(QApplication::focusWidget(), window->btnGenerate);

        // A dotted ring round the caption: far more than a few stray pixels.
        QVERIFY2(dots(window->btnGenerate) > unfocused + 40,
                 qPrintable(QString::number(dots(window->btnGenerate))));
        // "Stop" has its caption to the left; it shows the focus all the same.
        window->actStop->setEnabled(true);
        // Stop is enabled first, because Tab skips a disabled button.
        const int stopUnfocused = dots(window->btnStop);
        QTest::keyClick(window->btnGenerate, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), window->btnStop);
        QVERIFY2(dots(window->btnStop) > stopUnfocused + 40,
                 qPrintable(QString::number(dots(window->btnStop))));

        QTabBar* tabs = window->PageControl->tabBar();
        const int tabsUnfocused = dots(tabs);
        tabs->setFocus(Qt::TabFocusReason);
        // setFocus does not set this flag; a real Tab key does, so it is set by hand.
        window->setAttribute(Qt::WA_KeyboardFocusChange);  // as Tab leaves it
        QVERIFY(dots(tabs) > tabsUnfocused + 40);

        window->bimPresets->setFocus(Qt::TabFocusReason);
        window->setAttribute(Qt::WA_KeyboardFocusChange);
        // The picture is small, so 8 dark pixels are enough to show its focus mark.
        QVERIFY(dots(window->bimPresets) > 8);
    }

    void MenusMatchTheBarAndShowLargeIcons()
    {
        auto window = MakeWindow();
        const QFont bar = window->menuBar()->font();
        QCOMPARE(bar.pixelSize(), 13);
        // Every menu that is a child of the window, plus the editor menu, which is not among them;
        // at least six in all.
        QList<QMenu*> menus = window->findChildren<QMenu*>();
        menus << window->pmEditors->Menu();
        QVERIFY(menus.size() >= 6);
        for (const QMenu* menu : menus) {
            QCOMPARE(QFontInfo(menu->font()).family(), QFontInfo(bar).family());
            QCOMPARE(menu->font().pixelSize(), 13);
            // Menus take 24-pixel icons, while buttons keep 16.
            QCOMPARE(menu->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, menu), 24);
        }
        // Buttons keep the small pictures.
        QCOMPARE(window->btnGenerate->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr,
                                                           window->btnGenerate),
                 16);
    }

    // The access keys of the bar are underlined only while Alt is held, as the captions
    // otherwise read as plain words.
    void MenuBarUnderlinesAccessKeysWhileAltIsHeld()
    {
        auto window = MakeWindow();
        QMenuBar* bar = window->menuBar();
        const auto underlined = [bar] {
            return bar->style()->styleHint(QStyle::SH_UnderlineShortcut, nullptr, bar) != 0;
        };
        QVERIFY(!underlined());
        // A key press without release: holding Alt alone turns the underlines on.
        QTest::keyPress(window.get(), Qt::Key_Alt);
        QVERIFY(underlined());
        // Released with the Alt modifier, as a real key release reports it.
        QTest::keyRelease(window.get(), Qt::Key_Alt, Qt::AltModifier);
        // A tap of Alt leaves the keyboard with the bar, keys still shown, until Escape.
        QVERIFY(bar->hasFocus());
        QVERIFY(underlined());
        QTest::keyClick(bar, Qt::Key_Escape);
        QVERIFY(!bar->hasFocus());
        QVERIFY(!underlined());
        // The caption keeps its & marker; only the drawing of the underline follows Alt.
        QCOMPARE(bar->actions().at(0)->text(), QStringLiteral("&File"));
    }

    // Minimise and close only, no maximise or full screen; the program's picture as icon.
    void FrameOffersOnlyMinimiseAndClose()
    {
        auto window = MakeWindow();
        const Qt::WindowFlags flags = window->windowFlags();
        QVERIFY(flags & Qt::CustomizeWindowHint);
        QVERIFY(flags & Qt::WindowMinimizeButtonHint);
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        QVERIFY(!(flags & Qt::WindowFullscreenButtonHint));
        // Equal minimum and maximum sizes make the window fixed-size.
        QCOMPARE(window->minimumSize(), window->maximumSize());
        // The icon must offer a 48-pixel form.
        QVERIFY(window->windowIcon().availableSizes().contains(QSize(48, 48)));
    }

    // A request for a large state, the program's or the desktop's, ends in the normal state
    // at the fixed size; on Wayland this also runs on a compositor, where the maximised
    // state once ended the program.
    // On X, under a window manager: the dialogs say they are dialogs of the window, which
    // keeps a modal one with its window on most window managers.
    void DialogsAreTheWindowsDialogsOnX()
    {
        // The properties are read from the X server, which other platforms lack.
        if (QGuiApplication::platformName() != QLatin1String("xcb")) {
            QSKIP("needs an X server");
        }
        // Without a window manager no allowed actions are ever set, so that part is checked only
        // when one runs.
        const bool managed = WindowManagerRuns();
        TMainWindowHooks hooks;
        hooks.ConfigFile = ConfigFile().toStdString();
        TfrmMain window(hooks);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Each case schedules the inspector, then opens the dialog. The zero timer fires inside
        // the dialog's modal loop.
        for (const TDialogCase& c : DialogCases(window, false)) {
            std::optional<TWindowProperties> properties;
            QTimer::singleShot(0, [&] {
                QWidget* dialog = QApplication::activeModalWidget();
                // If the timer fires before the dialog is up, or finds the main window, properties
                // stay empty and the check after the loop names the case.
                if (dialog == nullptr || dialog == &window) {
                    return;
                }
                // The toolkit sets its hints as the window maps; the manager its actions once
                // it manages the window.
                const auto read = [&] {
                    properties = ReadWindowProperties(dialog->winId());
                    return properties && properties->TransientFor != 0 &&
                           !properties->WindowTypes.empty() &&
                           (!managed || !properties->AllowedActions.empty());
                };
                // What is missing at the end fails below, named.
                [[maybe_unused]] const bool complete = QTest::qWaitFor(read, 20000);
                // Closing ends the modal loop, so c.Open returns and the checks run.
                dialog->close();
            });
            c.Open();
            QVERIFY2(properties.has_value(), c.Name);
            // The dialog must be transient for the main window's own X id.
            QCOMPARE(properties->TransientFor, static_cast<unsigned long>(window.winId()));
            // Exactly one dialog window type.
            QVERIFY2(std::count(properties->WindowTypes.begin(), properties->WindowTypes.end(),
                                "_NET_WM_WINDOW_TYPE_DIALOG") == 1,
                     c.Name);
            // Managed: the window manager has taken the hints in. Openbox still offers to
            // minimise the dialog alone, its Motif hints' functions leaving minimise out
            // notwithstanding, so a dialog minimised alone comes back by itself
            // (DialogsBelongToTheWindow).
            QVERIFY2(!managed || !properties->AllowedActions.empty(), c.Name);
        }
    }

    void MaximiseAndFullScreenRequestsKeepTheFixedSize()
    {
        auto window = MakeWindow();
        // Recorded once; after each request the window must return to exactly this size.
        const QSize fixed = window->size();
        // Where the toolkit would draw the title bar, with a maximise button whatever the
        // window allows, the window has the program's own.
        if (ToolkitDrawsTitleBars()) {
            const auto* bar = window->findChild<TTitleBar*>();
            QVERIFY(bar != nullptr);
            QVERIFY(bar->MinimiseButton() != nullptr);
            QVERIFY(bar->CloseButton() != nullptr);
            // Null frame margins: the system draws no frame of its own around the program's title
            // bar.
            QVERIFY(window->windowHandle()->frameMargins().isNull());
        }
        // On Wayland the system window is left unbound, so that a maximised state the
        // compositor configures can be drawn at the compositor's size.
        const QSize systemMaximum = QGuiApplication::platformName() == QLatin1String("wayland")
                                        ? QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX)
                                        : fixed;
        // Two ways to maximise and two to go full screen, through the widget and through its
        // system window.
        const std::function<void()> requests[] = {
            [&window] { window->setWindowState(Qt::WindowMaximized); },
            [&window] { window->windowHandle()->showMaximized(); },
            [&window] { window->setWindowState(Qt::WindowFullScreen); },
            [&window] { window->windowHandle()->showFullScreen(); },
        };
        for (const auto& request : requests) {
            request();
            // The state returns to normal only later, so each check waits.
            QTRY_COMPARE(window->windowHandle()->windowStates(), Qt::WindowNoState);
            // WindowActive is masked off, since it may or may not be set.
            QCOMPARE(window->windowState() & ~Qt::WindowActive, Qt::WindowNoState);
            QTRY_COMPARE(window->windowHandle()->maximumSize(), systemMaximum);
            QTRY_COMPARE(window->size(), fixed);
            QCOMPARE(window->windowHandle()->minimumSize(), fixed);
            QVERIFY(window->isVisible());
        }
        // A resize dragged at the frame, which the system window takes when unbound.
        window->windowHandle()->resize(fixed + QSize(100, 80));
        QTRY_COMPARE(window->windowHandle()->size(), fixed);
        QTRY_COMPARE(window->size(), fixed);
    }

    // Each dialog the program opens is one of the window's: the desktop keeps it above the
    // window, and it offers no minimise of its own, nor maximise where its size is fixed.
    void DialogsBelongToTheWindow()
    {
        TMainWindowHooks hooks;
        hooks.ConfigFile = ConfigFile().toStdString();
        TfrmMain window(hooks);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // One row, so that the save dialog can open.
        AddRows(window, {"one"});
        for (const TDialogCase& c : DialogCases(window, true)) {
            bool shown = false;
            QWindow* transientParent = nullptr;
            Qt::WindowFlags flags;
            bool fixedSize = false;
            bool ownTitleBar = false;
            bool cameBack = false;
            QImage icon;
            // Runs inside each dialog's modal loop. It reads what it needs and closes the dialog,
            // so c.Open returns.
            QTimer::singleShot(0, [&] {
                QWidget* dialog = QApplication::activeModalWidget();
                if (dialog == nullptr || dialog == &window) {
                    return;
                }
                shown = true;
                // What the window system is given, which the desktop shows.
                icon = dialog->windowHandle()->icon().pixmap(48).toImage();
                transientParent = dialog->windowHandle()->transientParent();
                flags = dialog->windowFlags();
                // Fixed size decides both whether maximise may be offered and whether the
                // program's own title bar is expected.
                fixedSize = dialog->minimumSize() == dialog->maximumSize();
                // Where the toolkit would draw a title bar, a fixed-size dialog has the
                // program's own, which offers no maximise.
                if (fixedSize && ToolkitDrawsTitleBars()) {
                    const auto* bar = dialog->findChild<TTitleBar*>();
                    ownTitleBar = bar != nullptr && bar->MinimiseButton() == nullptr &&
                                  dialog->windowHandle()->frameMargins().isNull();
                } else {
                    // A resizable dialog, or one where the toolkit draws no bars, needs no title
                    // bar of its own and passes this check.
                    ownTitleBar = !fixedSize || !ToolkitDrawsTitleBars();
                }
                // Minimised on its own, it comes back. Not the save dialog on a compositor
                // without a seat (weston's headless one): the toolkit's Wayland text input
                // then faults as it paints the name field's caret.
                const bool seatless = QGuiApplication::platformName() == QLatin1String("wayland");
                // Only a resizable dialog on Wayland skips the minimise round trip and counts as
                // having come back.
                if (fixedSize || !seatless) {
                    dialog->setWindowState(Qt::WindowMinimized);
                    // Waits up to 5 seconds for the dialog to be visible and no longer minimised.
                    cameBack = QTest::qWaitFor(
                        [dialog] {
                            return dialog->isVisible() &&
                                   !(dialog->windowState() & Qt::WindowMinimized);
                        },
                        5000);
                } else {
                    cameBack = true;
                }
                dialog->close();  // as its close box does
            });
            c.Open();
            QVERIFY2(shown, c.Name);
            QCOMPARE(transientParent, window.windowHandle());
            // The window-type bits alone must say Dialog.
            QCOMPARE(flags & Qt::WindowType_Mask, Qt::Dialog);
            QVERIFY2(!(flags & Qt::WindowMinimizeButtonHint), c.Name);
            QVERIFY2(!fixedSize || !(flags & Qt::WindowMaximizeButtonHint), c.Name);
            QVERIFY2(ownTitleBar, c.Name);
            QVERIFY2(cameBack, c.Name);
            // The program's picture, not the toolkit's generic one.
            QVERIFY2(icon == ProgramIcon().pixmap(48).toImage(), c.Name);
        }
        // Also a window of the program's without a parent to take it from.
        QDialog parentless;
        // A dialog with no parent still gets the program's icon, compared at 48 pixels.
        QCOMPARE(parentless.windowIcon().pixmap(48).toImage(), ProgramIcon().pixmap(48).toImage());
    }

    void SaveDialogOffersAllFiles()
    {
        TMainWindowHooks hooks;
        hooks.ConfigFile = ConfigFile().toStdString();
        TfrmMain window(hooks);
        AddRows(window, {"one"});
        QStringList filters;
        // Reads the chooser from inside its modal loop. Rejecting it returns
        // actSavePasswordsExecute without saving.
        QTimer::singleShot(0, [&filters] {
            if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                filters = dialog->nameFilters();
                dialog->reject();
            }
        });
        window.actSavePasswordsExecute();
        // Text files first, all files second.
        QCOMPARE(filters, QStringList({"Text Files (*.txt)", "All Files (*)"}));
    }

    void ExcludeMenuRemovesLookAlikeCharacters()
    {
        auto window = MakeWindow();
        QStringList captions;
        for (const QAction* action : window->pmExclude->actions()) {
            // Separators are shown as "-", so the menu's layout compares as one list.
            captions << (action->isSeparator() ? QStringLiteral("-") : action->text());
        }
        QCOMPARE(captions, QStringList({"Lowercase", "Uppercase", "Numbers", "Special", "-",
                                        "Look-alike Characters"}));
        window->pmExclude->actions().constLast()->trigger();
        // The last item takes look-alikes out of the defaults, among them l, B, O, 0, 1 and |, and
        // the line break too.
        QCOMPARE(window->AllowedCharsText(),
                 QStringLiteral("abcdefghijkmnopqrstuvwxyzACEFHJKLMNPRTUVWXY3479"
                                "+/ -=~!@#$%^&*()_{}[];:,.<>?\\"));
    }

    // Tab walks each page in the form's order; a tab is never typed into the memo.
    void TabMovesTheFocusInTheFormsOrder()
    {
        auto window = MakeWindow();
        AddRows(*window, {"alpha"});
        // Idle updates enable what the row makes available before Tab is walked.
        RunIdle();
        const auto walk = [](QWidget* first, int steps) {
            // Starts at first and records the focus widget after each Tab, so steps Tabs give
            // steps + 1 entries.
            first->setFocus(Qt::TabFocusReason);
            QList<QWidget*> reached{QApplication::focusWidget()};
            for (int step = 0; step < steps; ++step) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                reached << QApplication::focusWidget();
            }
            return reached;
        };
        // "Stop" is disabled while no batch runs, so Tab passes it by.
        QCOMPARE(walk(window->sePasswordLength, 8),
                 QList<QWidget*>({window->sePasswordLength, window->sePasswordsCount,
                                  window->memoAllowedChars, window->cbReadable, window->btnGenerate,
                                  window->vtPasswords, window->bimPresets, window->bimInclude,
                                  window->bimExclude}));
        // Tab in the memo moved the focus instead of typing a tab character.
        QVERIFY(!window->memoAllowedChars->toPlainText().contains(QLatin1Char('\t')));
        window->cbReadable->setFocus(Qt::TabFocusReason);
        // Shift+Tab walks the same order backwards.
        QTest::keyClick(window->cbReadable, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), window->memoAllowedChars);
        QTest::keyClick(window->memoAllowedChars, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), window->sePasswordsCount);

        // The check page's order is entry, button, then findings.
        window->PageControl->setCurrentWidget(window->tsCheckPassword);
        QCOMPARE(
            walk(window->editPassword, 2),
            QList<QWidget*>({window->editPassword, window->btnCheckPassword, window->vtIssues}));
    }

    // The menu takes the focus while it is open; that is not the focus moving on.
    void EditorMenuOnASpinFieldActsOnTheTypedText()
    {
        auto window = MakeWindow();
        TSpinField* field = window->sePasswordLength;
        TEditorMenu& menu = *window->pmEditors;
        field->setFocus();
        field->Editor()->selectAll();
        QTest::keyClicks(field->Editor(), QStringLiteral("500"));
        // Opens the menu on the field at (5, 5) and waits until it shows; opening moves the focus
        // into the menu.
        const auto open = [&] {
            menu.Popup(field, field->mapToGlobal(QPoint(5, 5)));
            QTRY_VERIFY(menu.Menu()->isVisible());
        };
        open();
        // The typed 500 stays, out of range, until the focus really leaves.
        QCOMPARE(field->text(), QStringLiteral("500"));
        QVERIFY(menu.mnEditUndo->isEnabled());
        menu.Menu()->close();
        // Closing the menu gives the focus back to the field.
        QTRY_COMPARE(QApplication::focusWidget(), field);
        QCOMPARE(field->text(), QStringLiteral("500"));

        // Selects the first two characters, "50".
        field->Editor()->setSelection(0, 2);
        open();
        QVERIFY(menu.mnEditCut->isEnabled());
        menu.mnEditCut->trigger();
        menu.Menu()->close();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("50"));
        // Cut leaves "0"; undo from the menu must restore "500".
        QCOMPARE(field->text(), QStringLiteral("0"));
        open();
        menu.mnEditUndo->trigger();
        menu.Menu()->close();
        QCOMPARE(field->text(), QStringLiteral("500"));

        // Leaving the field for good applies the range.
        QTRY_COMPARE(QApplication::focusWidget(), field);
        // Now the focus really leaves, and 500 is brought down to the maximum of 100.
        window->sePasswordsCount->setFocus(Qt::TabFocusReason);
        QCOMPARE(field->text(), QStringLiteral("100"));
        QCOMPARE(field->value(), 100);
    }

    void MenusHaveMnemonicsAndShortcuts()
    {
        auto window = MakeWindow();
        const QList<QAction*> menus = window->menuBar()->actions();
        QCOMPARE(menus.size(), 2);
        QCOMPARE(menus[0]->text(), QStringLiteral("&File"));
        QCOMPARE(menus[1]->text(), QStringLiteral("&Help"));
        AddRows(*window, {"first", "second"});
        window->vtPasswords->setFocus();
        RunIdle();
        // Cleared, so the text after the key press can only come from Ctrl+C.
        QApplication::clipboard()->clear();
        QTest::keyClick(window->vtPasswords, Qt::Key_C, Qt::ControlModifier);
        // Ctrl+C on the list copies the selected row, which is the last one added.
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("second"));
        // Ctrl+C in an entry field stays the field's own copy.
        window->editPassword->setText(QStringLiteral("typed"));
        window->editPassword->setFocus();
        window->editPassword->selectAll();
        QTest::keyClick(window->editPassword, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("typed"));

        SaveFileName = Folder->filePath(QStringLiteral("saved.txt"));
        window->vtPasswords->setFocus();
        RunIdle();
        QTest::keyClick(window->vtPasswords, Qt::Key_S, Qt::ControlModifier);
        // Ctrl+S saves every row, each followed by CRLF, under the name the hook gives.
        QCOMPARE(ReadFile(SaveFileName), QByteArray("first\r\nsecond\r\n"));

        // Alt+H opens the Help menu through its access key.
        QTest::keyClick(window.get(), Qt::Key_H, Qt::AltModifier);
        QTRY_VERIFY(menus[1]->menu()->isVisible());
        menus[1]->menu()->close();
        // The menu took activation, so it is given back for the Ctrl+Q shortcut to reach the
        // window.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));

        QCOMPARE(window->mnExit->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
        QTest::keyClick(window->vtPasswords, Qt::Key_Q, Qt::ControlModifier);
        // Ctrl+Q puts the window into its ending state.
        QVERIFY(window->Ending());
    }

    void PicturesOpenTheirMenusByKeyboard()
    {
        auto window = MakeWindow();
        const struct
        {
            TorvaneImage* image;
            QMenu* menu;
            Qt::Key key;
        } cases[] = {{window->bimPresets, window->pmPresets, Qt::Key_Space},
                     {window->bimInclude, window->pmInclude, Qt::Key_Return},
                     {window->bimExclude, window->pmExclude, Qt::Key_Enter}};
        for (const auto& c : cases) {
            c.image->setFocus(Qt::TabFocusReason);
            QCOMPARE(QApplication::focusWidget(), c.image);
            QTest::keyClick(c.image, c.key);
            QTRY_VERIFY(c.menu->isVisible());
            // The menu opens 5 pixels left of the picture, just below its bottom edge.
            QCOMPARE(c.menu->pos(), c.image->mapToGlobal(QPoint(-5, c.image->height())));
            c.menu->close();
        }
    }

    // The pictures carry no caption; the pointer's hint names each.
    void PicturesNameThemselvesInHints()
    {
        auto window = MakeWindow();
        QCOMPARE(window->bimPresets->toolTip(), QStringLiteral("Presets"));
        QCOMPARE(window->bimInclude->toolTip(), QStringLiteral("Include Characters"));
        QCOMPARE(window->bimExclude->toolTip(), QStringLiteral("Exclude Characters"));
    }

    // Stop's icon and caption are left-aligned, the icon 11 pixels in from the edge, where
    // Generate's, centred with its caption, sits above it.
    void StopsIconSitsElevenPixelsIn()
    {
        auto window = MakeWindow();
        // A picture of one colour, which the caption and the bevel do not have, found where it
        // is drawn; the button enabled, so that it is drawn as it is.
        QPixmap marker(16, 16);
        // Pure red, so the first red pixel on the middle row is the icon's left edge.
        marker.fill(Qt::red);
        for (QPushButton* button : {window->btnGenerate, window->btnStop}) {
            const QIcon icon = button->icon();
            const bool enabled = button->isEnabled();
            button->setIcon(QIcon(marker));
            button->setEnabled(true);
            const QImage image = button->grab().toImage();
            // Icon and enabled state are restored straight after the grab, so the next button and
            // the rest of the window are unchanged.
            button->setIcon(icon);
            button->setEnabled(enabled);
            int left = -1;
            // Scans the middle row left to right and stops at the first pure red pixel; -1 stays
            // if none is found.
            for (int x = 0; x < image.width() && left < 0; ++x) {
                if (image.pixel(x, image.height() / 2) == qRgb(255, 0, 0)) {
                    left = x;
                }
            }
            QCOMPARE(left, 11);
        }
    }

    // Screen readers name each control after its label or caption and read whole rows.
    void ControlsCarryAccessibleNames()
    {
        auto window = MakeWindow();
        // Returns an empty string when the widget has no accessible interface, so the name check
        // then fails with the widget named.
        const auto text = [](QWidget* widget, QAccessible::Text kind) {
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
            return accessible != nullptr ? accessible->text(kind) : QString();
        };
        const struct
        {
            QWidget* control;
            const char* name;
        } cases[] = {
            {window->sePasswordLength, "Length"},
            {window->sePasswordsCount, "Number"},
            {window->memoAllowedChars, "Allowed Characters"},
            {window->bimPresets, "Presets"},
            {window->bimInclude, "Include"},
            {window->bimExclude, "Exclude"},
            {window->cbReadable, "Readable"},
            {window->btnGenerate, "Generate"},
            {window->btnStop, "Stop"},
            {window->vtPasswords, "Passwords"},
            {window->editPassword, "Password"},
            {window->btnCheckPassword, "Check"},
            {window->pbPasswordStrength, "Password strength"},
            {window->vtIssues, "Findings"},
        };
        for (const auto& c : cases) {
            QCOMPARE(text(c.control, QAccessible::Name), QString::fromLatin1(c.name));
            // Every control must also have a description.
            QVERIFY2(!text(c.control, QAccessible::Description).isEmpty(), c.name);
        }
        // The pictures are announced as buttons with a menu, and pressing one opens it.
        QAccessibleInterface* presets = QAccessible::queryAccessibleInterface(window->bimPresets);
        QCOMPARE(presets->role(), QAccessible::ButtonMenu);
        QVERIFY(presets->actionInterface() != nullptr);
        // Presses the picture through the accessibility action, as a screen reader would.
        presets->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
        QTRY_VERIFY(window->pmPresets->isVisible());
        window->pmPresets->close();
        QCOMPARE(text(window->editPassword, QAccessible::Description),
                 QStringLiteral("Enter checks the password"));

        window->AddPassword("s3cret", 45, 86);
        QTRY_COMPARE(window->vtPasswords->RowCount(), 1);
        QTRY_VERIFY(window->vtPasswords->Settled());  // a reader asks when the loop has turned
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(window->vtPasswords);
        QVERIFY(list != nullptr && list->tableInterface() != nullptr);
        QStringList cells;
        // Three columns: the password, its bits and its quality.
        for (int column = 0; column < 3; ++column) {
            cells << list->tableInterface()->cellAt(0, column)->text(QAccessible::Name);
        }
        QCOMPARE(cells, QStringList({"s3cret", "45 bits", "quality 86"}));

        // Findings say what their picture shows.
        window->AddMessage(kIssueStrength, "Password strength: 45 bits.");
        window->AddMessage(kIssueSuggestion, "Add numbers.");
        window->AddMessage(kIssueWarning, "Contains a word.");
        QTRY_COMPARE(window->vtIssues->RowCount(), 3);
        QAccessibleInterface* findings = QAccessible::queryAccessibleInterface(window->vtIssues);
        QVERIFY(findings != nullptr && findings->tableInterface() != nullptr);
        QStringList rows;
        for (int row = 0; row < 3; ++row) {
            rows << findings->tableInterface()->cellAt(row, 0)->text(QAccessible::Name);
        }
        QCOMPARE(rows, QStringList({"Password strength: 45 bits.", "Suggestion: Add numbers.",
                                    "Warning: Contains a word."}));
    }

    void CharMenusOpenBelowTheirPicture()
    {
        auto window = MakeWindow();
        const struct
        {
            QWidget* image;
            QMenu* menu;
        } cases[] = {{window->bimPresets, window->pmPresets},
                     {window->bimInclude, window->pmInclude},
                     {window->bimExclude, window->pmExclude}};
        for (const auto& c : cases) {
            // A right-button press opens the menu at the same place as the keyboard does.
            QTest::mousePress(c.image, Qt::RightButton, {}, QPoint(3, 3));
            QTRY_VERIFY(c.menu->isVisible());
            QCOMPARE(c.menu->pos(), c.image->mapToGlobal(QPoint(-5, c.image->height())));
            c.menu->close();
        }
    }

    void ActionsFollowTheSelection()
    {
        auto window = MakeWindow();
        // With no rows, only Generate is enabled once idle updates have run.
        RunIdle();
        QVERIFY(window->actGenerate->isEnabled());
        QVERIFY(!window->actStop->isEnabled());
        QVERIFY(!window->actSavePasswords->isEnabled());
        QVERIFY(!window->actCopy->isEnabled());
        QVERIFY(!window->actCheckFocused->isEnabled());

        AddRows(*window, {"alpha", "beta", "gamma"});
        QCOMPARE(window->vtPasswords->RowCount(), 3);
        window->vtPasswords->setFocus();
        RunIdle();
        QVERIFY(window->actSavePasswords->isEnabled());
        QVERIFY(window->actCopy->isEnabled());
        QVERIFY(window->actCheckFocused->isEnabled());
        // The button follows its action's enabled state.
        QCOMPARE(window->btnGenerate->isEnabled(), window->actGenerate->isEnabled());

        // Without a selection, every action that needs a row goes off again.
        window->vtPasswords->clearSelection();
        RunIdle();
        QVERIFY(!window->actSavePasswords->isEnabled());
        QVERIFY(!window->actCopy->isEnabled());
        QVERIFY(!window->actCheckFocused->isEnabled());
    }

    void CopyPutsTheSelectedPasswordOnTheClipboard()
    {
        auto window = MakeWindow();
        // The byte \xE9 must reach the clipboard as é.
        AddRows(*window, {"first", "caf\xE9"});
        window->actCopyExecute();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("caf\u00e9"));
        const QMimeData* data = QApplication::clipboard()->mimeData();
        QVERIFY(data != nullptr);
        // The data carries the password-manager hint with the value "secret".
        QCOMPARE(data->data(QStringLiteral("x-kde-passwordManagerHint")), QByteArray("secret"));
        // Still there when the program ends: not left behind for a clipboard manager.
        window.reset();
        // Destroying the window clears the password it put there.
        QCOMPARE(QApplication::clipboard()->text(), QString());
    }

    void CopiedPasswordIsClearedLaterUnlessReplaced()
    {
        // 50 ms, so the test can wait for the clearing.
        CopiedPasswordLifetime = std::chrono::milliseconds(50);
        auto window = MakeWindow();
        AddRows(*window, {"first", "second"});
        window->actCopyExecute();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("second"));
        // Copying starts the timer that will clear the clipboard.
        QVERIFY(window->ClipboardTimer->isActive());
        QTRY_COMPARE(QApplication::clipboard()->text(), QString());

        window->actCopyExecute();
        // Text copied elsewhere replaces the password. The timer stops, and the new text is left
        // alone, even when the window goes.
        QApplication::clipboard()->setText(QStringLiteral("copied elsewhere"));
        QTRY_VERIFY(!window->ClipboardTimer->isActive());
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("copied elsewhere"));
        window.reset();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("copied elsewhere"));
    }

    void SavePasswordsWritesSingleByteLinesForTheOwnerOnly()
    {
        auto window = MakeWindow();
        // \xF6 checks that the byte is written as it is.
        AddRows(*window, {"one", "tw\xF6", "three"});
        SaveFileName = Folder->filePath(QStringLiteral("passwords.txt"));
        // Longer old content checks truncation, and mode 0644 checks that the mode is lowered on
        // save.
        WriteFile(SaveFileName, "old content that is longer than the new one\r\n");
        ::chmod(QFile::encodeName(SaveFileName).constData(), 0644);
        window->actSavePasswordsExecute();
        QCOMPARE(ReadFile(SaveFileName), QByteArray("one\r\ntw\xF6\r\nthree\r\n"));
        struct stat status
        {
        };
        QCOMPARE(::stat(QFile::encodeName(SaveFileName).constData(), &status), 0);
        // Owner read and write only, whatever mode the file had before.
        QCOMPARE(status.st_mode & 0777, 0600u);
        QVERIFY(Messages.isEmpty());
    }

    void SavePasswordsTellsWhyAndKeepsTheOldFile()
    {
        auto window = MakeWindow();
        AddRows(*window, {"one"});
        const QString theirs = Folder->filePath(QStringLiteral("theirs.txt"));
        WriteFile(theirs, "old\r\n");
        const QByteArray fifo = QFile::encodeName(Folder->filePath(QStringLiteral("fifo")));
        QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
        // A file the user may write but does not own: given away as the superuser, otherwise
        // made unreplaceable by a read-only folder.
        const bool superuser = ::geteuid() == 0;
        if (superuser) {
            QCOMPARE(::chown(QFile::encodeName(theirs).constData(), 65534, 65534), 0);
            QCOMPARE(::chmod(QFile::encodeName(theirs).constData(), 0666), 0);
        }
        // Three failures: a missing folder, a special file and a file that cannot be replaced.
        // Each message gives its reason after the file name.
        const struct
        {
            QString file;
            QString reason;
        } cases[] = {
            {Folder->filePath(QStringLiteral("missing/passwords.txt")),
             QString::fromLocal8Bit(std::strerror(ENOENT))},
            {QString::fromLocal8Bit(fifo), QStringLiteral("Not a regular file")},
            {theirs, superuser ? QStringLiteral("Owned by another user")
                               : QString::fromLocal8Bit(std::strerror(EACCES))},
        };
        if (!superuser) {
            // A read-only folder keeps an ordinary user from replacing theirs.txt. It is set after
            // the cases are built and undone after the loop.
            QCOMPARE(::chmod(QFile::encodeName(Folder->path()).constData(), 0555), 0);
        }
        for (const auto& c : cases) {
            Messages.clear();
            SaveFileName = c.file;
            window->actSavePasswordsExecute();
            // Only the file name, not the whole path, appears in the message.
            QCOMPARE(Messages,
                     QStringList{QStringLiteral("The passwords were not saved to \"%1\":\n%2. [OK]")
                                     .arg(QFileInfo(c.file).fileName(), c.reason)});
        }
        ::chmod(QFile::encodeName(Folder->path()).constData(), 0700);
        // The file that could not be replaced keeps its old content.
        QCOMPARE(ReadFile(theirs), QByteArray("old\r\n"));
        // Only theirs.txt and the FIFO remain: no half-written or temporary file.
        QCOMPARE(QDir(Folder->path())
                     .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)
                     .size(),
                 2);
        // A failed save leaves the list as it was.
        QCOMPARE(window->vtPasswords->RowCount(), 1);

        Messages.clear();
        SaveFileName.clear();  // cancelled: nothing happens
        window->actSavePasswordsExecute();
        QVERIFY(Messages.isEmpty());
    }

    void WebPagesOpenFromMenusAndF1()
    {
        auto window = MakeWindow();
        window->mnOnlineHelp->trigger();
        window->mnSendFeedback->trigger();
        window->mnCheckForUpdates->trigger();
        window->memoAllowedChars->setFocus();
        // Shift+F1 in the memo and plain F1 in the entry field both open the help page.
        QTest::keyClick(window->memoAllowedChars, Qt::Key_F1, Qt::ShiftModifier);
        window->PageControl->setCurrentWidget(window->tsCheckPassword);
        window->editPassword->setFocus();
        QTest::keyClick(window->editPassword, Qt::Key_F1);
        const QString site = QStringLiteral("https://") + QLatin1String(kWebSiteHost);
        // Help, contact and download from the menus, then help twice from F1.
        const std::vector<QUrl> expected = {QUrl(site + "/help"), QUrl(site + "/contact"),
                                            QUrl(site + "/download"), QUrl(site + "/help"),
                                            QUrl(site + "/help")};
        QCOMPARE(Opened, expected);
        window->mnAbout->trigger();
        // About goes to its hook, not to a web page.
        QCOMPARE(Messages, QStringList{QStringLiteral("About")});
    }

    void WheelScrollsThreeRowsOfTheViewUnderThePointer()
    {
        auto window = MakeWindow();
        std::vector<std::string> passwords;
        for (int row = 0; row < 60; ++row) {
            passwords.push_back("password" + std::to_string(row));
        }
        AddRows(*window, passwords);
        TPasswordView* view = window->vtPasswords;
        // Starts from the top, so each notch is counted from a known offset.
        view->SetOffsetY(0);
        // Focus on the memo: the wheel must follow the pointer, not the focus.
        window->memoAllowedChars->setFocus();
        const QPoint inside = view->viewport()->mapToGlobal(QPoint(50, 40));
        const int row = view->DefaultNodeHeight();

        // -120 is one notch down and moves three rows. The offset goes negative as the view
        // scrolls down.
        QVERIFY(window->FormMouseWheel(inside, -120));
        QCOMPARE(view->OffsetY(), -3 * row);
        QVERIFY(window->FormMouseWheel(inside, -120));
        QCOMPARE(view->OffsetY(), -6 * row);
        QVERIFY(window->FormMouseWheel(inside, 120));
        QCOMPARE(view->OffsetY(), -3 * row);
        // A point over the header counts as over the view.
        QVERIFY(window->FormMouseWheel(view->mapToGlobal(QPoint(5, 5)), -120));  // header
        QCOMPARE(view->OffsetY(), -6 * row);

        const QPoint outside = window->memoAllowedChars->mapToGlobal(QPoint(5, 5));
        // Over the memo the form does not take the wheel and returns false.
        QVERIFY(!window->FormMouseWheel(outside, -120));
        QCOMPARE(view->OffsetY(), -6 * row);

        // The same through a real wheel event delivered to another control.
        QWheelEvent wheel(QPointF(5, 5), QPointF(inside), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view->viewport(), &wheel);
        QCOMPARE(view->OffsetY(), -9 * row);

        // A fine wheel reports a notch in parts: the rows move once the parts make a notch.
        const auto turn = [&](int delta) {
            QWheelEvent part(QPointF(5, 5), QPointF(inside), QPoint(), QPoint(0, delta),
                             Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(view->viewport(), &part);
        };
        // Seven parts make 7 × 15 = 105, short of a notch, so nothing moves. The eighth makes 120
        // and moves three rows.
        for (int part = 0; part < 7; ++part) {
            turn(-15);
        }
        QCOMPARE(view->OffsetY(), -9 * row);
        turn(-15);
        QCOMPARE(view->OffsetY(), -12 * row);
        // Half a notch down, then a full notch up: the half is dropped, and the notch up moves
        // from -12 back to -9 rows.
        turn(-60);
        turn(120);  // turning back starts a new notch
        QCOMPARE(view->OffsetY(), -9 * row);
        // -240 is two notches, six rows, so -9 becomes -15.
        turn(-240);  // two notches at once
        QCOMPARE(view->OffsetY(), -15 * row);

        // The other page's view lies at the same place: the wheel scrolls that one.
        window->PageControl->setCurrentWidget(window->tsCheckPassword);
        // The check page's view takes the wheel now, and vtPasswords stays at -15 rows.
        QVERIFY(window->FormMouseWheel(inside, -120));
        QCOMPARE(view->OffsetY(), -15 * row);
    }

    void BatchReplacesTheListAndSelectsTheLastRow()
    {
        auto window = MakeWindow();
        AddRows(*window, {"old1", "old2", "old3"});
        window->sePasswordsCount->setValue(10);
        window->sePasswordLength->setValue(12);
        // With focus on the list, the batch's final selection is the one checked.
        window->vtPasswords->setFocus();
        // The three old rows are replaced by ten new ones of length 12.
        window->btnGenerate->click();
        QTRY_VERIFY(!window->IsGenerating());
        QTRY_COMPARE(window->vtPasswords->RowCount(), 10);
        for (const TNamedObject* record : window->vtPasswords->RowRecords()) {
            QCOMPARE(static_cast<const TPassword*>(record)->Password.size(), 12u);
        }
        TPasswordView* view = window->vtPasswords;
        const QModelIndex last = view->model()->index(9, 0);
        QCOMPARE(view->selectionModel()->selectedRows(), QModelIndexList{last});
        // The selected record is the list's last item.
        QCOMPARE(window->Passwords().GetItem(9), window->vtPasswords->FirstSelectedRecord());
        // The last row has been scrolled into view.
        QVERIFY(view->viewport()->rect().contains(view->visualRect(last)));
        RunIdle();
        QVERIFY(window->actGenerate->isEnabled());
        QVERIFY(!window->actStop->isEnabled());
    }

    void StopEndsABatchEarly()
    {
        auto window = MakeWindow();
        // 1000 passwords of 100 characters keep the batch running long enough to stop it midway.
        window->sePasswordsCount->setValue(1000);
        window->sePasswordLength->setValue(100);
        window->actGenerate->trigger();
        RunIdle();
        QVERIFY(!window->actGenerate->isEnabled());
        QVERIFY(window->actStop->isEnabled());
        QVERIFY(!window->btnGenerate->isEnabled());
        QVERIFY(window->btnStop->isEnabled());
        // At least two rows, so the stop lands in the middle of the batch.
        QTRY_VERIFY(window->vtPasswords->RowCount() >= 2);

        window->btnStop->click();
        const int listed = window->vtPasswords->RowCount();
        RunIdle();
        QVERIFY(window->actGenerate->isEnabled());
        QVERIFY(!window->actStop->isEnabled());
        // 200 ms for any late delivery to arrive.
        QTest::qWait(200);
        // Only a password whose rating was already complete may still arrive.
        QVERIFY(window->vtPasswords->RowCount() <= listed + 1);
        QVERIFY(window->vtPasswords->RowCount() < 1000);
    }

    void CheckShowsStrengthVerdictAndFindings()
    {
        auto window = MakeWindow();
        window->PageControl->setCurrentWidget(window->tsCheckPassword);
        // Not a leaked password: the rating is the analyser's alone.
        window->editPassword->setText(QStringLiteral("  zebraquilt  "));
        QTest::keyClick(window->editPassword, Qt::Key_Return);
        QTRY_VERIFY(window->vtIssues->RowCount() >= 3);

        const std::vector<TNamedObject*> rows = window->vtIssues->RowRecords();
        const auto* strength = static_cast<const TIssue*>(rows[0]);
        const auto* verdict = static_cast<const TIssue*>(rows[1]);
        QCOMPARE(strength->Kind, kIssueStrength);
        QVERIFY(QRegularExpression(QStringLiteral("^Password strength: -?\\d+ bits\\.$"))
                    .match(QString::fromStdString(strength->Text))
                    .hasMatch());
        // The third word of "Password strength: N bits." is N.
        const int bits = QString::fromStdString(strength->Text).split(' ').at(2).toInt();
        QCOMPARE(verdict->Kind, kIssueVerdict);
        QCOMPARE(verdict->Text,
                 "Should protect you against " + std::string(GetVerdict(bits)) + ".");
        // Suggestions come before warnings, and the dictionary word is among the warnings.
        int lastKind = kIssueSuggestion;
        bool hasWarning = false;
        for (std::size_t row = 2; row < rows.size(); ++row) {
            const auto* issue = static_cast<const TIssue*>(rows[row]);
            // From row 2 on, kinds never decrease, so all suggestions come before all warnings.
            QVERIFY(issue->Kind >= lastKind);
            lastKind = issue->Kind;
            hasWarning = hasWarning || issue->Kind == kIssueWarning;
        }
        QVERIFY(hasWarning);
        std::int32_t expectedBits = 0;
        std::int32_t expectedQuality = 0;
        // The same analysis run directly gives the bits and quality the window must show.
        QVERIFY(AnalysePassword("zebraquilt", &SharedWordIndex(), expectedBits, expectedQuality,
                                nullptr, {}));
        QCOMPARE(bits, expectedBits);
        QCOMPARE(window->pbPasswordStrength->value(), expectedQuality);

        const struct
        {
            std::int32_t kind;
            int image;
        } icons[] = {{kIssueSuggestion, 0},
                     {kIssueWarning, 1},
                     {kIssueVerdict, 10},
                     {kIssueStrength, 9},
                     {7, -1}};
        for (const auto& c : icons) {
            QCOMPARE(TIssueModel::ImageIndexOf(c.kind), c.image);
        }
        QVERIFY(!window->vtIssues->model()->index(0, 0).data(Qt::DecorationRole).isNull());
    }

    // Checks password on the check page; its result arrives later.
    static void Check(TfrmMain& window, const QString& password)
    {
        window.PageControl->setCurrentWidget(window.tsCheckPassword);
        window.editPassword->setText(password);
        window.btnCheckPassword->click();
    }

    static std::string RowText(const TfrmMain& window, std::size_t row)
    {
        const std::vector<TNamedObject*> rows = window.vtIssues->RowRecords();
        // A row that is not there yet gives empty text, so QTRY_COMPARE keeps polling.
        return row < rows.size() ? static_cast<const TIssue*>(rows[row])->Text : std::string();
    }

    // Waits for the result of a leaked password: the strength stays, the verdict says nobody,
    // the bar stands at 0 and the leak's warning leads the findings.
    static void VerifyLeaked(const TfrmMain& window, const std::string& warning)
    {
        // Waits for row 2, the first finding after strength and verdict.
        QTRY_COMPARE(RowText(window, 2), warning);
        QCOMPARE(RowText(window, 1),
                 std::string("Should protect you against nobody: this password is known to "
                             "attackers."));
        QCOMPARE(window.pbPasswordStrength->value(), 0);
    }

    void CheckPageShowsPasswordsOfTheChosenBreachList()
    {
        const QString corpus = Folder->filePath(QStringLiteral("pwned-passwords.txt"));
        const std::string corpusPath = QFile::encodeName(corpus).toStdString();
        // A corpus with one entry, counted 42 times.
        WriteBreachCorpus(corpusPath, {{"Xk7#qPz!2w", 42}});
        const std::string counted = "This password has appeared 42 times in data breaches.";
        BreachListChoice = corpus;
        {
            auto window = MakeWindow();
            // Built in, with nothing chosen.
            Check(*window, QStringLiteral("password"));
            VerifyLeaked(*window, "This is one of the most common leaked passwords.");
            // Nothing is chosen, so there is nothing to remove.
            QVERIFY(!window->mnNoBreachList->isEnabled());

            // The chooser hook answers with the corpus path.
            window->mnBreachList->trigger();
            QCOMPARE(window->BreachListPath(), corpusPath);
            Check(*window, QStringLiteral("Xk7#qPz!2w"));
            VerifyLeaked(*window, counted);
        }
        // The chosen path is written into the settings as BreachList=.
        QVERIFY(
            ReadFile(ConfigFile()).contains("BreachList=" + QFile::encodeName(corpus) + "\r\n"));
        {
            auto window = MakeWindow();  // the choice survives the restart
            QCOMPARE(window->BreachListPath(), corpusPath);
            Check(*window, QStringLiteral("Xk7#qPz!2w"));
            VerifyLeaked(*window, counted);

            // Called directly, so the item's enabled state is current without turning the loop.
            window->UpdateActions();
            QVERIFY(window->mnNoBreachList->isEnabled());
            window->mnNoBreachList->trigger();
            // The result shown is found again, without the list.
            QTRY_VERIFY(window->pbPasswordStrength->value() > 0);
            QVERIFY(window->BreachListPath().empty());
        }
        // Removing the list also removes its key from the settings.
        QVERIFY(!ReadFile(ConfigFile()).contains("BreachList"));
        // No message anywhere in the test.
        QCOMPARE(Messages, QStringList());
    }

    void UnusableBreachListIsNamedAndTheListInUseStays()
    {
        const QString missing = Folder->filePath(QStringLiteral("missing.txt"));
        BreachListChoice = missing;
        {
            auto window = MakeWindow();
            window->mnBreachList->trigger();
            QCOMPARE(Messages.size(), 1);
            // A list that cannot be used is refused with its path named, and none is taken.
            QVERIFY(Messages[0].startsWith(QStringLiteral("The breach list cannot be used:\n")));
            QVERIFY(Messages[0].contains(missing));
            QVERIFY(window->BreachListPath().empty());
        }
        // A stored list that has gone is named once the window is up, and kept for the next
        // start; the built-in list still answers.
        WriteFile(ConfigFile(), "BreachList=" + QFile::encodeName(missing) + "\r\n");
        auto window = MakeWindow();
        // The stored list is named in a second message once the window is up, so QTRY waits for
        // it.
        QTRY_COMPARE(Messages.size(), 2);
        QVERIFY(Messages[1].contains(missing));
        QCOMPARE(window->BreachListPath(), QFile::encodeName(missing).toStdString());
        Check(*window, QStringLiteral("password"));
        VerifyLeaked(*window, "This is one of the most common leaked passwords.");
    }

    void EmptyEntryClearsAndTheSamePasswordIsNotCheckedAgain()
    {
        auto window = MakeWindow();
        window->PageControl->setCurrentWidget(window->tsCheckPassword);
        window->editPassword->setText(QStringLiteral("Tr0ub4dor&3"));
        window->btnCheckPassword->click();
        QTRY_VERIFY(window->vtIssues->RowCount() >= 2);
        QVERIFY(window->pbPasswordStrength->value() > 0);

        // Whitespace only counts as an empty entry.
        window->editPassword->setText(QStringLiteral(" \t "));
        window->btnCheckPassword->click();
        QCOMPARE(Messages, QStringList{QStringLiteral("Please specify a password. [OK]")});
        QCOMPARE(window->vtIssues->RowCount(), 0);
        QCOMPARE(window->Issues().Count(), 0);
        QCOMPARE(window->pbPasswordStrength->value(), 0);
        QCOMPARE(QApplication::focusWidget(), window->editPassword);
        // The rejected text is left selected for retyping.
        QCOMPARE(window->editPassword->selectedText(), QStringLiteral(" \t "));

        window->editPassword->setText(QStringLiteral("Tr0ub4dor&3"));
        window->btnCheckPassword->click();
        // The same password as before the clearing starts no new check: after 300 ms the list is
        // still empty.
        QTest::qWait(300);
        QCOMPARE(window->vtIssues->RowCount(), 0);
    }

    void PasswordWithCharactersWithoutASingleByteFormIsNotRated()
    {
        auto window = MakeWindow();
        window->PageControl->setCurrentWidget(window->tsCheckPassword);
        window->editPassword->setText(QStringLiteral("Tr0ub4dor&3"));
        window->btnCheckPassword->click();
        QTRY_VERIFY(window->vtIssues->RowCount() >= 2);

        // Cyrillic letters, digits and two invisible format characters, with spaces around them.
        window->editPassword->setText(
            QStringLiteral(" \u043f\u0430\u0440\u043e\u043b\u044c\u043f123\u202e\u200b "));
        window->btnCheckPassword->click();
        // Invisible characters by their code point alone: quoted, they would show as nothing.
        QCOMPARE(Messages,
                 QStringList{QStringLiteral(
                     "These characters cannot be rated: \"\u043f\" (U+043F), "
                     "\"\u0430\" (U+0430), \"\u0440\" (U+0440), \"\u043e\" "
                     "(U+043E), \"\u043b\" (U+043B), \"\u044c\" (U+044C), U+202E, U+200B [OK]")});
        QCOMPARE(window->vtIssues->RowCount(), 0);
        QCOMPARE(window->Issues().Count(), 0);
        QCOMPARE(window->pbPasswordStrength->value(), 0);
        QCOMPARE(QApplication::focusWidget(), window->editPassword);
        QTest::qWait(200);
        QCOMPARE(window->vtIssues->RowCount(), 0);  // nothing was sent to be rated

        // Characters with a form are rated as they are: the euro sign is one byte.
        window->editPassword->setText(QStringLiteral("caf\u00e9\u20ac"));
        window->btnCheckPassword->click();
        QTRY_VERIFY(window->vtIssues->RowCount() >= 2);
        QCOMPARE(Messages.size(), 1);
    }

    void DoubleClickChecksTheGeneratedPassword()
    {
        auto window = MakeWindow();
        window->vtPasswords->setFocus();
        window->actCheckFocusedExecute();  // nothing selected yet: nothing happens
        QCOMPARE(window->PageControl->currentWidget(), window->tsGeneratePasswords);

        AddRows(*window, {"qwertyuiop", "zebra-Lamp-42"});
        TPasswordView* view = window->vtPasswords;
        const QRect first = view->visualRect(view->model()->index(0, 0));
        // The click selects the row, and the double click opens it on the check page.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, first.center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, first.center());
        QCOMPARE(window->PageControl->currentWidget(), window->tsCheckPassword);
        QCOMPARE(window->editPassword->text(), QStringLiteral("qwertyuiop"));
        QCOMPARE(window->editPassword->selectedText(), QStringLiteral("qwertyuiop"));
        QCOMPARE(QApplication::focusWidget(), window->editPassword);
        QTRY_VERIFY(window->vtIssues->RowCount() >= 2);
    }

    void ClosingDuringALongBatchEndsPromptly()
    {
        auto window = MakeWindow();
        window->sePasswordsCount->setValue(1000);
        window->sePasswordLength->setValue(100);
        window->actGenerateExecute();
        QTRY_VERIFY(window->vtPasswords->RowCount() >= 1);

        int added = 0;
        // Counts any row that arrives after the close.
        connect(window->vtPasswords->model(), &QAbstractItemModel::rowsInserted,
                [&added] { ++added; });
        window->close();
        QVERIFY(window->Ending());
        // Closing empties the list at once.
        QCOMPARE(window->vtPasswords->RowCount(), 0);
        QTest::qWait(50);
        window.reset();  // waits for both workers, serving their calls meanwhile
        QCOMPARE(added, 0);
        // The settings are still written while the window closes.
        QVERIFY(QFile::exists(ConfigFile()));
    }

    void EditorMenuServesTheEntryFields()
    {
        auto window = MakeWindow();
        QApplication::clipboard()->setText(QStringLiteral("pasted"));
        TEditorMenu& menu = *window->pmEditors;
        const struct
        {
            QWidget* field;
            bool selectAll;
        } cases[] = {{window->memoAllowedChars, true},
                     {window->editPassword, false},
                     {window->sePasswordLength, true},
                     {window->sePasswordsCount, true}};
        for (const auto& c : cases) {
            menu.pmEditorsPopup(c.field);
            QCOMPARE(menu.Target(), c.field);
            QVERIFY(!menu.mnEditCut->isEnabled());
            QVERIFY(!menu.mnEditDelete->isEnabled());
            QVERIFY(menu.mnEditPaste->isEnabled());
            QCOMPARE(menu.mnEditSelectAll->isEnabled(), c.selectAll);
        }
    }

    void SkinChangesRecolourBarsAndRows()
    {
        auto window = MakeWindow();
        const struct
        {
            TColor border;
            TColor edit;
            TColor fill;
            TColor outline;
            TColor shaded;
        } cases[] = {
            // Dark border: outlined in the border colour, filled 40 lighter (saturating).
            {RgbColor(20, 60, 230), RgbColor(255, 255, 255), RgbColor(60, 100, 255),
             RgbColor(20, 60, 230), RgbColor(240, 240, 240)},
            // Light border: filled in the border colour, outlined 40 darker (saturating).
            {RgbColor(250, 200, 30), RgbColor(10, 20, 250), RgbColor(250, 200, 30),
             RgbColor(210, 160, 0), RgbColor(0, 5, 235)},
        };
        for (const auto& c : cases) {
            // The built-in skin with only Border and Edit changed.
            TSkinColors skin = TSkinManager::BuiltInSkin();
            skin.Border = c.border;
            skin.Edit = c.edit;
            window->SkinManager->SetSkin(skin);
            QCOMPARE(window->vtPasswords->BarFillColor(), c.fill);
            QCOMPARE(window->vtPasswords->BarOutlineColor(), c.outline);
            for (const TRecordView* view :
                 std::initializer_list<const TRecordView*>{window->vtPasswords, window->vtIssues}) {
                QCOMPARE(view->BaseRowColor(), c.edit);
                // Shaded rows are the Edit colour with 15 less per channel, floored at 0: white
                // becomes 240, and (10, 20, 250) becomes (0, 5, 235).
                QCOMPARE(view->ShadedRowColor(), c.shaded);
            }
        }
    }

    void ExceptionsReachingTheEventLoopAreDropped()
    {
        auto window = MakeWindow();
        bool after = false;
        // Both timers are queued in order; if the throw ended the loop, after would never become
        // true.
        QTimer::singleShot(0, window.get(), [] { throw std::runtime_error("action failed"); });
        QTimer::singleShot(0, window.get(), [&after] { after = true; });
        QTRY_VERIFY(after);
        // Dropped quietly: no message reaches the user.
        QVERIFY(Messages.isEmpty());
    }

    // The window is not on X here, even with an X server named in DISPLAY (as beside a
    // Wayland desktop): its own mouse events give the pointer, not X's pointer.
    void PointerComesFromTheProgramsOwnMouseEventsOffX()
    {
        const QByteArray display = qgetenv("DISPLAY");
        // A virtual X server, when one can be started, so that DISPLAY names a live server.
        TVirtualDisplay server;
        if (server.Running()) {
            qputenv("DISPLAY", QByteArray::fromStdString(server.DisplayName()));
        } else {
            qunsetenv("DISPLAY");
        }
        TDesktopPointerSource source;
        TPointerTracker tracker(source);
        // Before any mouse event the source has no position, and asking for one throws.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, (void)source.GetPosition());
        auto window = MakeWindow();
        qApp->installEventFilter(&tracker);
        // Local (7, 9) and global (407, -3): the source must take the global point, its negative y
        // unchanged.
        QMouseEvent move(QEvent::MouseMove, QPointF(7, 9), QPointF(407, -3), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(window->memoAllowedChars, &move);
        const TPointerPosition position = source.GetPosition();
        QCOMPARE(position.X, 407);
        QCOMPARE(position.Y, -3);
        qApp->removeEventFilter(&tracker);
        // DISPLAY is restored as it was, or unset if it was empty.
        if (display.isEmpty()) {
            qunsetenv("DISPLAY");
        } else {
            qputenv("DISPLAY", display);
        }
    }

    void TerminationSignalReachesTheEventLoop()
    {
        int calls = 0;
        // The callback counts each signal passed to the event loop.
        TExitSignals exitSignals([&calls] { ++calls; });
        // raise sends the signal to this process; QTRY gives the event loop time to pass it on.
        std::raise(SIGTERM);
        QTRY_COMPARE(calls, 1);
        std::raise(SIGINT);
        QTRY_COMPARE(calls, 2);
        std::raise(SIGHUP);
        QTRY_COMPARE(calls, 3);
    }

    void UnplannedExitRunsItsStepOnTheOwningThreadOnly()
    {
        int calls = 0;
        // No guard is armed, so there is nothing to run.
        QVERIFY(!TUnplannedExitGuard::RunBeforeExit());
        {
            const TUnplannedExitGuard guard([&calls] { ++calls; });
            bool armed = false;
            // From another thread, RunBeforeExit reports true but does not run the step.
            std::thread([&armed] { armed = TUnplannedExitGuard::RunBeforeExit(); }).join();
            QVERIFY(armed);
            QCOMPARE(calls, 0);  // another thread may not touch the window
            QVERIFY(TUnplannedExitGuard::RunBeforeExit());  // nor take the step away from it
            QCOMPARE(calls, 1);
        }
        {
            const TUnplannedExitGuard guard([&calls] {
                ++calls;
                // A step that throws still counts as run, and the guard is spent.
                throw std::runtime_error("settings not written");
            });
            QVERIFY(TUnplannedExitGuard::RunBeforeExit());
            QCOMPARE(calls, 2);
            QVERIFY(!TUnplannedExitGuard::RunBeforeExit());  // once only
        }
        const TUnplannedExitGuard guard([&calls] { ++calls; });
        // A new guard arms again once the earlier one is gone.
        QVERIFY(TUnplannedExitGuard::RunBeforeExit());
        QCOMPARE(calls, 3);
        // Gone: main's own return is an ordinary exit.
    }

    void UnplannedExitGuardsNestTheStartsAndTheWindows()
    {
        QString steps;
        {
            const TUnplannedExitGuard start([&steps] { steps += QLatin1Char('s'); });
            {
                const TUnplannedExitGuard window([&steps] { steps += QLatin1Char('w'); });
                // Runs the innermost guard's step, the window's, only.
                QVERIFY(TUnplannedExitGuard::RunBeforeExit());
            }
            // Taken by the exit under way: nothing is armed again.
            QVERIFY(!TUnplannedExitGuard::RunBeforeExit());
        }
        QCOMPARE(steps, QStringLiteral("w"));
        const TUnplannedExitGuard start([&steps] { steps += QLatin1Char('s'); });
        {
            const TUnplannedExitGuard window([&steps] { steps += QLatin1Char('w'); });
        }
        // The window gone, the start's guard covers the way out again.
        QVERIFY(TUnplannedExitGuard::RunBeforeExit());
        // "ws": the first exit ran the window's step, and the second the start's.
        QCOMPARE(steps, QStringLiteral("ws"));
    }
};

int main(int argc, char** argv)
{
    return RunWindowTest<TMainWindowTest>(argc, argv);
}

#include "unitMainTest.moc"
