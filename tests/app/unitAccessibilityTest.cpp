#include <functional>
#include <memory>
#include <vector>

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <QtTest>

#include "app/orvaneImages.h"
#include "app/unitAlphaDialogs.h"
#include "app/unitDlgAbout.h"
#include "app/unitIssueView.h"
#include "app/unitMain.h"
#include "app/unitPasswordView.h"
#include "app/unitSpinField.h"
#include "app/unitWebSite.h"
#include "model/unitIssue.h"
#include "tests/app/windowTestMain.h"

using namespace kestrix;

namespace {

// What the window told a screen reader, in order.
struct TToldEvent
{
    QAccessible::Event Type;
    QObject* Object;
    int Child;
    QString Description;  // for a description change, the new description
};

std::vector<TToldEvent>* Told = nullptr;

void RecordEvent(QAccessibleEvent* event)
{
    if (Told == nullptr) {
        return;
    }
    QString description;
    if (event->type() == QAccessible::DescriptionChanged) {
        if (QAccessibleInterface* accessible = event->accessibleInterface()) {
            description = accessible->text(QAccessible::Description);
        }
    }
    Told->push_back({event->type(), event->object(), event->child(), description});
}

// Takes the screen reader's place for its life: every event the widgets send lands in Events.
class TScreenReader final
{
public:
    TScreenReader()
    {
        Told = &Events;
        QAccessible::installUpdateHandler(RecordEvent);
        // What the desktop's bridge does once a reader listens; widgets send nothing before.
        Platform()->setActive(true);
    }
    ~TScreenReader()
    {
        Platform()->setActive(false);
        QAccessible::installUpdateHandler(nullptr);
        Told = nullptr;
    }
    TScreenReader(const TScreenReader&) = delete;
    TScreenReader& operator=(const TScreenReader&) = delete;

    // Events of one kind about object (null: any object).
    [[nodiscard]] std::vector<TToldEvent> Of(QAccessible::Event type, QObject* object) const
    {
        std::vector<TToldEvent> found;
        for (const TToldEvent& event : Events) {
            if (event.Type == type && (object == nullptr || event.Object == object)) {
                found.push_back(event);
            }
        }
        return found;
    }

    std::vector<TToldEvent> Events;

private:
    static QPlatformAccessibility* Platform()
    {
        QPlatformAccessibility* platform =
            QGuiApplicationPrivate::platformIntegration()->accessibility();
        Q_ASSERT(platform != nullptr);
        return platform;
    }
};

// Runs the event loop until it would wait, so the idle-time action updates run.
void RunIdle()
{
    QEventLoop loop;
    QTimer::singleShot(0, &loop, &QEventLoop::quit);
    loop.exec();
}

// Dark pixels of a widget as drawn: a focus ring's dots among light surfaces.
int DarkPixels(QWidget* widget)
{
    const QImage image = widget->grab().toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
        }
    }
    return count;
}

QAccessibleInterface* Accessible(QObject* object)
{
    return QAccessible::queryAccessibleInterface(object);
}

}  // namespace

class TAccessibilityTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> Folder;
    QStringList Messages;
    std::vector<QUrl> Opened;

    std::unique_ptr<TfrmMain> MakeWindow()
    {
        TMainWindowHooks hooks;
        hooks.ConfigFile = Folder->filePath(QStringLiteral("config.dat")).toStdString();
        hooks.ShowMessage = [this](const QString& message, const QString& /*buttons*/) {
            Messages << message;
        };
        auto window = std::make_unique<TfrmMain>(hooks);
        window->show();
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window.get())) {
            qWarning("window not active");
        }
        return window;
    }

    // Runs a batch from the Generate button as a keyboard user does and waits until its last
    // row is shown and the buttons are back.
    static void GenerateByKeyboard(TfrmMain& window, int count)
    {
        window.sePasswordsCount->setValue(count);
        window.sePasswordLength->setValue(12);
        window.btnGenerate->setFocus(Qt::TabFocusReason);
        QTest::keyClick(window.btnGenerate, Qt::Key_Space);
        QTRY_VERIFY_WITH_TIMEOUT(!window.IsGenerating(), 60000);
        QTRY_COMPARE(window.vtPasswords->RowCount(), count);
        QTRY_VERIFY(window.vtPasswords->Settled());
        RunIdle();
    }

private slots:
    void init()
    {
        Folder = std::make_unique<QTemporaryDir>();
        QVERIFY(Folder->isValid());
        Messages.clear();
        Opened.clear();
        SetWebPageOpener([this](const QUrl& location) { Opened.push_back(location); });
    }

    void cleanup()
    {
        SetWebPageOpener({});
        Folder.reset();
    }

    // Rows added while the user types elsewhere move no reader there; walking the list does.
    void OnlyTheFocusedListReportsItsCurrentRow()
    {
        auto window = MakeWindow();
        window->PageControl->setCurrentWidget(window->tsCheckPassword);
        window->editPassword->setFocus(Qt::TabFocusReason);
        TScreenReader reader;
        TIssueList findings;
        AddIssue(&findings, kIssueSuggestion, "Add numbers.");
        AddIssue(&findings, kIssueWarning, "Contains a word.");
        window->ShowCheckResult(45, 86, findings);
        window->AddPassword("s3cret", 45, 86);
        QTRY_VERIFY(window->vtIssues->Settled() && window->vtPasswords->Settled());
        QCOMPARE(window->vtIssues->RowCount(), 4);
        for (QObject* list : {static_cast<QObject*>(window->vtIssues),
                              static_cast<QObject*>(window->vtPasswords)}) {
            for (const QAccessible::Event type :
                 {QAccessible::Focus, QAccessible::SelectionAdd, QAccessible::SelectionRemove}) {
                QVERIFY2(reader.Of(type, list).empty(), qPrintable(list->objectName()));
            }
        }
        QCOMPARE(QApplication::focusWidget(), window->editPassword);

        // The user walks up the findings: each step is told as the focus moving there.
        window->vtIssues->setFocus(Qt::TabFocusReason);
        reader.Events.clear();
        QTest::keyClick(window->vtIssues, Qt::Key_Up);
        const std::vector<TToldEvent> focus = reader.Of(QAccessible::Focus, window->vtIssues);
        QCOMPARE(focus.size(), 1u);
        QAccessibleInterface* cell = Accessible(window->vtIssues)->child(focus.front().Child);
        QVERIFY(cell != nullptr);
        QCOMPARE(cell->text(QAccessible::Name), QStringLiteral("Suggestion: Add numbers."));
    }

    // A batch is told once, whatever its size; rows are told as the user walks to them.
    void BatchIsAnnouncedOnceWhateverItsSize()
    {
        auto window = MakeWindow();
        std::vector<std::size_t> told;
        for (const int count : {10, 1000}) {
            TScreenReader reader;
            GenerateByKeyboard(*window, count);
            const std::vector<TToldEvent> news =
                reader.Of(QAccessible::DescriptionChanged, window->vtPasswords);
            QCOMPARE(news.size(), 1u);
            QCOMPARE(news.front().Description, QStringLiteral("%1 passwords generated").arg(count));
            // What the list and its parts told; model changes only refresh what the reader
            // has cached and are not spoken.
            std::size_t events = 0;
            for (const TToldEvent& event : reader.Events) {
                bool aboutTheList = false;
                for (QObject* part = event.Object; part != nullptr; part = part->parent()) {
                    aboutTheList = aboutTheList || part == window->vtPasswords;
                }
                events += aboutTheList && event.Type != QAccessible::TableModelChanged ? 1 : 0;
            }
            told.push_back(events);
        }
        // The announcement, and the scroll bar once it appears: nothing per row.
        QVERIFY2(
            told[0] <= 2 && told[1] <= 2,
            qPrintable(QStringLiteral("%1 events for 10, %2 for 1000").arg(told[0]).arg(told[1])));

        window->GenerationStarted();
        window->AddPassword("alone", 20, 38);
        TScreenReader reader;
        window->GenerationFinished();
        QCOMPARE(
            reader.Of(QAccessible::DescriptionChanged, window->vtPasswords).front().Description,
            QStringLiteral("1 password generated"));
    }

    // The button pressed greys out; the focus goes to its twin, not into the list.
    void GenerateAndStopKeepTheFocus()
    {
        auto window = MakeWindow();
        window->sePasswordsCount->setValue(1000);
        window->sePasswordLength->setValue(100);
        window->btnGenerate->setFocus(Qt::TabFocusReason);
        TScreenReader reader;
        QTest::keyClick(window->btnGenerate, Qt::Key_Space);
        RunIdle();
        QVERIFY(window->IsGenerating());
        QCOMPARE(QApplication::focusWidget(), window->btnStop);
        QTest::keyClick(window->btnStop, Qt::Key_Space);
        QTRY_VERIFY(!window->IsGenerating());
        RunIdle();
        QCOMPARE(QApplication::focusWidget(), window->btnGenerate);
        QVERIFY(reader.Of(QAccessible::Focus, window->vtPasswords).empty());
    }

    // The pictures are buttons with a menu, which the keyboard opens on its first item.
    void PicturesOpenTheirMenuOnTheFirstItem()
    {
        auto window = MakeWindow();
        const struct
        {
            TorvaneImage* image;
            QMenu* menu;
        } cases[] = {{window->bimPresets, window->pmPresets},
                     {window->bimInclude, window->pmInclude},
                     {window->bimExclude, window->pmExclude}};
        for (const auto& c : cases) {
            QAccessibleInterface* picture = Accessible(c.image);
            QCOMPARE(picture->role(), QAccessible::ButtonMenu);
            QVERIFY(picture->state().hasPopup);
            QVERIFY(picture->state().focusable);

            c.image->setFocus(Qt::TabFocusReason);
            TScreenReader reader;
            QTest::keyClick(c.image, Qt::Key_Space);
            QTRY_VERIFY(c.menu->isVisible());
            QCOMPARE(c.menu->activeAction(), c.menu->actions().constFirst());
            const std::vector<TToldEvent> focus = reader.Of(QAccessible::Focus, c.menu);
            QVERIFY(!focus.empty());
            QCOMPARE(focus.back().Child, 0);
            c.menu->close();
        }
        // With the mouse the menu opens on no item, as menus do.
        QTest::mouseClick(window->bimPresets, Qt::LeftButton);
        QTRY_VERIFY(window->pmPresets->isVisible());
        QCOMPARE(window->pmPresets->activeAction(), nullptr);
        window->pmPresets->close();
    }

    // The rating is told where the user types, in the words the page shows.
    void CheckResultIsSpoken()
    {
        auto window = MakeWindow();
        window->PageControl->setCurrentWidget(window->tsCheckPassword);
        window->editPassword->setFocus(Qt::TabFocusReason);
        QAccessibleInterface* bar = Accessible(window->pbPasswordStrength);
        const QString scale = bar->text(QAccessible::Description);
        QCOMPARE(scale, QStringLiteral("Weak password to strong password"));
        TScreenReader reader;
        TIssueList findings;
        const struct
        {
            std::int32_t bits;
            std::int32_t quality;
            const char* told;
        } cases[] = {
            {45, 86,
             "Password strength: 45 bits. Should protect you against patient script "
             "kiddies."},
            {45, 86,
             "Password strength: 45 bits. Should protect you against patient script "
             "kiddies."},  // the same again is told again
            {110, 100,
             "Password strength: 110 bits. Should protect you against mortal "
             "civilizations."},
        };
        for (const auto& c : cases) {
            reader.Events.clear();
            window->ShowCheckResult(c.bits, c.quality, findings);
            const std::vector<TToldEvent> news =
                reader.Of(QAccessible::DescriptionChanged, window->pbPasswordStrength);
            QCOMPARE(news.size(), 1u);
            QCOMPARE(news.front().Description, QString::fromLatin1(c.told));
            QTRY_VERIFY(window->vtIssues->Settled());
            QAccessibleInterface* findingsTable = Accessible(window->vtIssues);
            const QString shown =
                findingsTable->tableInterface()->cellAt(0, 0)->text(QAccessible::Name) +
                QStringLiteral(" ") +
                findingsTable->tableInterface()->cellAt(1, 0)->text(QAccessible::Name);
            QCOMPARE(shown, QString::fromLatin1(c.told));
        }
        QCOMPARE(QApplication::focusWidget(), window->editPassword);

        // A refused entry takes the result away, and the bar stands for the scale again.
        window->editPassword->clear();
        window->btnCheckClick();
        QCOMPARE(bar->text(QAccessible::Description), scale);
    }

    // Every control shows the focus when it has it.
    void FocusIsVisibleEverywhere()
    {
        auto window = MakeWindow();
        window->setAttribute(Qt::WA_KeyboardFocusChange);  // as after a Tab

        // The findings' selection tells a focused list from one that is not.
        TIssueList findings;
        window->PageControl->setCurrentWidget(window->tsCheckPassword);
        window->ShowCheckResult(45, 86, findings);
        QTRY_VERIFY(window->vtIssues->Settled());
        TIssueView* issues = window->vtIssues;
        const QPoint inSelection = issues->visualRect(issues->currentIndex()).center() +
                                   QPoint(200, 0) + issues->viewport()->pos();
        issues->setFocus(Qt::TabFocusReason);
        const QColor focused = issues->grab().toImage().pixelColor(inSelection);
        window->editPassword->setFocus(Qt::TabFocusReason);
        const QColor unfocused = issues->grab().toImage().pixelColor(inSelection);
        const int difference = std::abs(focused.red() - unfocused.red()) +
                               std::abs(focused.green() - unfocused.green()) +
                               std::abs(focused.blue() - unfocused.blue());
        QVERIFY2(difference >= 48,
                 qPrintable(focused.name() + QStringLiteral(" against ") + unfocused.name()));

        // The empty password list and the memo show a ring.
        window->PageControl->setCurrentWidget(window->tsGeneratePasswords);
        for (QWidget* control :
             std::initializer_list<QWidget*>{window->vtPasswords, window->memoAllowedChars}) {
            window->sePasswordLength->setFocus(Qt::TabFocusReason);
            const int without = DarkPixels(control);
            control->setFocus(Qt::TabFocusReason);
            QVERIFY2(DarkPixels(control) > without + 100,
                     qPrintable(QStringLiteral("%1: %2 against %3")
                                    .arg(control->metaObject()->className())
                                    .arg(DarkPixels(control))
                                    .arg(without)));
        }

        // The OK buttons of the message dialog and the About box, as they open.
        TAlphaDialog message;
        message.LayOut(QStringLiteral("Error"), QStringLiteral("Please specify a password."),
                       QStringLiteral("OK"), kDialogError);
        TDlgAbout about;
        for (QPushButton* ok : {message.Buttons().front(), about.btnOK}) {
            QDialog* dialog = qobject_cast<QDialog*>(ok->window());
            dialog->show();
            dialog->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(dialog));
            QVERIFY(ok->hasFocus());
            const int withFocus = DarkPixels(ok);
            ok->clearFocus();
            QVERIFY2(withFocus > DarkPixels(ok) + 40, qPrintable(dialog->windowTitle()));
            dialog->hide();
        }
    }

    // The smaller things a reader is told, or no longer told.
    void ReaderIsToldNamesAndRolesThatFit()
    {
        auto window = MakeWindow();
        // No hidden header shows up as a column named "1".
        QAccessibleTableInterface* findings = Accessible(window->vtIssues)->tableInterface();
        QVERIFY(findings->columnDescription(0) != QStringLiteral("1"));
        for (int child = 0; child < Accessible(window->vtIssues)->childCount(); ++child) {
            QVERIFY(Accessible(window->vtIssues)->child(child)->text(QAccessible::Name) !=
                    QStringLiteral("1"));
        }
        QCOMPARE(Accessible(window->vtPasswords)->tableInterface()->columnDescription(1),
                 QStringLiteral("Bits"));

        // Returning to a page passes through no "layered pane".
        auto* pages = window->PageControl->findChild<QStackedWidget*>();
        QVERIFY(pages != nullptr);
        QVERIFY(Accessible(pages)->role() != QAccessible::LayeredPane);

        // The password field's description says something its label does not.
        const QString description =
            Accessible(window->editPassword)->text(QAccessible::Description);
        QVERIFY(!description.isEmpty());
        QVERIFY(!description.contains(QStringLiteral("Enter a password")));

        // Every picture has a name, in the window and in both dialogs.
        TDlgAbout about;
        TAlphaDialog message;
        message.LayOut(QStringLiteral("Error"), QStringLiteral("Please specify a password."),
                       QStringLiteral("OK"), kDialogError);
        for (QWidget* top : std::initializer_list<QWidget*>{window.get(), &about, &message}) {
            std::vector<QWidget*> pictures;
            for (QLabel* label : top->findChildren<QLabel*>()) {
                if (!label->pixmap().isNull()) {
                    pictures.push_back(label);
                }
            }
            for (TorvaneImage* image : top->findChildren<TorvaneImage*>()) {
                pictures.push_back(image);
            }
            QVERIFY(!pictures.empty());
            for (QWidget* picture : pictures) {
                QVERIFY2(!Accessible(picture)->text(QAccessible::Name).isEmpty(),
                         qPrintable(top->windowTitle()));
            }
        }

        // The About box's link is reached by Tab and followed by Enter.
        about.show();
        QVERIFY(QTest::qWaitForWindowActive(&about));
        QCOMPARE(QApplication::focusWidget(), about.btnOK);
        QTest::keyClick(about.btnOK, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), about.lSite);
        QTest::keyClick(about.lSite, Qt::Key_Return);
        QCOMPARE(Opened, std::vector<QUrl>{WebPageUrl(QString())});
        QVERIFY(about.isVisible());
    }

    // A password cell is text a reader spells character by character; the cells a reader
    // meets are the same each time, until the rows change.
    void PasswordCellsCanBeSpelled()
    {
        auto window = MakeWindow();
        window->GenerationStarted();
        window->AddPassword("k2#Q", 24, 46);
        QTRY_VERIFY(window->vtPasswords->Settled());
        QAccessibleInterface* list = Accessible(window->vtPasswords);
        QCOMPARE(list->role(), QAccessible::Table);
        QCOMPARE(list->tableInterface()->rowCount(), 1);
        QAccessibleInterface* cell = list->tableInterface()->cellAt(0, 0);
        QCOMPARE(list->tableInterface()->cellAt(0, 0), cell);
        QCOMPARE(list->child(list->indexOfChild(cell)), cell);
        QCOMPARE(cell->role(), QAccessible::Cell);
        QCOMPARE(cell->tableCellInterface()->columnHeaderCells().front()->text(QAccessible::Name),
                 QStringLiteral("Password"));
        QAccessibleTextInterface* text = cell->textInterface();
        QVERIFY(text != nullptr);
        QCOMPARE(text->characterCount(), 4);
        QStringList spelled;
        for (int offset = 0; offset < text->characterCount(); ++offset) {
            text->setCursorPosition(offset);
            int start = 0;
            int end = 0;
            spelled << text->textAtOffset(text->cursorPosition(), QAccessible::CharBoundary, &start,
                                          &end);
        }
        QCOMPARE(spelled, QStringList({"k", "2", "#", "Q"}));
        QCOMPARE(list->tableInterface()->cellAt(0, 1)->textInterface()->text(0, 99),
                 QStringLiteral("24 bits"));

        // The findings are a list of items, without a header row.
        QAccessibleInterface* findings = Accessible(window->vtIssues);
        QCOMPARE(findings->role(), QAccessible::List);
        QCOMPARE(findings->childCount(), 0);
    }

    // Enter on a password does what a double click does: the check page rates it.
    void EnterOnAPasswordChecksIt()
    {
        auto window = MakeWindow();
        window->GenerationStarted();
        window->AddPassword("qwertyuiop", 10, 19);
        window->AddPassword("zebra-Lamp-42", 60, 100);
        window->vtPasswords->setFocus(Qt::TabFocusReason);
        QTest::keyClick(window->vtPasswords, Qt::Key_Up);
        QTest::keyClick(window->vtPasswords, Qt::Key_Return);
        QCOMPARE(window->PageControl->currentWidget(), window->tsCheckPassword);
        QCOMPARE(window->editPassword->text(), QStringLiteral("qwertyuiop"));
        QCOMPARE(QApplication::focusWidget(), window->editPassword);
    }
};

int main(int argc, char** argv)
{
    return RunWindowTest<TAccessibilityTest>(argc, argv);
}

#include "unitAccessibilityTest.moc"
