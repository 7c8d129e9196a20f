#pragma once

#include <QMainWindow>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTimer;
class QTreeView;

namespace kestrix {

class TSpinField;

class TfrmMain final : public QMainWindow
{
    Q_OBJECT

public:
    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;

    // The window's parts, named as the form names them; owned by their Qt parents.
    QTabWidget* PageControl = nullptr;
    QWidget* tsGeneratePasswords = nullptr;
    QWidget* tsCheckPassword = nullptr;
    QLabel* StatusPanels[3] = {};
    QTimer* Timer = nullptr;

    QLabel* lPasswordLength = nullptr;
    TSpinField* sePasswordLength = nullptr;
    QLabel* lPasswordsCount = nullptr;
    TSpinField* sePasswordsCount = nullptr;
    QLabel* lAllowedChars = nullptr;
    QLabel* imgTab = nullptr;
    QWidget* bimPresets = nullptr;
    QWidget* bimInclude = nullptr;
    QWidget* bimExclude = nullptr;
    QPlainTextEdit* memoAllowedChars = nullptr;
    QCheckBox* cbReadable = nullptr;
    QPushButton* btnGenerate = nullptr;
    QPushButton* btnStop = nullptr;
    QTreeView* vtPasswords = nullptr;
    QMenu* pmPasswords = nullptr;
    QMenu* pmPresets = nullptr;
    QMenu* pmInclude = nullptr;
    QMenu* pmExclude = nullptr;

    QLabel* lEnterPassword = nullptr;
    QLineEdit* editPassword = nullptr;
    QPushButton* btnCheckPassword = nullptr;
    QLabel* lWeakPassword = nullptr;
    QLabel* lStrongPassword = nullptr;
    QProgressBar* pbPasswordStrength = nullptr;
    QTreeView* vtIssues = nullptr;

    QAction* actGenerate = nullptr;
    QAction* actStop = nullptr;
    QAction* actSavePasswords = nullptr;
    QAction* actCopy = nullptr;
    QAction* actCheckFocused = nullptr;

    QAction* mnSavePasswords = nullptr;
    QAction* mnExit = nullptr;
    QAction* mnOnlineHelp = nullptr;
    QAction* mnSendFeedback = nullptr;
    QAction* mnCheckForUpdates = nullptr;
    QAction* mnAbout = nullptr;

private:
    void CreateFrame();
    void CreateActions();
    void CreateMenus();
    void CreateGeneratePage();
    void CreateCheckPage();
};

}  // namespace kestrix
