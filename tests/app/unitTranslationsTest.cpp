/*
 * Builds the main window, the About box and the message dialog in English and again in German, and
 * checks that every visible or spoken text changes, that German captions fit their controls and
 * columns, and that access keys stay unique. CaptionsOf walks a window's widgets and menus in
 * build order, so the two language runs line up index by index. CaptionsThatDoNotFit measures each
 * caption against the room its control leaves it. Every test gets a fresh temporary settings
 * folder in init, and cleanup removes and deletes every installed translator, so no test inherits
 * another's language.
 */
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTranslator>

#include <QtTest>

#include "app/unitAlphaDialogs.h"
#include "app/unitDlgAbout.h"
#include "app/unitEditorMenu.h"
#include "app/unitEngineTexts.h"
#include "app/unitFonts.h"
#include "app/unitIssueView.h"
#include "app/unitMain.h"
#include "app/unitPasswordView.h"
#include "app/unitTranslations.h"
#include "engine/unitEntropy.h"
#include "model/unitIssue.h"
#include "support/unitCounter.h"
#include "support/unitPointerSource.h"

using namespace kestrix;

namespace {

// The locale handed to InstallTranslations by InstallGerman.
const QLocale kGerman(QLocale::German, QLocale::Germany);

// A caption and where it was found, to name a failure.
struct TCaption
{
    QString Where;
    QString Text;
};

// Every ampersand is removed, so the text is measured as drawn, without its access-key marker.
QString Plain(const QString& caption)
{
    QString text = caption;
    text.remove(QLatin1Char('&'));
    return text;
}

// Only the menu's own actions are read, with separators skipped; each caption is tagged with the
// given place plus " menu item".
void AddMenu(std::vector<TCaption>& captions, const QString& where, const QMenu& menu)
{
    for (const QAction* action : menu.actions()) {
        if (!action->isSeparator()) {
            captions.push_back({where + QStringLiteral(" menu item"), action->text()});
        }
    }
}

// Every text a user sees or hears in a window and its menus, in the order it was built.
std::vector<TCaption> CaptionsOf(QWidget& window)
{
    // The title comes first, so it pairs with the title of the other language's run.
    std::vector<TCaption> captions;
    captions.push_back({QStringLiteral("title"), window.windowTitle()});
    // Tooltip, accessible name and accessible description are pushed for every widget, even when
    // empty; the filter below drops the empty ones.
    for (const QWidget* widget : window.findChildren<QWidget*>()) {
        const QString name = QString::fromLatin1(widget->metaObject()->className());
        if (const auto* label = qobject_cast<const QLabel*>(widget)) {
            captions.push_back({name, label->text()});
        }
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
            captions.push_back({name, button->text()});
        }
        if (const auto* tabs = qobject_cast<const QTabBar*>(widget)) {
            for (int tab = 0; tab < tabs->count(); ++tab) {
                captions.push_back({QStringLiteral("tab"), tabs->tabText(tab)});
            }
        }
        if (const auto* header = qobject_cast<const QHeaderView*>(widget)) {
            for (int section = 0; section < header->count(); ++section) {
                captions.push_back(
                    {QStringLiteral("column"),
                     header->model()->headerData(section, Qt::Horizontal).toString()});
            }
        }
        if (const auto* menu = qobject_cast<const QMenu*>(widget)) {
            AddMenu(captions, QStringLiteral("pop-up"), *menu);
        }
        captions.push_back({name + QStringLiteral(" hint"), widget->toolTip()});
        captions.push_back({name + QStringLiteral(" name"), widget->accessibleName()});
        captions.push_back(
            {name + QStringLiteral(" description"), widget->accessibleDescription()});
    }
    // A caption is dropped when it has no two ASCII letters in a row, which also drops empty texts
    // and bare numbers such as "41". It is also dropped when it is exactly 32 upper-case hex
    // digits, or a lower-case dotted name ending in letters.
    std::erase_if(captions, [](const TCaption& caption) {
        // Texts that are no words: the pool's digest, numbers, the web site's host.
        static const QRegularExpression digest(QStringLiteral("^[0-9A-F]{32}$"));
        static const QRegularExpression host(QStringLiteral("^[a-z0-9.-]+\\.[a-z]+$"));
        static const QRegularExpression word(QStringLiteral("[A-Za-z]{2}"));
        return digest.match(caption.Text).hasMatch() || host.match(caption.Text).hasMatch() ||
               !caption.Text.contains(word);
    });
    return captions;
}

// Adds what the generic walk cannot reach: each menu-bar title with the items of its menu, then
// the editor pop-up. Every menu-bar action must carry a menu, since it is dereferenced.
std::vector<TCaption> CaptionsOf(TfrmMain& window)
{
    std::vector<TCaption> captions = CaptionsOf(static_cast<QWidget&>(window));
    for (const QAction* bar : window.menuBar()->actions()) {
        captions.push_back({QStringLiteral("menu bar"), bar->text()});
        AddMenu(captions, bar->text(), *bar->menu());
    }
    AddMenu(captions, QStringLiteral("editor"), *window.pmEditors->Menu());
    return captions;
}

// The room a push button or check box leaves its caption: its contents, less the picture.
int CaptionRoom(const QAbstractButton& button)
{
    // The option is filled as the button would fill it, so the style reports the same contents
    // rectangle it paints into.
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    option.icon = button.icon();
    option.iconSize = button.iconSize();
    const bool checkBox = qobject_cast<const QCheckBox*>(&button) != nullptr;
    const QRect contents = button.style()->subElementRect(
        checkBox ? QStyle::SE_CheckBoxContents : QStyle::SE_PushButtonContents, &option, &button);
    int room = contents.width();
    if (!checkBox) {
        // A push button loses the button margin on both sides; a check box's contents rectangle
        // already leaves out its indicator.
        room -= 2 * button.style()->pixelMetric(QStyle::PM_ButtonMargin, &option, &button);
    }
    if (!button.icon().isNull()) {
        room -= button.iconSize().width() + 4;  // the gap the style leaves after the picture
    }
    return room;
}

// Overlapping side by side, not stacked: a caption laid over the line under it is the form's
// own design.
bool SameLine(const QRect& one, const QRect& other)
{
    // Both edges count as inside. For one at (0,0,100,20) and another at (90,5,50,20), the boxes
    // meet, and the centre heights 10 and 15 each lie in the other box, so they share a line.
    // Moved to y=15, the second box's centre at 25 falls below the first, so the pair counts as
    // stacked.
    const auto within = [](int y, const QRect& box) { return y >= box.top() && y <= box.bottom(); };
    return one.intersects(other) && within(one.center().y(), other) &&
           within(other.center().y(), one);
}

// What does not fit, one line each; empty when every caption fits its control.
QStringList CaptionsThatDoNotFit(QWidget& window)
{
    QStringList faults;
    const auto check = [&faults](const QString& where, const QString& text, const QFont& font,
                                 int room) {
        // A caption with line breaks needs the width of its widest line.
        int needed = 0;
        for (const QString& line : Plain(text).split(QLatin1Char('\n'))) {
            needed = std::max(needed, QFontMetrics(font).horizontalAdvance(line));
        }
        if (needed > room) {
            // One line per fault, for example: name "caption": 120 pixels in 96.
            faults << QStringLiteral("%1 \"%2\": %3 pixels in %4")
                          .arg(where, text)
                          .arg(needed)
                          .arg(room);
        }
    };
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        // The object name is preferred; the class name stands in when it is empty.
        const QString name = widget->objectName().isEmpty()
                                 ? QString::fromLatin1(widget->metaObject()->className())
                                 : widget->objectName();
        if (auto* label = qobject_cast<QLabel*>(widget);
            label != nullptr && !label->text().isEmpty()) {
            // Word-wrapped labels break to fit, so only their overflow and overlap are checked.
            if (!label->wordWrap()) {
                check(name, label->text(), label->font(), label->contentsRect().width());
            }
            // A label that grew must not run into its neighbours or out of its parent.
            const QWidget* parent = label->parentWidget();
            // A label inside the window always has a parent widget, so parentWidget is not null
            // here.
            if (label->geometry().right() > parent->contentsRect().right()) {
                faults << QStringLiteral("\"%1\" runs out of its parent").arg(label->text());
            }
            for (const QWidget* sibling :
                 parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                // Hidden siblings are skipped, and the label is never compared with itself.
                if (sibling != label && sibling->isVisibleTo(parent) &&
                    SameLine(sibling->geometry(), label->geometry())) {
                    faults << QStringLiteral("\"%1\" overlaps a %2")
                                  .arg(label->text(),
                                       QString::fromLatin1(sibling->metaObject()->className()));
                }
            }
        }
        // Buttons with no text, such as picture-only buttons, are not measured.
        if (auto* button = qobject_cast<QAbstractButton*>(widget);
            button != nullptr && !button->text().isEmpty()) {
            check(name, button->text(), button->font(), CaptionRoom(*button));
        }
        if (auto* tabs = qobject_cast<QTabBar*>(widget)) {
            int total = 0;
            for (int tab = 0; tab < tabs->count(); ++tab) {
                // Each tab is measured against its own rectangle, and the widths are summed for
                // the check below.
                check(QStringLiteral("tab"), tabs->tabText(tab), tabs->font(),
                      tabs->tabRect(tab).width());
                total += tabs->tabRect(tab).width();
            }
            // Tabs wider than the bar would hide behind scroll arrows.
            if (total > tabs->parentWidget()->width()) {
                faults << QStringLiteral("tabs take %1 of %2 pixels")
                              .arg(total)
                              .arg(tabs->parentWidget()->width());
            }
        }
        if (auto* header = qobject_cast<QHeaderView*>(widget);
            header != nullptr && !header->isHidden()) {
            // The header margin is taken off both sides of each section.
            const int margin =
                header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
            for (int section = 0; section < header->count(); ++section) {
                check(QStringLiteral("column"),
                      header->model()->headerData(section, Qt::Horizontal).toString(),
                      header->font(), header->sectionSize(section) - 2 * margin);
            }
        }
        // Each item is measured against the width of its whole row.
        if (auto* menu = qobject_cast<QMenu*>(widget)) {
            for (QAction* action : menu->actions()) {
                if (!action->isSeparator()) {
                    check(QStringLiteral("menu item"), action->text(), menu->font(),
                          menu->actionGeometry(action).width());
                }
            }
        }
    }
    return faults;
}

// Letters after "&" within one menu or bar; each must open one thing only.
QStringList RepeatedAccessKeys(const QList<QAction*>& actions)
{
    // Keys are compared in lower case, so "&File" and "&find" clash. Only the later action's text
    // is reported.
    QStringList seen;
    QStringList repeated;
    for (const QAction* action : actions) {
        const qsizetype amp = action->text().indexOf(QLatin1Char('&'));
        // Texts with no ampersand, or with one as the last character, have no key.
        if (amp < 0 || amp + 1 >= action->text().size()) {
            continue;
        }
        // For "&Datei" the ampersand is at 0, so the key is "d".
        const QString key = action->text().mid(amp + 1, 1).toLower();
        if (seen.contains(key)) {
            repeated << action->text();
        }
        seen << key;
    }
    return repeated;
}

}  // namespace

class TTranslationsTest : public QObject
{
    Q_OBJECT

private:
    // Replaced in init before every test and released in cleanup.
    std::unique_ptr<QTemporaryDir> Folder;

    std::unique_ptr<TfrmMain> MakeWindow()
    {
        TMainWindowHooks hooks;
        // Settings go to the test's own folder, so runs do not share stored state. Messages are
        // swallowed, so no box waits for a click.
        hooks.ConfigFile = Folder->filePath(QStringLiteral("config.dat")).toStdString();
        hooks.ShowMessage = [](const QString&, const QString&) {};
        auto window = std::make_unique<TfrmMain>(hooks);
        // Shown so that layouts run and widget geometry is real when it is measured.
        window->show();
        return window;
    }

    static void InstallGerman() { InstallTranslations(*QCoreApplication::instance(), kGerman); }

    static void RemoveTranslations()
    {
        // Translators are found as children of the application object, then each is unregistered
        // before it is deleted.
        for (QTranslator* catalogue : QCoreApplication::instance()->findChildren<QTranslator*>()) {
            QCoreApplication::removeTranslator(catalogue);
            delete catalogue;
        }
    }

private slots:
    void init()
    {
        Folder = std::make_unique<QTemporaryDir>();
        QVERIFY(Folder->isValid());
    }

    void cleanup()
    {
        // Translators go first, so the next test starts in English.
        RemoveTranslations();
        Folder.reset();
    }

    void EnglishNeedsNoCatalogue()
    {
        // English must load no catalogue from the ":/i18n" resources; the texts in the code are
        // already English.
        InstallTranslations(*QCoreApplication::instance(), QLocale(QLocale::English));
        for (const QTranslator* catalogue :
             QCoreApplication::instance()->findChildren<QTranslator*>()) {
            QVERIFY2(!catalogue->filePath().startsWith(QStringLiteral(":/i18n")),
                     qPrintable(catalogue->filePath()));
        }
        auto window = MakeWindow();
        QCOMPARE(window->actGenerate->text(), QStringLiteral("Generate"));
    }

    // Built once in English and once in German, the window shows no English left over: every
    // text goes through the catalogue, and the catalogue has them all.
    void GermanWindowLeavesNoEnglishText()
    {
        // The window, the About box and the message dialog, as each is built.
        const auto captions = [this] {
            // Each call builds fresh windows, so their captions come from whichever translators
            // are installed at that moment.
            auto window = MakeWindow();
            std::vector<TCaption> all = CaptionsOf(*window);
            TDlgAbout about(QStringLiteral("1.0.0.1"), QStringLiteral("1"));
            TAlphaDialog dialog;
            for (QWidget* other : std::initializer_list<QWidget*>{&about, &dialog}) {
                const std::vector<TCaption> more = CaptionsOf(*other);
                all.insert(all.end(), more.begin(), more.end());
            }
            return all;
        };
        const std::vector<TCaption> english = captions();
        // Only the second run is translated; the first stays the English reference.
        InstallGerman();
        const std::vector<TCaption> german = captions();
        auto window = MakeWindow();
        // Equal counts are needed for the captions to pair up one to one by index.
        QCOMPARE(german.size(), english.size());
        // The same word in both languages.
        const QStringList same = {QStringLiteral("Kestrix"), QStringLiteral("OK"),
                                  QStringLiteral("Information"),
                                  QStringLiteral("Version: 1.0.0.1 (Build 1)")};
        // Any English caption outside the list of shared words must read differently in German. A
        // failure names where the caption was found and its English text.
        for (std::size_t index = 0; index < english.size(); ++index) {
            if (!same.contains(english[index].Text)) {
                QVERIFY2(
                    german[index].Text != english[index].Text,
                    qPrintable(english[index].Where + QStringLiteral(": ") + english[index].Text));
            }
        }
        QCOMPARE(window->PageControl->tabText(0), QStringLiteral("Passwörter erzeugen"));
        QCOMPARE(window->menuBar()->actions().constFirst()->text(), QStringLiteral("&Datei"));
        // Access keys must be unique across the menu-bar titles and within each menu.
        QVERIFY(RepeatedAccessKeys(window->menuBar()->actions()).isEmpty());
        for (const QAction* bar : window->menuBar()->actions()) {
            QVERIFY2(RepeatedAccessKeys(bar->menu()->actions()).isEmpty(), qPrintable(bar->text()));
        }
    }

    void FindingsAreShownInGermanAndKeptInEnglish()
    {
        InstallGerman();
        // The cases cover a number inside the sentence, a "%2" left as it stands, quotes turned
        // into German ones, and a line of no known shape that comes back unchanged.
        const struct
        {
            const char* english;
            const char* german;
        } cases[] = {
            {"Password strength: 41 bits.", "Passwortstärke: 41 Bit."},
            {"Should protect you against most corporations.",
             "Sollte Sie vor den meisten Konzernen schützen."},
            {"Should protect you against nobody: this password is known to attackers.",
             "Sollte Sie vor niemandem schützen: Angreifer kennen dieses Passwort."},
            {"Password contains the dictionary word \"nobody\"",
             "Das Passwort enthält das Wörterbuchwort „nobody“"},
            {"Password contains 3 repeating characters (a, %2)",
             "Das Passwort enthält 3 wiederholte Zeichen (a, %2)"},
            {"This password has appeared 1 time in data breaches.",
             "Dieses Passwort ist 1-mal in Datenlecks aufgetaucht."},
            {"A line of no known shape.", "A line of no known shape."},
        };
        for (const auto& c : cases) {
            QCOMPARE(TranslateFinding(QString::fromUtf8(c.english)), QString::fromUtf8(c.german));
        }
        QCOMPARE(TranslateCharSetCaption("Alphanumeric + Special"),
                 QStringLiteral("Buchstaben + Ziffern + Sonderzeichen"));

        auto window = MakeWindow();
        TIssueList issues;
        // ShowCheckResult puts two lines of its own ahead of the one issue, so the list holds
        // three rows and the suggestion is the third.
        AddIssue(&issues, kIssueSuggestion, "Use numbers to increase the password strength.");
        window->ShowCheckResult(41, 78, issues);
        QCOMPARE(window->Issues().Count(), 3);
        QCOMPARE(window->vtIssues->model()->index(2, 0).data().toString(),
                 QStringLiteral("Verwenden Sie Ziffern, um das Passwort stärker zu machen."));
        // The accessible text carries the issue's kind in front of the message.
        QCOMPARE(window->vtIssues->model()->index(2, 0).data(Qt::AccessibleTextRole).toString(),
                 QStringLiteral("Vorschlag: Verwenden Sie Ziffern, um das Passwort stärker zu "
                                "machen."));
    }

    // Every caption of every page, menu and dialog measured in the program's own faces.
    void GermanCaptionsFitTheirControls()
    {
        InstallGerman();
        auto window = MakeWindow();
        // Each page is shown in turn, so its widgets are laid out before they are measured.
        for (int page = 0; page < window->PageControl->count(); ++page) {
            window->PageControl->setCurrentIndex(page);
            QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        }
        QStringList faults = CaptionsThatDoNotFit(*window);
        // Menus are polished and sized first, so actionGeometry reports the rows as they will be
        // drawn.
        for (QMenu* menu : window->findChildren<QMenu*>()) {
            menu->ensurePolished();
            menu->adjustSize();
        }
        // The editor pop-up is measured on its own, after being sized.
        QMenu* editors = window->pmEditors->Menu();
        editors->adjustSize();
        faults << CaptionsThatDoNotFit(*editors);

        TDlgAbout about(QStringLiteral("1.0.0.1"), QStringLiteral("1"));
        faults << CaptionsThatDoNotFit(about);

        TAlphaDialog chooser;
        // The chooser is laid out with the longest title, text and buttons it shows; "|" separates
        // the three button captions.
        chooser.LayOut(TfrmMain::tr("Breach List"),
                       TfrmMain::tr("Look passwords up in a downloaded breach list: a single "
                                    "file, a filter made from one, or a folder of range files."),
                       TfrmMain::tr("File...|Folder...|Cancel"), kDialogConfirm);
        faults << CaptionsThatDoNotFit(chooser);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // The longest lines the check page can show: every verdict, and the findings with the
    // parts the engine puts in them at their usual lengths.
    void GermanFindingsFitTheirColumn()
    {
        InstallGerman();
        auto window = MakeWindow();
        window->PageControl->setCurrentWidget(window->tsCheckPassword);
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        TIssueList issues;
        for (const char* text :
             {"Increase the length of your password to 8 or more characters.",
              "Use upper case characters to increase the password strength.",
              "Use lower case characters to increase the password strength.",
              "Use special characters to increase the password strength.",
              "Password contains the extended ASCII characters",
              "Password contains the dictionary word \"password\"",
              "Password contains 6 adjacent characters in sequence (\"qwerty\")",
              "Password contains 6 alphabetic characters in sequence (\"abcdef\")",
              "Password contains 4 repeating characters (a, b)",
              "This is a common leaked password in disguise (\"password\").",
              "This is one of the most common leaked passwords.",
              "This password has appeared 3861493 times in data breaches.",
              "This password appears in the breach list."}) {
            AddIssue(&issues, kIssueWarning, text);
        }
        QStringList faults;
        const auto measure = [&window, &faults] {
            TIssueView& view = *window->vtIssues;
            const QFontMetrics metrics(view.font());
            for (int row = 0; row < view.model()->rowCount(); ++row) {
                const QModelIndex index = view.model()->index(row, 0);
                const QString text = index.data().toString();
                // The room is the row's width less the picture and an 8-pixel gap.
                const int room = view.visualRect(index).width() - view.iconSize().width() - 8;
                if (metrics.horizontalAdvance(text) > room) {
                    faults << text;
                }
            }
        };
        // Thirteen strengths from 0 to 120 bits in steps of 10 bring up every verdict line.
        for (int bits = 0; bits <= 120; bits += 10) {
            window->ShowCheckResult(bits, 0, issues);
            measure();
        }
        // Passing an empty TLeak measures the lines shown for a leak result as well.
        window->ShowCheckResult(5, 0, issues, TLeak{});
        measure();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }
};

int main(int argc, char** argv)
{
    // The application object must exist before any widget. Test mode keeps standard paths away
    // from the user's own folders.
    TApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrix"));
    QStandardPaths::setTestModeEnabled(true);
    // The faces the program itself loads: the captions are measured in them.
    LoadWindowFonts();
    // The pointer source, counter and entropy collector are built on main's stack, so they last
    // for the whole test run.
    TNoPointerSource pointer;
    TMonotonicCounter counter;
    TEntropyCollector collector(pointer, counter, false);
    TTranslationsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "unitTranslationsTest.moc"
