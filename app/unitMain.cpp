#include "app/unitMain.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>

#include "app/unitSpinField.h"

namespace kestrix {

namespace {

constexpr int kClientWidth = 625;
constexpr int kClientHeight = 460;
constexpr int kStatusBarHeight = 19;
constexpr int kPanelWidths[3] = {330, 245, 50};
constexpr int kTimerInterval = 200;  // milliseconds
const QColor kLabelColor(59, 90, 130);
const QColor kEditorColor(234, 242, 251);

QFont WindowFont(bool bold = false)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(13);
    font.setBold(bold);
    return font;
}

QLabel* MakeLabel(QWidget* page, const QString& text, const QRect& geometry)
{
    auto* label = new QLabel(text, page);
    label->setFont(WindowFont(true));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, kLabelColor);
    label->setPalette(palette);
    label->setGeometry(geometry);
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

QTreeView* MakeListView(QWidget* page, const QRect& geometry)
{
    auto* view = new QTreeView(page);
    view->setGeometry(geometry);
    view->setRootIsDecorated(false);
    view->setUniformRowHeights(true);
    view->setItemsExpandable(false);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setFont(WindowFont());
    view->header()->setSectionsMovable(false);
    view->header()->setSectionsClickable(false);
    view->header()->setSectionResizeMode(QHeaderView::Fixed);
    view->header()->setStretchLastSection(false);
    return view;
}

// The decorative strip behind the three small buttons over the allowed characters.
QPixmap TabStrip(const QSize& size)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, 0, size.height());
    gradient.setColorAt(0, QColor(250, 252, 255));
    gradient.setColorAt(1, QColor(214, 228, 246));
    painter.setBrush(gradient);
    painter.setPen(QColor(141, 178, 227));
    painter.drawRoundedRect(QRectF(0.5, 0.5, size.width() - 1, size.height() + 4), 4, 4);
    return pixmap;
}

}  // namespace

TfrmMain::TfrmMain(QWidget* parent) : QMainWindow(parent)
{
    CreateFrame();
    CreateActions();
    CreateMenus();
    CreateGeneratePage();
    CreateCheckPage();
    PageControl->setCurrentWidget(tsGeneratePasswords);
}

TfrmMain::~TfrmMain() = default;

void TfrmMain::CreateFrame()
{
    setWindowTitle(QStringLiteral("Kestrix"));
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFont(WindowFont());

    PageControl = new QTabWidget(this);
    PageControl->setFixedSize(kClientWidth, kClientHeight - kStatusBarHeight);
    setCentralWidget(PageControl);
    tsGeneratePasswords = new QWidget;
    tsCheckPassword = new QWidget;
    PageControl->addTab(tsGeneratePasswords, QStringLiteral("Generate Passwords"));
    PageControl->addTab(tsCheckPassword, QStringLiteral("Check Password Strength"));

    QStatusBar* bar = statusBar();
    bar->setSizeGripEnabled(false);
    bar->setFixedHeight(kStatusBarHeight);
    bar->setContentsMargins(0, 0, 0, 0);
    for (int panel = 0; panel < 3; ++panel) {
        StatusPanels[panel] = new QLabel(bar);
        StatusPanels[panel]->setFixedWidth(kPanelWidths[panel]);
        StatusPanels[panel]->setFrameShape(QFrame::StyledPanel);
        StatusPanels[panel]->setFrameShadow(QFrame::Sunken);
        bar->addPermanentWidget(StatusPanels[panel], panel == 2 ? 1 : 0);
    }
    StatusPanels[0]->setText(
        QStringLiteral("Move the mouse pointer chaotically to increase entropy"));

    Timer = new QTimer(this);
    Timer->setInterval(kTimerInterval);
}

void TfrmMain::CreateActions()
{
    actGenerate = new QAction(QStringLiteral("Generate"), this);
    actStop = new QAction(QStringLiteral("Stop"), this);
    actSavePasswords = new QAction(QStringLiteral("Save Passwords..."), this);
    actCopy = new QAction(QStringLiteral("Copy To Clipboard"), this);
    actCheckFocused = new QAction(QStringLiteral("Check Password Strength"), this);
}

void TfrmMain::CreateMenus()
{
    QMenu* file = menuBar()->addMenu(QStringLiteral("File"));
    mnSavePasswords = actSavePasswords;
    file->addAction(mnSavePasswords);
    file->addSeparator();
    mnExit = file->addAction(QStringLiteral("Exit"));

    QMenu* help = menuBar()->addMenu(QStringLiteral("Help"));
    mnOnlineHelp = help->addAction(QStringLiteral("On-line Help..."));
    mnSendFeedback = help->addAction(QStringLiteral("Send Feedback..."));
    help->addSeparator();
    mnCheckForUpdates = help->addAction(QStringLiteral("Check For Updates..."));
    help->addSeparator();
    mnAbout = help->addAction(QStringLiteral("About"));

    // The bar sits above the client area, so the window grows by its height.
    setFixedSize(kClientWidth, kClientHeight + menuBar()->sizeHint().height());
}

void TfrmMain::CreateGeneratePage()
{
    QWidget* page = tsGeneratePasswords;
    lPasswordLength = MakeLabel(page, QStringLiteral("Length:"), {10, 10, 50, 16});
    sePasswordLength = new TSpinField(page);
    sePasswordLength->setGeometry(10, 28, 95, 24);
    sePasswordLength->setRange(3, 100);
    sePasswordLength->setValue(8);
    StyleEditor(sePasswordLength);

    lPasswordsCount = MakeLabel(page, QStringLiteral("Number:"), {10, 60, 54, 16});
    sePasswordsCount = new TSpinField(page);
    sePasswordsCount->setGeometry(10, 78, 95, 24);
    sePasswordsCount->setRange(1, 1000);
    sePasswordsCount->setValue(10);
    StyleEditor(sePasswordsCount);

    lAllowedChars = MakeLabel(page, QStringLiteral("Allowed Characters:"), {113, 10, 132, 16});
    imgTab = new QLabel(page);
    imgTab->setGeometry(440, 10, 64, 18);
    imgTab->setPixmap(TabStrip(imgTab->size()));

    bimPresets = new QWidget(page);
    bimPresets->setGeometry(448, 12, 16, 16);
    bimInclude = new QWidget(page);
    bimInclude->setGeometry(467, 12, 16, 16);
    bimExclude = new QWidget(page);
    bimExclude->setGeometry(486, 12, 16, 16);

    memoAllowedChars = new QPlainTextEdit(page);
    memoAllowedChars->setGeometry(113, 28, 391, 74);
    memoAllowedChars->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    StyleEditor(memoAllowedChars);

    cbReadable = new QCheckBox(QStringLiteral("Readable"), page);
    cbReadable->setGeometry(512, 25, 78, 22);

    btnGenerate = MakeActionButton(page, actGenerate, {512, 52, 95, 25});
    btnStop = MakeActionButton(page, actStop, {512, 78, 95, 25});
    btnStop->setStyleSheet(QStringLiteral("text-align: left; padding-left: 11px;"));

    vtPasswords = MakeListView(page, {10, 112, 597, 287});
    vtPasswords->setContextMenuPolicy(Qt::CustomContextMenu);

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
        MakeLabel(page, QStringLiteral("Enter a password and click the \"Check\" button:"),
                  {10, 10, 306, 16});
    editPassword = new QLineEdit(page);
    editPassword->setGeometry(10, 28, 500, 24);
    StyleEditor(editPassword);
    btnCheckPassword = new QPushButton(QStringLiteral("Check"), page);
    btnCheckPassword->setGeometry(512, 28, 95, 25);
    lWeakPassword = MakeLabel(page, QStringLiteral("Weak password"), {10, 60, 103, 16});
    lStrongPassword = MakeLabel(page, QStringLiteral("Strong password"), {496, 60, 111, 16});
    lStrongPassword->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    pbPasswordStrength = new QProgressBar(page);
    pbPasswordStrength->setGeometry(10, 78, 597, 24);
    pbPasswordStrength->setRange(0, 100);
    pbPasswordStrength->setValue(0);
    pbPasswordStrength->setTextVisible(false);
    vtIssues = MakeListView(page, {10, 112, 597, 287});
    vtIssues->setHeaderHidden(true);
    setTabOrder(editPassword, btnCheckPassword);
}

}  // namespace kestrix
