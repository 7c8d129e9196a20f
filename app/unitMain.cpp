#include "app/unitMain.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <system_error>
#include <utility>

#include <QAbstractEventDispatcher>
#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QWheelEvent>

#include "app/orvaneImages.h"
#include "app/unitAccessibility.h"
#include "app/unitAlphaDialogs.h"
#include "app/unitColorRoutines.h"
#include "app/unitDlgAbout.h"
#include "app/unitEditorMenu.h"
#include "app/unitEngineTexts.h"
#include "app/unitFixedWindow.h"
#include "app/unitFonts.h"
#include "app/unitImageLists.h"
#include "app/unitIssueView.h"
#include "app/unitModalDialog.h"
#include "app/unitPasswordView.h"
#include "app/unitSkin.h"
#include "app/unitSpinField.h"
#include "app/unitWebSite.h"
#include "app/unitWindowStyle.h"
#include "engine/unitBreachList.h"
#include "engine/unitCharSets.h"
#include "engine/unitCheckThread.h"
#include "engine/unitEntropy.h"
#include "engine/unitGenerateThread.h"
#include "engine/unitLeakedPasswords.h"
#include "engine/unitPasswordAnalyser.h"
#include "support/unitSafeFiles.h"
#include "support/unitSecureWipe.h"
#include "support/unitTextConversion.h"

namespace kestrix {

namespace {

constexpr int kClientWidth = 625;
constexpr int kClientHeight = 460;
constexpr int kStatusBarHeight = 19;
constexpr int kPanelWidths[3] = {330, 245, 50};
constexpr int kStatusPanelTop = 2;
constexpr int kTimerInterval = 200;  // milliseconds
constexpr int kWheelRows = 3;        // rows scrolled by one notch of the wheel
constexpr int kWheelNotch = 120;     // wheel delta of one notch
const QColor kLabelColor(59, 90, 130);
const QColor kEditorColor(234, 242, 251);

QFont WindowFont()
{
    return TahomaFont(13);
}

QLabel* MakeLabel(QWidget* page, const QString& text, const QRect& geometry)
{
    auto* label = new QLabel(text, page);
    label->setFont(BoldLabelFont(13));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, kLabelColor);
    label->setPalette(palette);
    label->setGeometry(geometry);
    // The form's labels size themselves to their text; the stated widths are those of the
    // original face, so a wider stand-in face grows the label rather than clipping it.
    if (label->sizeHint().width() > geometry.width()) {
        label->resize(label->sizeHint().width(), geometry.height());
    }
    return label;
}

void StyleEditor(QWidget* editor)
{
    editor->setFont(WindowFont());
    QPalette palette = editor->palette();
    palette.setColor(QPalette::Base, kEditorColor);
    palette.setColor(QPalette::Text, Qt::black);
    editor->setPalette(palette);
}

// A push button that shows an action and runs it, the way the form's buttons are bound.
QPushButton* MakeActionButton(QWidget* page, QAction* action, const QRect& geometry)
{
    auto* button = new QPushButton(page);
    button->setGeometry(geometry);
    const auto sync = [button, action] {
        button->setText(action->text());
        button->setIcon(action->icon());
        button->setEnabled(action->isEnabled());
    };
    sync();
    QObject::connect(action, &QAction::changed, button, sync);
    QObject::connect(button, &QPushButton::clicked, action, &QAction::trigger);
    return button;
}

// Allowed characters as the engine and the settings take them: a character without a
// single-byte form is left out, never turned into a "?" the user did not type.
std::string AllowedSingleByte(const QString& text)
{
    const TSingleByteConversion conversion = ConvertUtf8ToCp1252(text.toStdString());
    if (conversion.Exact()) {
        return conversion.Text;
    }
    QString kept = text;
    for (const char32_t character : conversion.Unconvertible) {
        kept.remove(QString::fromUcs4(&character, 1));
    }
    return Utf8ToCp1252(kept.toStdString());
}

QString FromSingleByte(std::string_view text)
{
    return QString::fromStdString(Cp1252ToUtf8(text));
}

// SaveDialog: text files by default, asks before replacing a file, resizable; a dialog of the
// window, which the desktop keeps above it and never minimises on its own.
QString AskSaveFileName(QWidget* parent)
{
    QFileDialog dialog(parent, TfrmMain::tr("Save Passwords"));
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({TfrmMain::tr("Text Files (*.txt)"), TfrmMain::tr("All Files (*)")});
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    dialog.setSizeGripEnabled(true);
    new TModalDialogKeeper(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().constFirst();
}

// A breach list is a single file (a corpus or a filter) or a folder of range files, and a file
// dialog picks only one kind at a time: the chooser asks which first. Empty when cancelled.
QString AskBreachListPath(QWidget* parent)
{
    TAlphaDialog chooser(parent);
    const int answer = chooser.ShowDialog(
        TfrmMain::tr("Breach List"),
        TfrmMain::tr("Look passwords up in a downloaded breach list: a single file, a filter "
                     "made from one, or a folder of range files."),
        //: The dialog's buttons, separated by "|".
        TfrmMain::tr("File...|Folder...|Cancel"), kDialogConfirm);
    if (answer != 1 && answer != 2) {
        return {};
    }
    QFileDialog dialog(parent, TfrmMain::tr("Breach List"));
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    dialog.setFileMode(answer == 1 ? QFileDialog::ExistingFile : QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, answer == 2);
    dialog.setSizeGripEnabled(true);
    new TModalDialogKeeper(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().constFirst();
}

// The name a screen reader gives a control: its label's text without the colon.
QString NameFromLabel(const QLabel* label)
{
    QString name = label->text();
    if (name.endsWith(QLatin1Char(':'))) {
        name.chop(1);
    }
    return name;
}

void Describe(QWidget* control, const QString& name, const QString& description)
{
    control->setAccessibleName(name);
    control->setAccessibleDescription(description);
}

// Gives a control a description that a screen reader speaks as news; told again also when
// the text is the one it had, as after two batches of the same size.
void Announce(QWidget* control, const QString& text)
{
    if (control->accessibleDescription() != text) {
        control->setAccessibleDescription(text);  // tells the reader itself
        return;
    }
    QAccessibleEvent event(control, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&event);
}

// What the strength bar stands for while it shows no result: from the label at its weak end
// to the one at its strong end, in one phrase, since not every language lowers a noun's case.
QString StrengthScale()
{
    return TfrmMain::tr("Weak password to strong password");
}

// A focused button that greys out passes the focus on down the tab order, into the list;
// its twin, enabled first, takes it instead.
void HandFocus(QWidget* from, QWidget* to)
{
    if (from->hasFocus() && to->isEnabled()) {
        to->setFocus(Qt::OtherFocusReason);
    }
}

// Screen readers name every control after the label beside it or its own caption.
void NameControls(TfrmMain& window)
{
    window.lPasswordLength->setBuddy(window.sePasswordLength);
    Describe(window.sePasswordLength, NameFromLabel(window.lPasswordLength),
             TfrmMain::tr("Characters in each password, 3 to 100"));
    window.lPasswordsCount->setBuddy(window.sePasswordsCount);
    Describe(window.sePasswordsCount, NameFromLabel(window.lPasswordsCount),
             TfrmMain::tr("Passwords to generate, 1 to 1000"));
    window.lAllowedChars->setBuddy(window.memoAllowedChars);
    Describe(window.memoAllowedChars, NameFromLabel(window.lAllowedChars),
             TfrmMain::tr("The characters passwords are made of"));
    Describe(window.cbReadable, window.cbReadable->text(),
             TfrmMain::tr("Makes passwords easier to read out"));
    Describe(window.btnGenerate, window.actGenerate->text(),
             TfrmMain::tr("Generates the passwords"));
    Describe(window.btnStop, window.actStop->text(), TfrmMain::tr("Stops generating passwords"));
    Describe(window.vtPasswords, TfrmMain::tr("Passwords"),
             TfrmMain::tr("Generated passwords with their strength in bits and quality; "
                          "Enter checks the selected one, Ctrl+C copies it"));
    window.imgTab->setAccessibleName(TfrmMain::tr("Allowed character tools"));

    window.lEnterPassword->setBuddy(window.editPassword);
    // The label beside it is read out with the field; the description adds the key.
    Describe(window.editPassword, TfrmMain::tr("Password"),
             TfrmMain::tr("Enter checks the password"));
    Describe(window.btnCheckPassword, window.btnCheckPassword->text(),
             TfrmMain::tr("Checks the strength of the password"));
    Describe(window.pbPasswordStrength, TfrmMain::tr("Password strength"), StrengthScale());
    Describe(window.vtIssues, TfrmMain::tr("Findings"),
             TfrmMain::tr("Strength, verdict, suggestions and warnings for the password"));
}

}  // namespace

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        // AppException: a failure of a menu or button action is dropped without a message.
        return false;
    }
}

std::filesystem::path ConfigFilePath()
{
    return ConfigFilePath(QCoreApplication::applicationDirPath());
}

std::filesystem::path ConfigFilePath(const QString& executableFolder)
{
    if (!executableFolder.isEmpty()) {
        const std::filesystem::path folder(QFile::encodeName(executableFolder).toStdString());
        const std::filesystem::path beside = folder / kConfigFileName;
        std::error_code error;
        // Any entry of that name makes a portable copy, even one that cannot be read: its
        // settings are then the built-in ones, and a user's elsewhere are not touched. One of
        // another user (in a shared folder, a link aimed at this user's files) makes none.
        if (std::filesystem::exists(folder / kBuildFolderMarker, error) || IsOwnEntry(beside)) {
            return beside;
        }
    }
    const QString configFolder =
        QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    if (configFolder.isEmpty()) {
        return {};  // nowhere to keep them: the built-in settings, and nothing written
    }
    return std::filesystem::path(QFile::encodeName(configFolder).toStdString()) / kConfigFileName;
}

TfrmMain::TfrmMain(TMainWindowHooks hooks, QWidget* parent)
    : QMainWindow(parent), Hooks(std::move(hooks)), UiHandOff(std::make_unique<THandOff>())
{
    if (!Hooks.ShowMessage) {
        Hooks.ShowMessage = [this](const QString& message, const QString& buttons) {
            ShowAlphaMessage(message, buttons, this);
        };
    }
    if (!Hooks.AskSaveFileName) {
        Hooks.AskSaveFileName = AskSaveFileName;
    }
    if (!Hooks.AskBreachListPath) {
        Hooks.AskBreachListPath = AskBreachListPath;
    }
    if (!Hooks.ShowAbout) {
        Hooks.ShowAbout = [this] { ShowAboutBox(this); };
    }
    InstallWindowStyle();
    InstallAccessibility();
    CreateFrame();
    CreateActions();
    CreateMenus();
    CreateGeneratePage();
    CreateCheckPage();
    CreateCharMenus();
    // Pop-up menus are windows of their own and do not take the window's font by themselves.
    for (QMenu* menu : findChildren<QMenu*>()) {
        menu->setFont(menuBar()->font());
    }
    NameControls(*this);
    FormCreate();
}

TfrmMain::~TfrmMain()
{
    FormDestroy();
}

void TfrmMain::CreateFrame()
{
    setWindowTitle(QStringLiteral("Kestrix"));
    // The application's, so that every dialog shows it too, the file dialogs included.
    QApplication::setWindowIcon(ProgramIcon());
    // Exactly these boxes: without the customize hint the window manager is offered
    // maximise and full screen as well.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint |
                   Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    new TFixedWindowKeeper(*this);
    setFont(WindowFont());

    PageControl = new QTabWidget(this);
    PageControl->setFixedSize(kClientWidth, kClientHeight - kStatusBarHeight);
    setCentralWidget(PageControl);
    tsGeneratePasswords = new QWidget;
    tsCheckPassword = new QWidget;
    PageControl->addTab(tsGeneratePasswords, tr("Generate Passwords"));
    PageControl->addTab(tsCheckPassword, tr("Check Password Strength"));

    QStatusBar* bar = statusBar();
    bar->setSizeGripEnabled(false);
    bar->setFixedHeight(kStatusBarHeight);
    bar->setContentsMargins(0, 0, 0, 0);
    // The panels fill the bar's width exactly; the bar's own layout would add margins and
    // gaps and, short of room, lay the second panel over the end of the first.
    int panelLeft = 0;
    for (int panel = 0; panel < 3; ++panel) {
        StatusPanels[panel] = new QLabel(bar);
        StatusPanels[panel]->setGeometry(panelLeft, kStatusPanelTop, kPanelWidths[panel],
                                         kStatusBarHeight - kStatusPanelTop);
        StatusPanels[panel]->setFrameShape(QFrame::StyledPanel);
        StatusPanels[panel]->setFrameShadow(QFrame::Sunken);
        panelLeft += kPanelWidths[panel];
    }
    StatusPanels[0]->setText(tr("Move the mouse pointer chaotically to increase entropy"));
    // A named label keeps its refreshes, five a second, from a screen reader.
    StatusPanels[1]->setAccessibleName(tr("Entropy digest"));

    SkinManager = new TSkinManager(this);
    connect(SkinManager, &TSkinManager::AfterChange, this, &TfrmMain::SkinManagerAfterChange);
    pmEditors = new TEditorMenu(this);

    Timer = new QTimer(this);
    Timer->setInterval(kTimerInterval);
    connect(Timer, &QTimer::timeout, this, &TfrmMain::TimerTimer);
    ClipboardTimer = new QTimer(this);
    ClipboardTimer->setSingleShot(true);
    connect(ClipboardTimer, &QTimer::timeout, this, &TfrmMain::ClearCopiedPassword);
}

void TfrmMain::CreateActions()
{
    actGenerate = new QAction(tr("Generate"), this);
    actStop = new QAction(tr("Stop"), this);
    actSavePasswords = new QAction(tr("Save Passwords..."), this);
    actCopy = new QAction(tr("Copy To Clipboard"), this);
    actCheckFocused = new QAction(tr("Check Password Strength"), this);
    // Buttons show the 16-pixel pictures, menus the 24-pixel ones.
    actGenerate->setIcon(ilSmall().Icon(kSmallPlay));
    actStop->setIcon(ilSmall().Icon(kSmallStop));
    actSavePasswords->setIcon(ilMain().Icon(QStringLiteral("diskette_24")));
    actCopy->setIcon(ilMain().Icon(QStringLiteral("copy_24")));
    actCheckFocused->setIcon(ilMain().Icon(QStringLiteral("check_24")));
    connect(actGenerate, &QAction::triggered, this, &TfrmMain::actGenerateExecute);
    connect(actStop, &QAction::triggered, this, &TfrmMain::actStopExecute);
    connect(actSavePasswords, &QAction::triggered, this, &TfrmMain::actSavePasswordsExecute);
    connect(actCopy, &QAction::triggered, this, &TfrmMain::actCopyExecute);
    connect(actCheckFocused, &QAction::triggered, this, &TfrmMain::actCheckFocusedExecute);
}

void TfrmMain::CreateMenus()
{
    // Alt+F and Alt+H open the menus; the shortcuts are the ones Linux programs use.
    QMenu* file = menuBar()->addMenu(tr("&File"));
    mnSavePasswords = actSavePasswords;
    mnSavePasswords->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    file->addAction(mnSavePasswords);
    mnBreachList =
        file->addAction(ilMain().Icon(QStringLiteral("doc_ok_24")), tr("Breach List..."));
    mnNoBreachList = file->addAction(ilMain().Icon(QStringLiteral("del_24")), tr("No Breach List"));
    file->addSeparator();
    mnExit = file->addAction(ilMain().Icon(QStringLiteral("door_24")), tr("Exit"));
    mnExit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

    QMenu* help = menuBar()->addMenu(tr("&Help"));
    mnOnlineHelp = help->addAction(ilMain().Icon(QStringLiteral("book_24")), tr("On-line Help..."));
    mnSendFeedback =
        help->addAction(ilMain().Icon(QStringLiteral("contact_24")), tr("Send Feedback..."));
    help->addSeparator();
    mnCheckForUpdates = help->addAction(ilMain().Icon(QStringLiteral("web_download_24")),
                                        tr("Check For Updates..."));
    help->addSeparator();
    mnAbout = help->addAction(ilMain().Icon(QStringLiteral("help_24")), tr("About"));

    connect(mnBreachList, &QAction::triggered, this, &TfrmMain::mnBreachListClick);
    connect(mnNoBreachList, &QAction::triggered, this, &TfrmMain::mnNoBreachListClick);
    connect(mnExit, &QAction::triggered, this, &TfrmMain::mnExitClick);
    connect(mnOnlineHelp, &QAction::triggered, this, &TfrmMain::mnOnlineHelpClick);
    connect(mnSendFeedback, &QAction::triggered, this, &TfrmMain::mnSendFeedbackClick);
    connect(mnCheckForUpdates, &QAction::triggered, this, &TfrmMain::mnCheckForUpdatesClick);
    connect(mnAbout, &QAction::triggered, this, &TfrmMain::mnAboutClick);

    // The bar sits above the client area, so the window grows by its height.
    setFixedSize(kClientWidth, kClientHeight + menuBar()->sizeHint().height());
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    }
}

void TfrmMain::CreateGeneratePage()
{
    QWidget* page = tsGeneratePasswords;
    lPasswordLength = MakeLabel(page, tr("Length:"), {10, 10, 50, 16});
    sePasswordLength = new TSpinField(page);
    sePasswordLength->setGeometry(10, 28, 95, 24);
    sePasswordLength->setRange(TGenerateOptions::kMinLength, TGenerateOptions::kMaxLength);
    sePasswordLength->setValue(8);
    StyleEditor(sePasswordLength);

    lPasswordsCount = MakeLabel(page, tr("Number:"), {10, 60, 54, 16});
    sePasswordsCount = new TSpinField(page);
    sePasswordsCount->setGeometry(10, 78, 95, 24);
    sePasswordsCount->setRange(TGenerateOptions::kMinNumber, TGenerateOptions::kMaxNumber);
    sePasswordsCount->setValue(10);
    StyleEditor(sePasswordsCount);

    lAllowedChars = MakeLabel(page, tr("Allowed Characters:"), {113, 10, 132, 16});
    imgTab = new QLabel(page);
    imgTab->setGeometry(440, 10, 64, 18);
    imgTab->setPixmap(EmbeddedPicture(QStringLiteral("tab_strip"))
                          .pixmap(imgTab->size(), imgTab->devicePixelRatioF()));

    const auto makeImage = [page](int left, int index) {
        auto* image = new TorvaneImage(page);
        image->SetImages(&ilSmall());
        image->SetImageIndex(index);
        image->move(left, 12);
        return image;
    };
    bimPresets = makeImage(448, kSmallConfig);
    bimInclude = makeImage(467, kSmallInclude);
    bimExclude = makeImage(486, kSmallRemove);
    // The pictures carry no caption: the pointer's hint names them.
    bimPresets->setToolTip(tr("Presets"));
    bimInclude->setToolTip(tr("Include Characters"));
    bimExclude->setToolTip(tr("Exclude Characters"));

    memoAllowedChars = new QPlainTextEdit(page);
    memoAllowedChars->setGeometry(113, 28, 391, 74);
    memoAllowedChars->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // A tab typed here would become an allowed character; Tab moves on instead.
    memoAllowedChars->setTabChangesFocus(true);
    StyleEditor(memoAllowedChars);
    SetAllowedCharsText(QString::fromLatin1(kDefaultAllowedChars.data(),
                                            static_cast<qsizetype>(kDefaultAllowedChars.size())));

    cbReadable = new QCheckBox(tr("Readable"), page);
    cbReadable->setGeometry(512, 25, 78, 22);

    btnGenerate = MakeActionButton(page, actGenerate, {512, 52, 95, 25});
    btnStop = MakeActionButton(page, actStop, {512, 78, 95, 25});
    btnStop->setProperty(kLeftAlignedIconMargin, 11);

    vtPasswords = new TPasswordView(page);
    vtPasswords->setGeometry(10, 112, 597, 287);
    vtPasswords->setContextMenuPolicy(Qt::CustomContextMenu);

    pmPasswords = new QMenu(this);
    pmnCheckPassword = actCheckFocused;
    pmPasswords->addAction(pmnCheckPassword);
    pmPasswords->setDefaultAction(pmnCheckPassword);
    pmPasswords->addSeparator();
    mnCopyToClipboard = actCopy;
    pmPasswords->addAction(mnCopyToClipboard);
    // Ctrl+C copies the selected password while the list has the focus.
    actCopy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    actCopy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    vtPasswords->addAction(actCopy);
    pmPasswords->addSeparator();
    pmnSavePasswords = actSavePasswords;
    pmPasswords->addAction(pmnSavePasswords);
    connect(vtPasswords, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // A right click selects the row under it before the menu opens.
        const QModelIndex index = vtPasswords->indexAt(at);
        if (index.isValid()) {
            vtPasswords->setCurrentIndex(index);
        }
        UpdateActions();
        pmPasswords->popup(vtPasswords->viewport()->mapToGlobal(at));
    });
    // vtPasswordsDblClick
    connect(vtPasswords, &TRecordView::DblClick, this, [this] {
        // An action runs only when enabled; its state is brought up to date first.
        actCheckFocusedUpdate();
        actCheckFocused->trigger();
    });

    setTabOrder(sePasswordLength, sePasswordsCount);
    setTabOrder(sePasswordsCount, memoAllowedChars);
    setTabOrder(memoAllowedChars, cbReadable);
    setTabOrder(cbReadable, btnGenerate);
    setTabOrder(btnGenerate, btnStop);
    setTabOrder(btnStop, vtPasswords);
}

void TfrmMain::CreateCheckPage()
{
    QWidget* page = tsCheckPassword;
    lEnterPassword =
        MakeLabel(page, tr("Enter a password and click the \"Check\" button:"), {10, 10, 306, 16});
    editPassword = new QLineEdit(page);
    editPassword->setGeometry(10, 28, 500, 24);
    StyleEditor(editPassword);
    btnCheckPassword = new QPushButton(ilSmall().Icon(kSmallCheck), tr("Check"), page);
    btnCheckPassword->setGeometry(512, 28, 95, 25);
    lWeakPassword = MakeLabel(page, tr("Weak password"), {10, 60, 103, 16});
    lStrongPassword = MakeLabel(page, tr("Strong password"), {496, 60, 111, 16});
    lStrongPassword->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    pbPasswordStrength = new QProgressBar(page);
    pbPasswordStrength->setGeometry(10, 78, 597, 24);
    pbPasswordStrength->setRange(0, 100);
    pbPasswordStrength->setValue(0);
    pbPasswordStrength->setTextVisible(false);
    vtIssues = new TIssueView(&ilSmall(), page);
    vtIssues->setGeometry(10, 112, 597, 287);
    setTabOrder(editPassword, btnCheckPassword);
    for (QWidget* editor : std::initializer_list<QWidget*>{sePasswordLength, sePasswordsCount,
                                                           memoAllowedChars, editPassword}) {
        pmEditors->Attach(editor);
    }

    connect(btnCheckPassword, &QPushButton::clicked, this, &TfrmMain::btnCheckClick);
    // editPasswordKeyPress: Enter does what the button does.
    connect(editPassword, &QLineEdit::returnPressed, this, &TfrmMain::btnCheckClick);
}

void TfrmMain::CreateCharMenus()
{
    pmPresets = new QMenu(this);
    for (const TCharPreset& preset : kCharPresets) {
        const QString text = FromSingleByte(preset.Text);
        pmPresets->addAction(TranslateCharSetCaption(preset.Caption),
                             [this, text] { SetAllowedCharsText(text); });
    }
    // The settings keep at most kMaxCharsLength bytes: a longer text is refused as it comes in
    // rather than lost at exit. Queued, so that the edit that made it is whole and undone whole.
    connect(
        memoAllowedChars, &QPlainTextEdit::textChanged, this,
        [this] {
            if (AllowedSingleByte(AllowedCharsText()).size() <= kMaxCharsLength) {
                return;
            }
            memoAllowedChars->undo();
            if (Hooks.ShowMessage) {
                Hooks.ShowMessage(tr("The allowed chars can be at most %1 characters "
                                     "long, line breaks counting two.")
                                      .arg(kMaxCharsLength),
                                  tr("OK"));
            }
        },
        Qt::QueuedConnection);
    pmInclude = new QMenu(this);
    pmExclude = new QMenu(this);
    const auto exclude = [this](std::string_view chars) {
        SetAllowedCharsText(
            FromSingleByte(ExcludeChars(AllowedSingleByte(AllowedCharsText()), chars)));
    };
    for (const TCharClass& charClass : kCharClasses) {
        const std::string_view chars = charClass.Chars;
        pmInclude->addAction(TranslateCharSetCaption(charClass.Caption), [this, chars] {
            SetAllowedCharsText(
                FromSingleByte(IncludeChars(AllowedSingleByte(AllowedCharsText()), chars)));
        });
        pmExclude->addAction(TranslateCharSetCaption(charClass.Caption),
                             [exclude, chars] { exclude(chars); });
    }
    // Not a class: the characters people confuse when they read or type a password.
    pmExclude->addSeparator();
    pmExclude->addAction(tr("Look-alike Characters"), [exclude] { exclude(kLookAlikeChars); });

    // bimPresetsMouseDown and the others: any mouse button, or Space or Enter when the
    // picture has the focus, opens the picture's menu.
    const struct
    {
        TorvaneImage* image;
        QMenu* menu;
        QString name;
        QString description;
    } pictures[] = {
        {bimPresets, pmPresets, tr("Presets"),
         tr("Replaces the allowed characters by a preset set")},
        {bimInclude, pmInclude, tr("Include"),
         tr("Adds a class of characters to the allowed characters")},
        {bimExclude, pmExclude, tr("Exclude"),
         tr("Removes a class of characters from the allowed characters")},
    };
    for (const auto& picture : pictures) {
        TorvaneImage* image = picture.image;
        QMenu* menu = picture.menu;
        image->setFocusPolicy(Qt::TabFocus);
        image->setAccessibleName(picture.name);
        image->setAccessibleDescription(picture.description);
        connect(image, &TorvaneImage::MouseDown, this,
                [this, image, menu] { ShowMenuBelow(menu, image); });
        connect(image, &TorvaneImage::Activated, this, [this, image, menu] {
            ShowMenuBelow(menu, image);
            // From the keyboard the first item is selected, so a screen reader has one to
            // speak and the arrows start from it.
            if (!menu->actions().isEmpty()) {
                menu->setActiveAction(menu->actions().constFirst());
            }
        });
    }
    // The pictures come after the form's own order, which they leave as it is.
    setTabOrder(vtPasswords, bimPresets);
    setTabOrder(bimPresets, bimInclude);
    setTabOrder(bimInclude, bimExclude);
}

void TfrmMain::ShowMenuBelow(QMenu* menu, QWidget* button)
{
    menu->popup(button->mapToGlobal(QPoint(-5, button->height())));
}

void TfrmMain::FormCreate()
{
    LoadSettings();
    IssueList = std::make_unique<TIssueList>();
    IssueList->Subscribe(this, [this](TNamedObject* record, std::int32_t code) {
        return IssueListChanged(record, code);
    });
    PasswordList = std::make_unique<TPasswordList>();
    PasswordList->Subscribe(this, [this](TNamedObject* record, std::int32_t code) {
        return PasswordListChanged(record, code);
    });
    // The workers' calls onto this thread are served from the event loop.
    UiHandOff->SetWakeUp([this] {
        QMetaObject::invokeMethod(
            this, [this] { UiHandOff->Drain(); }, Qt::QueuedConnection);
    });
    CheckThread = std::make_unique<TCheckThread>(
        UiHandOff.get(), [this](TCheckThread& sender, const std::string& /*password*/,
                                std::int32_t bits, std::int32_t quality, TIssueList& issues) {
            ShowCheckResult(bits, quality, issues, sender.GetLeak());
            if (!sender.GetLookupError().empty() && !BreachListFailureShown) {
                BreachListFailureShown = true;
                ShowBreachListFailure(
                    tr("The breach list could not answer for this password, which was "
                       "looked up in the built-in list alone:\n%1")
                        .arg(QString::fromLocal8Bit(sender.GetLookupError())));
            }
        });
    if (Options) {
        BreachList = Options->ReadString(kBreachListSetting);
    }
    try {
        UseBreachList(BreachList);
    } catch (const TBreachListError& failure) {
        // The choice stays for the next start: the list may be on a disk not yet mounted.
        UseBreachList({});
        ShowBreachListFailure(
            tr("The breach list cannot be used:\n%1").arg(QString::fromLocal8Bit(failure.what())));
    }
    GenerateThread = std::make_unique<TGenerateThread>(UiHandOff.get());
    GenerateThread->OnStart = [this] { GenerationStarted(); };
    GenerateThread->OnPassword = [this](TGenerateThread& /*sender*/, const std::string& password,
                                        std::int32_t bits, std::int32_t quality) {
        AddPassword(password, bits, quality);
    };
    GenerateThread->OnFinish = [this] { GenerationFinished(); };

    qApp->installEventFilter(this);
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
            &TfrmMain::UpdateActions);
    connect(qApp, &QCoreApplication::aboutToQuit, this, &TfrmMain::BeginEnding);

    SkinManagerAfterChange();
    ApplySkinColors();
    PageControl->setCurrentWidget(tsGeneratePasswords);
    Timer->start();
    UpdateActions();
}

void TfrmMain::FormDestroy()
{
    BeginEnding();
    Timer->stop();
    // Not left behind for a clipboard manager to take over when the program goes.
    ClearCopiedPassword();
    qApp->removeEventFilter(this);
    SaveSettings();
    Options.reset();
    if (GenerateThread) {
        // Waiting serves the worker's calls, so a password in delivery does not block it.
        GenerateThread->Terminate();
        GenerateThread->WaitFor();
        GenerateThread.reset();
    }
    if (CheckThread) {
        CheckThread->Terminate();
        CheckThread->WaitFor();
        CheckThread.reset();
    }
    PasswordList.reset();
    IssueList.reset();
}

void TfrmMain::LoadSettings()
{
    Options = std::make_unique<TOptionsList>();
    TGenerateOptions settings;
    settings.Chars = AllowedSingleByte(AllowedCharsText());
    try {
        OptionsFile = Hooks.ConfigFile.empty() ? ConfigFilePath() : Hooks.ConfigFile;
        LoadOptions(*Options, OptionsFile, settings);
    } catch (const std::exception&) {
        // No settings path: the controls keep their built-in values.
    }
    sePasswordLength->setValue(settings.Length);
    sePasswordsCount->setValue(settings.Number);
    if (!settings.Chars.empty()) {
        SetAllowedCharsText(FromSingleByte(settings.Chars));
    }
    cbReadable->setChecked(settings.Readable);
}

void TfrmMain::SaveSettings()
{
    if (!Options || OptionsFile.empty()) {
        return;
    }
    sePasswordLength->interpretText();
    sePasswordsCount->interpretText();
    TGenerateOptions settings;
    settings.Length = sePasswordLength->value();
    settings.Number = sePasswordsCount->value();
    settings.Chars = AllowedSingleByte(AllowedCharsText());
    settings.Readable = cbReadable->isChecked();
    Options->WriteString(kBreachListSetting, BreachList);
    std::error_code error;
    std::filesystem::create_directories(OptionsFile.parent_path(), error);
    SaveOptions(*Options, OptionsFile, settings);
}

QString TfrmMain::AllowedCharsText() const
{
    QString text = memoAllowedChars->toPlainText();
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

void TfrmMain::SetAllowedCharsText(const QString& text)
{
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    plain.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    memoAllowedChars->setPlainText(plain);
}

void TfrmMain::BeginEnding()
{
    if (IsEnding) {
        return;
    }
    IsEnding = true;
    // From now on the list handlers ignore notices, so the rows would outlive their records:
    // the views let go of them while the records still exist.
    vtPasswords->ClearRows();
    vtIssues->ClearRows();
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    BeginEnding();
    QMainWindow::closeEvent(event);
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
        case QEvent::KeyPress: {
            // Key preview: F1 from whichever control has the focus; the key is not consumed.
            // Only the first delivery counts, not its propagation to the parents.
            const QWidget* focus = QApplication::focusWidget();
            const bool firstDelivery = watched == focus || (focus == nullptr && watched == this);
            if (firstDelivery && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1 &&
                static_cast<QWidget*>(watched)->window() == this) {
                mnOnlineHelpClick();
            }
            break;
        }
        case QEvent::Wheel:
            if (watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == this) {
                const auto* wheel = static_cast<QWheelEvent*>(event);
                const QPoint at = wheel->globalPosition().toPoint();
                const int delta = wheel->angleDelta().y();
                // Fine wheels and touchpads report a notch in parts: rows move per whole
                // notch, or every part would scroll three rows. A turn back starts afresh.
                if ((delta > 0 && WheelRemainder < 0) || (delta < 0 && WheelRemainder > 0)) {
                    WheelRemainder = 0;
                }
                WheelRemainder += delta;
                const int notches = WheelRemainder / kWheelNotch;
                WheelRemainder -= notches * kWheelNotch;
                // Part of a notch still belongs to the view under the pointer: it scrolls
                // by nothing, and the view does not scroll on its own.
                if (FormMouseWheel(at, notches)) {
                    for (int notch = 1; notch < std::abs(notches); ++notch) {
                        FormMouseWheel(at, notches);
                    }
                    return true;
                }
                WheelRemainder = 0;
            }
            break;
        default:
            break;
    }
    return QMainWindow::eventFilter(watched, event);
}

bool TfrmMain::FormMouseWheel(const QPoint& globalPosition, int delta)
{
    TRecordView* target = nullptr;
    for (TRecordView* view : std::initializer_list<TRecordView*>{vtPasswords, vtIssues}) {
        if (PageControl->currentWidget() != view->parentWidget()) {
            continue;
        }
        // Client coordinates start below the header.
        const QPoint at = view->viewport()->mapFromGlobal(globalPosition);
        const int header = view->HeaderHeight();
        if (at.x() >= 0 && at.x() < view->width() && at.y() >= -header &&
            at.y() < view->height() - header) {
            target = view;
        }
    }
    if (target == nullptr) {
        return false;
    }
    const int sign = (delta > 0) - (delta < 0);
    // A positive delta (wheel turned away from the user) brings earlier rows into view.
    target->SetOffsetY(target->OffsetY() + sign * target->DefaultNodeHeight() * kWheelRows);
    return true;
}

void TfrmMain::TimerTimer()
{
    Timer->stop();
    try {
        StatusPanels[1]->setText(QString::fromStdString(EntropyThread().GetDigest()));
    } catch (const std::exception&) {
        // The panel keeps its text; the next tick tries again.
    }
    Timer->start();
}

void TfrmMain::mnExitClick()
{
    BeginEnding();
    close();
    QCoreApplication::quit();
}

void TfrmMain::mnOnlineHelpClick()
{
    OpenWebPage(WebPageUrl(QStringLiteral("/help")));
}

void TfrmMain::mnSendFeedbackClick()
{
    OpenWebPage(WebPageUrl(QStringLiteral("/contact")));
}

void TfrmMain::mnCheckForUpdatesClick()
{
    OpenWebPage(WebPageUrl(QStringLiteral("/download")));
}

void TfrmMain::mnAboutClick()
{
    if (Hooks.ShowAbout) {
        Hooks.ShowAbout();
    }
}

void TfrmMain::SkinManagerAfterChange()
{
    try {
        // The skin paints every window of the program, dialogs included.
        QApplication::setPalette(SkinManager->Palette());
        const TColor border = SkinManager->BorderColor();
        if (IsDarkColor(border, 100)) {
            BarOutlineColor = border;
            BarFillColor = ShiftColor(border, 40);
        } else {
            BarFillColor = border;
            BarOutlineColor = ShiftColor(border, -40);
        }
        vtPasswords->SetBarColors(BarFillColor, BarOutlineColor);
        // The strength bar matches the quality bars; the skin's selection colour is too pale.
        QPalette barPalette = pbPasswordStrength->palette();
        barPalette.setColor(QPalette::Highlight, ToQColor(BarFillColor));
        pbPasswordStrength->setPalette(barPalette);
    } catch (const std::exception&) {
        // The bar keeps its colours.
    }
    ApplySkinColors();
}

void TfrmMain::ApplySkinColors()
{
    for (TRecordView* view : std::initializer_list<TRecordView*>{vtIssues, vtPasswords}) {
        try {
            view->ApplySkin(*SkinManager);
        } catch (const std::exception&) {
            // One view's failure leaves the other coloured.
        }
    }
    BaseRowColor = SkinManager->WindowColor();
    ShadedRowColor = ShiftColor(BaseRowColor, -15);
    vtIssues->SetRowColors(BaseRowColor, ShadedRowColor);
    vtPasswords->SetRowColors(BaseRowColor, ShadedRowColor);
}

void TfrmMain::UpdateActions()
{
    // Of Generate and Stop, the one that becomes enabled goes first and keeps the focus.
    if (IsGenerating()) {
        actStopUpdate();
        HandFocus(btnGenerate, btnStop);
        actGenerateUpdate();
    } else {
        actGenerateUpdate();
        HandFocus(btnStop, btnGenerate);
        actStopUpdate();
    }
    actSavePasswordsUpdate();
    actCopyUpdate();
    actCheckFocusedUpdate();
    mnNoBreachListUpdate();
}

bool TfrmMain::IsGenerating() const
{
    return GenerateThread && !GenerateThread->IsIdle();
}

void TfrmMain::actGenerateUpdate()
{
    actGenerate->setEnabled(!IsGenerating());
}

void TfrmMain::actStopUpdate()
{
    actStop->setEnabled(IsGenerating());
}

void TfrmMain::actSavePasswordsUpdate()
{
    actSavePasswords->setEnabled(SelectedPassword() != nullptr);
}

void TfrmMain::actCopyUpdate()
{
    actCopy->setEnabled(SelectedPassword() != nullptr);
}

void TfrmMain::actCheckFocusedUpdate()
{
    actCheckFocused->setEnabled(SelectedPassword() != nullptr);
}

void TfrmMain::mnNoBreachListUpdate()
{
    mnNoBreachList->setEnabled(!BreachList.empty());
}

TPassword* TfrmMain::SelectedPassword() const
{
    return vtPasswords->FirstSelectedPassword();
}

void TfrmMain::actGenerateExecute()
{
    // The focus leaves the spin fields first, which brings their values into range.
    sePasswordLength->interpretText();
    sePasswordsCount->interpretText();
    const std::string allowedChars = AllowedSingleByte(AllowedCharsText());
    if (TrimControls(allowedChars).empty()) {
        if (Hooks.ShowMessage) {
            Hooks.ShowMessage(tr("Please specify the allowed chars."), tr("OK"));
        }
        memoAllowedChars->setFocus();
        return;
    }
    // The whole text, line breaks included: the worker drops them and the repeats itself.
    GenerateThread->Start(sePasswordLength->value(), sePasswordsCount->value(), allowedChars,
                          cbReadable->isChecked());
}

void TfrmMain::actStopExecute()
{
    GenerateThread->Stop();
}

void TfrmMain::actSavePasswordsExecute()
{
    const QString fileName = Hooks.AskSaveFileName(this);
    if (!fileName.isEmpty()) {
        SavePasswordsTo(fileName);
    }
}

void TfrmMain::SavePasswordsTo(const QString& fileName)
{
    std::string bytes;
    for (const TNamedObject* row : vtPasswords->RowRecords()) {
        if (const auto* record = dynamic_cast<const TPassword*>(row)) {
            bytes += record->Password;
            bytes += "\r\n";
        }
    }
    // The file holds secrets: it is readable by its owner only, and it replaces the old one
    // only once complete, so a failed save leaves what was there.
    try {
        ReplaceFile(QFile::encodeName(fileName).toStdString(), bytes, TFileAccess::OwnerOnly);
    } catch (const TSafeFileError& failure) {
        if (Hooks.ShowMessage) {
            Hooks.ShowMessage(
                tr("The passwords were not saved to \"%1\":\n%2.")
                    .arg(QFileInfo(fileName).fileName(), QString::fromLocal8Bit(failure.what())),
                tr("OK"));
        }
    }
}

void TfrmMain::actCopyExecute()
{
    const TPassword* record = SelectedPassword();
    if (record == nullptr) {
        return;
    }
    CopiedPassword = FromSingleByte(record->Password);
    auto* data = new QMimeData;
    data->setText(CopiedPassword);
    // Clipboard managers that honour the hint keep the password out of their history.
    data->setData(QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret"));
    QApplication::clipboard()->setMimeData(data);
    ClipboardTimer->start(Hooks.CopiedPasswordLifetime);
}

void TfrmMain::ClearCopiedPassword()
{
    ClipboardTimer->stop();
    // Whatever the user has copied since is theirs to keep.
    QClipboard* clipboard = QApplication::clipboard();
    if (!CopiedPassword.isEmpty() && clipboard->text() == CopiedPassword) {
        clipboard->clear();
    }
    // The clipboard has let go of its share by now, so the characters are wiped in place.
    CopiedPassword.resize(CopiedPassword.capacity());
    SecureWipe(CopiedPassword.data(),
               static_cast<std::size_t>(CopiedPassword.size()) * sizeof(QChar));
    CopiedPassword.clear();
}

void TfrmMain::mnBreachListClick()
{
    const QString chosen = Hooks.AskBreachListPath(this);
    if (chosen.isEmpty()) {
        return;
    }
    const std::string path = QFile::encodeName(chosen).toStdString();
    try {
        UseBreachList(path);
    } catch (const TBreachListError& failure) {
        // The list in use stays: a wrong pick must not leave the user with less than before.
        Hooks.ShowMessage(
            tr("The breach list cannot be used:\n%1").arg(QString::fromLocal8Bit(failure.what())),
            tr("OK"));
        return;
    }
    BreachList = path;
    RecheckShownResult();
}

void TfrmMain::mnNoBreachListClick()
{
    UseBreachList({});
    BreachList.clear();
    RecheckShownResult();
}

void TfrmMain::UseBreachList(const std::string& path)
{
    std::unique_ptr<TBreachList> breaches;
    if (!path.empty()) {
        breaches = OpenBreachList(path);
    }
    CheckThread->SetLeakedPasswords(std::make_shared<TLeakedPasswords>(true, std::move(breaches)));
    BreachListFailureShown = false;
}

void TfrmMain::ShowBreachListFailure(const QString& message)
{
    // Never from inside a worker's delivery, which must not wait for the user; and at start
    // once the window is there to own the dialog.
    QMetaObject::invokeMethod(
        this,
        [this, message] {
            if (!Ending()) {
                Hooks.ShowMessage(message, tr("OK"));
            }
        },
        Qt::QueuedConnection);
}

void TfrmMain::RecheckShownResult()
{
    // A result on the page was found with the lists before: it is found again with these.
    if (IssueList->Count() > 0 && !editPassword->text().trimmed().isEmpty()) {
        btnCheckClick();
    }
}

void TfrmMain::actCheckFocusedExecute()
{
    const TPassword* record = SelectedPassword();
    if (record == nullptr) {
        return;
    }
    editPassword->setText(FromSingleByte(record->Password));
    btnCheckClick();
    PageControl->setCurrentWidget(tsCheckPassword);
    editPassword->setFocus();
    editPassword->selectAll();
}

void TfrmMain::btnCheckClick()
{
    std::string typed = editPassword->text().toStdString();
    TSingleByteConversion text = ConvertUtf8ToCp1252(typed);
    // The worker keeps its own copy; these go once it has it.
    const TStringWipe wipeTyped(typed);
    const TStringWipe wipeText(text.Text);
    const std::string_view password = TrimControls(text.Text);
    QString refusal;
    if (password.empty()) {
        refusal = tr("Please specify a password.");
    } else if (!text.Exact()) {
        // Rating the "?" that would stand in for them would rate a password nobody typed.
        refusal = tr("These characters cannot be rated: %1")
                      .arg(QString::fromStdString(NameCharacters(text.Unconvertible)));
    }
    if (!refusal.isEmpty()) {
        IssueList->Clear();
        pbPasswordStrength->setValue(0);
        pbPasswordStrength->setAccessibleDescription(StrengthScale());
        if (Hooks.ShowMessage) {
            Hooks.ShowMessage(refusal, tr("OK"));
        }
        editPassword->setFocus();
        editPassword->selectAll();
        return;
    }
    CheckThread->Request(password);
}

void TfrmMain::GenerationStarted()
{
    PasswordList->Clear();
}

void TfrmMain::AddPassword(const std::string& password, std::int32_t bits, std::int32_t quality)
{
    kestrix::AddPassword(PasswordList.get(), password, bits, quality);
}

void TfrmMain::GenerationFinished()
{
    // Told once for the batch; the rows themselves are told as the user walks to them.
    const int count = PasswordList->Count();
    Announce(vtPasswords,
             count == 1 ? tr("1 password generated") : tr("%1 passwords generated").arg(count));
    vtPasswords->ReportCurrent();
}

void TfrmMain::ShowCheckResult(std::int32_t bits, std::int32_t quality, TIssueList& issues,
                               const std::optional<TLeak>& leak)
{
    pbPasswordStrength->setValue(std::clamp(quality, 0, 100));
    IssueList->Clear();
    const std::string strength = "Password strength: " + std::to_string(bits) + " bits.";
    const std::string verdict =
        "Should protect you against " + std::string(GetResultVerdict(bits, leak)) + ".";
    AddMessage(kIssueStrength, strength);
    AddMessage(kIssueVerdict, verdict);
    // The worker refills its list at its next check, so the copy is made before returning.
    CopyCheckIssues(issues, *IssueList);
    // The user hears the rating where the typing goes on, without the focus moving.
    Announce(pbPasswordStrength, TranslateFinding(FromSingleByte(strength)) + QLatin1Char(' ') +
                                     TranslateFinding(FromSingleByte(verdict)));
    vtIssues->ReportCurrent();
}

void TfrmMain::AddMessage(std::int32_t kind, const std::string& text)
{
    AddIssue(IssueList.get(), kind, text);
}

std::uint8_t TfrmMain::PasswordListChanged(TNamedObject* record, std::int32_t code)
{
    if (IsEnding) {
        return kAnswerGoOn;
    }
    return vtPasswords->ListChanged(record, code);
}

std::uint8_t TfrmMain::IssueListChanged(TNamedObject* record, std::int32_t code)
{
    if (IsEnding) {
        return kAnswerGoOn;
    }
    return vtIssues->ListChanged(record, code);
}

}  // namespace kestrix
