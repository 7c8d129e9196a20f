#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QApplication>
#include <QMainWindow>
#include <QString>

#include "app/unitColorRoutines.h"
#include "engine/unitLeak.h"
#include "model/unitIssue.h"
#include "model/unitOptions.h"
#include "model/unitPassword.h"
#include "support/unitThreads.h"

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

namespace kestrix {

class TCheckThread;
class TEditorMenu;
class TGenerateThread;
class TIssueView;
class TorvaneImage;
class TPasswordView;
class TSkinManager;
class TSpinField;

// The application: an exception that reaches the event loop is dropped there (AppException)
// instead of ending the program.
class TApplication final : public QApplication
{
    Q_OBJECT

public:
    TApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// What the window asks of the desktop beyond its own widgets; tests put recorders here. An
// empty member means the program's own dialog.
struct TMainWindowHooks
{
    // The message dialog; default ShowAlphaMessage.
    std::function<void(const QString& message, const QString& buttons)> ShowMessage;
    // The save dialog; an empty answer means cancelled.
    std::function<QString(QWidget* parent)> AskSaveFileName;
    // The breach-list chooser: a file, a filter or a folder; an empty answer means cancelled.
    std::function<QString(QWidget* parent)> AskBreachListPath;
    // The About box, shown modally.
    std::function<void()> ShowAbout;
    // Where the settings live; empty: ConfigFilePath().
    std::filesystem::path ConfigFile;
    // How long a copied password may stay on the clipboard.
    std::chrono::milliseconds CopiedPasswordLifetime{30000};
};

// Written by the build beside the program it builds, and never installed.
inline constexpr const char* kBuildFolderMarker = "kestrix-build-folder";
inline constexpr const char* kConfigFileName = "config.dat";

// Where the settings live: "config.dat" beside the executable when it runs from its build
// folder (kBuildFolderMarker lies beside it) or from a folder that already holds a config.dat
// of this user (a portable copy); otherwise, as for an installed program, in the user's
// configuration folder, never in a bin folder. Empty when there is no such folder.
[[nodiscard]] std::filesystem::path ConfigFilePath();
[[nodiscard]] std::filesystem::path ConfigFilePath(const QString& executableFolder);

class TfrmMain final : public QMainWindow
{
    Q_OBJECT

public:
    explicit TfrmMain(TMainWindowHooks hooks = {}, QWidget* parent = nullptr);
    ~TfrmMain() override;
    TfrmMain(const TfrmMain&) = delete;
    TfrmMain& operator=(const TfrmMain&) = delete;

    // The window's parts, named as the form names them; owned by their Qt parents.
    QTabWidget* PageControl = nullptr;
    QWidget* tsGeneratePasswords = nullptr;
    QWidget* tsCheckPassword = nullptr;
    QLabel* StatusPanels[3] = {};
    QTimer* Timer = nullptr;
    QTimer* ClipboardTimer = nullptr;  // runs while a copied password may still be there
    TSkinManager* SkinManager = nullptr;
    TEditorMenu* pmEditors = nullptr;

    QLabel* lPasswordLength = nullptr;
    TSpinField* sePasswordLength = nullptr;
    QLabel* lPasswordsCount = nullptr;
    TSpinField* sePasswordsCount = nullptr;
    QLabel* lAllowedChars = nullptr;
    QLabel* imgTab = nullptr;
    TorvaneImage* bimPresets = nullptr;
    TorvaneImage* bimInclude = nullptr;
    TorvaneImage* bimExclude = nullptr;
    QPlainTextEdit* memoAllowedChars = nullptr;
    QCheckBox* cbReadable = nullptr;
    QPushButton* btnGenerate = nullptr;
    QPushButton* btnStop = nullptr;
    TPasswordView* vtPasswords = nullptr;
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
    TIssueView* vtIssues = nullptr;

    QAction* actGenerate = nullptr;
    QAction* actStop = nullptr;
    QAction* actSavePasswords = nullptr;
    QAction* actCopy = nullptr;
    QAction* actCheckFocused = nullptr;

    QAction* mnSavePasswords = nullptr;
    QAction* mnBreachList = nullptr;
    QAction* mnNoBreachList = nullptr;
    QAction* mnExit = nullptr;
    QAction* mnOnlineHelp = nullptr;
    QAction* mnSendFeedback = nullptr;
    QAction* mnCheckForUpdates = nullptr;
    QAction* mnAbout = nullptr;
    QAction* pmnCheckPassword = nullptr;
    QAction* mnCopyToClipboard = nullptr;
    QAction* pmnSavePasswords = nullptr;

    // Idle-time updates of every action, run when the event loop is about to wait.
    void UpdateActions();
    void actGenerateUpdate();
    void actStopUpdate();
    void actSavePasswordsUpdate();
    void actCopyUpdate();
    void actCheckFocusedUpdate();
    void mnNoBreachListUpdate();

    void actGenerateExecute();
    void actStopExecute();
    void actSavePasswordsExecute();
    void actCopyExecute();
    void actCheckFocusedExecute();
    void btnCheckClick();

    void mnBreachListClick();
    void mnNoBreachListClick();
    void mnExitClick();
    void mnOnlineHelpClick();
    void mnSendFeedbackClick();
    void mnCheckForUpdatesClick();
    void mnAboutClick();

    void TimerTimer();
    void SkinManagerAfterChange();
    void ApplySkinColors();

    // Screen position and wheel delta; true when a list view took the event.
    bool FormMouseWheel(const QPoint& globalPosition, int delta);

    // Memo text as the engine sees it: line breaks CR LF.
    [[nodiscard]] QString AllowedCharsText() const;
    void SetAllowedCharsText(const QString& text);

    // Results of the workers, on the user-interface thread.
    void GenerationStarted();
    void AddPassword(const std::string& password, std::int32_t bits, std::int32_t quality);
    void GenerationFinished();
    // leak: where the password was found, if anywhere; it then protects against nobody.
    void ShowCheckResult(std::int32_t bits, std::int32_t quality, TIssueList& issues,
                         const std::optional<TLeak>& leak = std::nullopt);
    void AddMessage(std::int32_t kind, const std::string& text);

    [[nodiscard]] TPasswordList& Passwords() { return *PasswordList; }
    [[nodiscard]] TIssueList& Issues() { return *IssueList; }
    [[nodiscard]] THandOff& HandOff() { return *UiHandOff; }
    [[nodiscard]] bool IsGenerating() const;
    // The chosen breach list's path in the file system's own bytes; empty for none.
    [[nodiscard]] const std::string& BreachListPath() const { return BreachList; }
    // True once the application has been told to end; the list handlers then do nothing.
    [[nodiscard]] bool Ending() const { return IsEnding; }
    // Tells the window the application is ending (Exit, closing, a termination signal).
    void BeginEnding();
    // Writes the generate page's settings to config.dat; the window does so when it goes,
    // and the program when it is ended without that (the display gone).
    void SaveSettings();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateFrame();
    void CreateActions();
    void CreateMenus();
    void CreateGeneratePage();
    void CreateCheckPage();
    void CreateCharMenus();
    void FormCreate();
    void FormDestroy();
    void LoadSettings();
    // Hands the check worker the built-in list and the breach list at path (empty: none).
    // Throws TBreachListError, leaving the lists as they were.
    void UseBreachList(const std::string& path);
    void ShowBreachListFailure(const QString& message);
    void RecheckShownResult();

    std::uint8_t PasswordListChanged(TNamedObject* record, std::int32_t code);
    std::uint8_t IssueListChanged(TNamedObject* record, std::int32_t code);
    [[nodiscard]] TPassword* SelectedPassword() const;
    void SavePasswordsTo(const QString& fileName);
    void ShowMenuBelow(QMenu* menu, QWidget* button);
    void ClearCopiedPassword();

    TMainWindowHooks Hooks;
    QString CopiedPassword;  // the last copy, until it is cleared from the clipboard
    bool IsEnding = false;
    std::string BreachList;               // kept in the settings
    bool BreachListFailureShown = false;  // a list that breaks is reported once, not per check
    int WheelRemainder = 0;               // wheel delta short of a whole notch
    TColor BaseRowColor = 0;
    TColor ShadedRowColor = 0;
    TColor BarFillColor = 0;
    TColor BarOutlineColor = 0;

    // Declared first, so it outlives the workers that send calls through it.
    std::unique_ptr<THandOff> UiHandOff;
    std::unique_ptr<TOptionsList> Options;
    std::filesystem::path OptionsFile;
    std::unique_ptr<TIssueList> IssueList;
    std::unique_ptr<TPasswordList> PasswordList;
    std::unique_ptr<TCheckThread> CheckThread;
    std::unique_ptr<TGenerateThread> GenerateThread;
};

}  // namespace kestrix
