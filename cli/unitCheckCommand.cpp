#include "cli/unitCheckCommand.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/unitCommandLine.h"
#include "cli/unitExitCodes.h"
#include "cli/unitJsonText.h"
#include "engine/unitBreachList.h"
#include "engine/unitLeakedPasswords.h"
#include "engine/unitPasswordAnalyser.h"
#include "engine/unitWordIndex.h"
#include "model/unitIssue.h"
#include "support/unitSecureWipe.h"
#include "support/unitSignals.h"
#include "support/unitTextConversion.h"

namespace kestrix {
namespace {

class TChecker final
{
public:
    // place names an entry's position in messages: "Line" or "Password"; showsPassword says
    // whether JSON objects carry the password itself.
    TChecker(const TCheckOptions& options, const TLeakedPasswords& leaks, std::string_view place,
             bool showsPassword, std::ostream& out, std::ostream& err)
        : Options(options),
          Leaks(leaks),
          Place(place),
          ShowsPassword(showsPassword),
          Out(out),
          Err(err),
          Words(SharedWordIndex())
    {
    }
    ~TChecker() { WipeString(Line); }
    TChecker(const TChecker&) = delete;
    TChecker& operator=(const TChecker&) = delete;

    // Rates entry, the position-th (from 1). A refused entry leaves its mark on the exit
    // status and the rest goes on. Throws TBreachListError when the breach list breaks.
    void Check(std::string_view entry, std::int64_t position)
    {
        if (!First && !Options.Json) {
            Out << '\n';  // a blank line ends each entry's block, a refused entry's too
        }
        First = false;
        if (entry.size() > kMaxEntryBytes) {
            Refuse(position,
                   "The password is longer than " + std::to_string(kMaxEntryBytes) + " bytes.");
            return;
        }
        const std::string_view trimmed = TrimControls(entry);
        if (trimmed.empty()) {
            Refuse(position, "Please specify a password.");
            return;
        }
        std::string password;
        const TStringWipe wipePassword(password);
        if (Options.Raw) {
            password = trimmed;
        } else {
            TSingleByteConversion conversion = ConvertUtf8ToCp1252(trimmed);
            if (!conversion.Exact()) {
                // Rating a "?" the user never typed would pass a guess off as a verdict.
                Refuse(position,
                       DescribeConversionFault(conversion, "The password") +
                           (conversion.Malformed ? " (--raw takes the bytes as they are)." : "."));
                return;
            }
            password = std::move(conversion.Text);
        }
        std::int32_t bits = 0;
        std::int32_t quality = 0;
        Issues.Clear();
        std::optional<TLeak> leak = Leaks.Find(password);
        std::string noEntry;
        const TStringWipe wipeEntry(leak ? leak->DisguisedEntry : noEntry);
        if (leak) {
            AddLeakWarning(*leak, &Issues);
        }
        AnalysePassword(password, &Words, bits, quality, &Issues, {});
        quality = GetResultQuality(quality, leak);
        // A leaked password is weak whatever its strength, so it passes no threshold.
        if (Options.MinBits && (bits < *Options.MinBits || leak)) {
            Raise(kExitBadEntry);
        }
        if (Options.Json) {
            PrintJson(position, password, bits, quality, leak);
        } else {
            PrintLines(bits, leak);
        }
    }

    // The status for a run that could not read or write all it should have.
    void Fail() { Raise(kExitFailed); }
    // The status for a run that found no entry at all.
    void NoEntry() { Raise(kExitBadEntry); }

    [[nodiscard]] bool Unwritable() const { return !Out.good(); }
    [[nodiscard]] int ExitStatus() const { return Status; }

private:
    const TCheckOptions& Options;
    const TLeakedPasswords& Leaks;
    const std::string_view Place;
    const bool ShowsPassword;
    std::ostream& Out;
    std::ostream& Err;
    const TWordIndex& Words;
    TIssueList Issues;
    int Status = kExitOk;
    bool First = true;
    TSecretString Line;  // reused, so a long run allocates once

    void Raise(int status) { Status = std::max(Status, status); }

    [[nodiscard]] const TIssue& IssueAt(int index) const
    {
        return static_cast<const TIssue&>(*Issues.GetItem(index));
    }

    void Refuse(std::int64_t position, const std::string& message)
    {
        Raise(kExitBadEntry);
        if (Options.Json) {
            Line.assign("{\"line\":");
            Line += std::to_string(position);
            Line += ",\"error\":";
            AppendJsonString(Line, message);
            Line += "}\n";
            Out << Line;
        }
        // What went before reaches the output first, so that the message stands in its
        // place when both streams go to one file.
        Out.flush();
        Err << Place << ' ' << position << ": " << message << '\n';
    }

    void PrintLines(std::int32_t bits, const std::optional<TLeak>& leak)
    {
        Out << "Password strength: " << bits << " bits.\n"
            << "Should protect you against " << GetResultVerdict(bits, leak) << ".\n";
        for (int index = 0; index < Issues.Count(); ++index) {
            const TIssue& issue = IssueAt(index);
            std::string text = Cp1252ToUtf8(issue.Text);  // findings quote the password
            const TStringWipe wipeText(text);
            Out << (issue.Kind == kIssueWarning ? "Warning: " : "Suggestion: ") << text << '\n';
        }
    }

    void PrintJson(std::int64_t position, const std::string& password, std::int32_t bits,
                   std::int32_t quality, const std::optional<TLeak>& leak)
    {
        // Written by hand: a general JSON library spends more on building and freeing its
        // tree than the rating itself costs.
        Line.assign("{\"line\":");
        Line += std::to_string(position);
        if (ShowsPassword) {
            Line += ",\"password\":";
            std::string text = Cp1252ToUtf8(password);
            const TStringWipe wipeText(text);
            AppendJsonString(Line, text);
        }
        Line += ",\"bits\":";
        Line += std::to_string(bits);
        Line += ",\"quality\":";
        Line += std::to_string(quality);
        Line += ",\"verdict\":";
        AppendJsonString(Line, GetResultVerdict(bits, leak));
        // With every check off the object stays as it was before leaks were looked up.
        if (Leaks.Enabled()) {
            AppendJsonLeak(leak);
        }
        Line += ",\"issues\":[";
        for (int index = 0; index < Issues.Count(); ++index) {
            const TIssue& issue = IssueAt(index);
            Line += index == 0 ? "{\"kind\":" : ",{\"kind\":";
            Line += std::to_string(issue.Kind);
            Line +=
                issue.Kind == kIssueWarning ? ",\"type\":\"warning\"" : ",\"type\":\"suggestion\"";
            Line += ",\"text\":";
            std::string text = Cp1252ToUtf8(issue.Text);  // findings quote the password
            const TStringWipe wipeText(text);
            AppendJsonString(Line, text);
            Line += '}';
        }
        Line += "]}\n";
        Out << Line;
    }

    void AppendJsonLeak(const std::optional<TLeak>& leak)
    {
        Line += ",\"leaked\":";
        if (!leak) {
            Line += "null";
            return;
        }
        switch (leak->Source) {
            case TLeakSource::BuiltIn:
                Line += "{\"source\":\"builtin\"";
                break;
            case TLeakSource::Corpus:
                Line += "{\"source\":\"corpus\"";
                break;
            case TLeakSource::Filter:
                Line += "{\"source\":\"filter\"";
                break;
        }
        Line += ",\"count\":";
        Line += leak->Count ? std::to_string(*leak->Count) : std::string("null");
        Line += '}';
    }
};

// The lists options ask for: the built-in list and the breach list named by --breaches or
// the environment, or none at all. Throws TBreachListError.
TLeakedPasswords OpenLeakedPasswords(const TCheckOptions& options)
{
    std::string path;
    if (options.Breaches) {
        path = *options.Breaches;
    } else if (const char* variable = std::getenv(kBreachesVariable); variable != nullptr) {
        path = variable;
    }
    if (path == kNoBreaches) {
        return {};
    }
    return {true, path.empty() ? nullptr : OpenBreachList(path)};
}

// Lines of a file descriptor, read in large blocks. Only a line feed ends a line; a carriage
// return before it belongs to the line ending.
class TLineReader final
{
public:
    enum class TResult
    {
        Line,
        End,
        Failed,  // Error holds the reason
    };

    explicit TLineReader(int input) : Input(input), Buffer(kBlockSize) {}
    ~TLineReader() { SecureWipe(Buffer.data(), Buffer.size()); }
    TLineReader(const TLineReader&) = delete;
    TLineReader& operator=(const TLineReader&) = delete;

    // The next line, without its ending. Of a line longer than kMaxEntryBytes only the first
    // kMaxEntryBytes + 1 bytes are kept, enough to refuse it. The last line needs no ending;
    // an empty one after the last line feed is none.
    TResult Next(TSecretString& line)
    {
        line.clear();
        bool cut = false;
        while (true) {
            const auto begin = Buffer.begin() + static_cast<std::ptrdiff_t>(Begin);
            const auto end = Buffer.begin() + static_cast<std::ptrdiff_t>(End);
            const auto lineFeed = std::find(begin, end, '\n');
            const std::size_t room = kMaxEntryBytes + 1 - line.size();
            const auto taken = static_cast<std::size_t>(lineFeed - begin);
            line.append(begin, begin + static_cast<std::ptrdiff_t>(std::min(taken, room)));
            cut = cut || taken > room;
            if (lineFeed != end) {
                Begin += taken + 1;
                if (!cut && !line.empty() && line.back() == '\r') {
                    line.pop_back();
                }
                return TResult::Line;
            }
            Begin = End;
            if (AtEnd) {
                return line.empty() && !cut ? TResult::End : TResult::Line;
            }
            if (!Fill()) {
                return TResult::Failed;
            }
        }
    }

    int Error = 0;

private:
    static constexpr std::size_t kBlockSize = 65536;

    int Input;
    std::vector<char> Buffer;
    std::size_t Begin = 0;
    std::size_t End = 0;
    bool AtEnd = false;

    bool Fill()
    {
        while (true) {
            const ssize_t got = read(Input, Buffer.data(), Buffer.size());
            if (got >= 0) {
                Begin = 0;
                End = static_cast<std::size_t>(got);
                AtEnd = got == 0;
                return true;
            }
            if (errno != EINTR) {
                Error = errno;
                return false;
            }
        }
    }
};

constexpr std::string_view kPrompt = "Password: ";

// The terminal's settings before and while echo is off, for the signal handlers.
termios SavedTerminal{};
termios HiddenSettings{};
int HiddenTerminal = -1;

// Whether the terminal is the process's controlling one and another process group (the shell,
// another job) owns it: its settings are then that owner's, not the ones the user types with.
bool InBackground(int terminal)
{
    const pid_t owner = tcgetpgrp(terminal);
    return owner != -1 && owner != getpgrp();
}

// Waits, stopped, until the process is in the foreground of its terminal; false when it never
// can be (its group is orphaned) or does not stop (SIGTTOU ignored or blocked). A shell's line
// editor keeps the terminal without line mode and carriage-return translation while a job runs
// in the background: settings read then would make Enter part of the password. Async-signal-
// safe.
bool AwaitForeground(int terminal)
{
    // The terminal stops a background process that asks to drain its output, as for every
    // call that could change it, and the call itself changes nothing.
    while (tcdrain(terminal) != 0) {
        if (errno != EINTR) {
            return false;
        }
    }
    return !InBackground(terminal);
}

void HideTyping()
{
    HiddenSettings = SavedTerminal;
    HiddenSettings.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    HiddenSettings.c_lflag |= ECHONL;  // the line feed still shows: output starts afresh
}

extern "C" void RestoreTerminalAndRaise(int signal)
{
    // A job in the background leaves the terminal's settings to the one in front.
    if (!InBackground(HiddenTerminal)) {
        tcsetattr(HiddenTerminal, TCSANOW, &SavedTerminal);
    }
    raise(signal);  // the handler was reset on entry, so the signal now does what it would
}

// A stop (Ctrl+Z) gives the shell its echo back, and going on hides the typing again: not
// every shell restores a job's terminal settings when it brings the job back. The shell has
// written to the terminal meanwhile and the typing so far is gone, so the prompt shows anew.
extern "C" void SuspendWithEchoOn(int signal)
{
    const int savedErrno = errno;
    tcsetattr(HiddenTerminal, TCSANOW, &SavedTerminal);
    struct sigaction stop = {};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    struct sigaction own = {};
    sigaction(signal, &stop, &own);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal);  // stops here until continued
    sigaction(signal, &own, nullptr);
    // "bg" continues it behind the shell: it stops again until "fg".
    if (AwaitForeground(HiddenTerminal)) {
        termios current{};
        // Settings without echo are the hidden ones, handed back by a shell that keeps a
        // job's settings: the ones to restore at the end are still those read before.
        if (tcgetattr(HiddenTerminal, &current) == 0 && (current.c_lflag & ECHO) != 0) {
            SavedTerminal = current;
            HideTyping();
        }
        tcsetattr(HiddenTerminal, TCSAFLUSH, &HiddenSettings);
        [[maybe_unused]] const ssize_t shown = write(STDERR_FILENO, kPrompt.data(), kPrompt.size());
    }
    errno = savedErrno;
}

// Asks for a password on standard error with the terminal's echo off for its lifetime, once
// the process is in the terminal's foreground; an interrupt while echo is off turns it back
// on before the program ends, so the shell is never left typing blind.
class THiddenPrompt final
{
public:
    explicit THiddenPrompt(int terminal)
    {
        if (!AwaitForeground(terminal)) {
            return;
        }
        Prompted = true;
        if (tcgetattr(terminal, &SavedTerminal) == 0) {
            HiddenTerminal = terminal;
            HideTyping();
            struct sigaction handler = {};
            sigemptyset(&handler.sa_mask);
            for (std::size_t index = 0; index < kSignals.size(); ++index) {
                const bool stop = kSignals[index] == SIGTSTP;
                handler.sa_handler = stop ? SuspendWithEchoOn : RestoreTerminalAndRaise;
                handler.sa_flags = stop ? SA_RESTART : SA_RESETHAND;
                Caught[index] = CatchUnlessIgnored(kSignals[index], handler, Previous[index]);
            }
            // Echo goes off before the prompt shows, so that nothing typed after it is seen.
            Active = tcsetattr(terminal, TCSAFLUSH, &HiddenSettings) == 0;
        }
        [[maybe_unused]] const ssize_t shown = write(STDERR_FILENO, kPrompt.data(), kPrompt.size());
    }
    ~THiddenPrompt()
    {
        if (HiddenTerminal < 0) {
            return;
        }
        if (Active) {
            tcsetattr(HiddenTerminal, TCSAFLUSH, &SavedTerminal);
        }
        for (std::size_t index = 0; index < kSignals.size(); ++index) {
            if (Caught[index]) {
                sigaction(kSignals[index], &Previous[index], nullptr);
            }
        }
        HiddenTerminal = -1;
    }
    THiddenPrompt(const THiddenPrompt&) = delete;
    THiddenPrompt& operator=(const THiddenPrompt&) = delete;

    // Whether the prompt showed: false when the process could not reach the foreground.
    [[nodiscard]] bool Asked() const { return Prompted; }

private:
    static constexpr std::array<int, 5> kSignals{SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP};
    std::array<struct sigaction, kSignals.size()> Previous{};
    std::array<bool, kSignals.size()> Caught{};
    bool Active = false;
    bool Prompted = false;
};

}  // namespace

CLI::App* AddCheckCommand(CLI::App& app, TCheckOptions& options)
{
    CLI::App* command = app.add_subcommand(
        "check",
        "Rate passwords: each argument, or each line of standard input when there are none or "
        "the only one is -; at a terminal with none, asks for one without showing it");
    command->footer(std::string("Arguments can be seen by other users in the process list: "
                                "prefer standard input.\n") +
                    kCheckStatusHelp);
    command->option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    command->add_option("password", options.Passwords,
                        "Passwords to rate (put -- before one that starts with -)");
    command->add_flag("--raw", options.Raw,
                      "Take the bytes as single-byte (Windows-1252) text instead of UTF-8");
    command->add_flag("--json", options.Json,
                      "Print one JSON object per entry: its line, and its rating or error");
    command
        ->add_option("--min-bits", options.MinBits,
                     "Exit with status 1 when a rating falls below these bits or is leaked")
        ->type_name("N")
        ->transform(DecimalNumber());
    command
        ->add_option("--breaches", options.Breaches,
                     std::string("Also look passwords up in this breach corpus (a file or a folder "
                                 "of range files) or filter; none turns every leaked-password "
                                 "check off (default: $") +
                         kBreachesVariable + ", else the built-in list alone)")
        ->type_name("PATH");
    return command;
}

namespace {

// Rates the passwords given, or the lines of input, once the command line has been checked.
int RateEntries(const TCheckOptions& options, const TLeakedPasswords& leaks, bool dash,
                std::size_t given, int input, std::ostream& out, std::ostream& err)
{
    if (given > 0 && !dash) {
        TChecker checker(options, leaks, "Password", true, out, err);
        std::int64_t position = 0;
        for (const auto* list : {&options.Passwords, &options.LiteralPasswords}) {
            for (const std::string& password : *list) {
                checker.Check(password, ++position);
                if (checker.Unwritable()) {
                    checker.Fail();
                    return checker.ExitStatus();
                }
            }
        }
        return checker.ExitStatus();
    }

    const bool terminal = isatty(input) == 1;
    const bool prompted = terminal && !dash;
    // A typed password is shown nowhere, and --json would print it back on the terminal.
    TChecker checker(options, leaks, "Line", !prompted, out, err);
    TLineReader reader(input);
    TSecretString line;
    const TStringWipe wipeLine(line);
    TLineReader::TResult result = TLineReader::TResult::End;
    std::int64_t position = 0;
    if (prompted) {
        // One password, never shown: not on the screen, not in the shell's history.
        {
            const THiddenPrompt prompt(input);
            if (!prompt.Asked()) {
                err << "kestrix-cli: Cannot ask for the password from the background\n";
                return kExitFailed;
            }
            result = reader.Next(line);
        }
        if (result == TLineReader::TResult::Line) {
            checker.Check(line, ++position);
        }
    } else {
        while ((result = reader.Next(line)) == TLineReader::TResult::Line) {
            checker.Check(line, ++position);
            if (checker.Unwritable()) {
                break;
            }
            if (terminal) {
                out.flush();  // a person typing lines sees each rating at once
            }
        }
    }
    if (result == TLineReader::TResult::End && position == 0) {
        // Nothing rated must not pass a gate such as --min-bits.
        err << "kestrix-cli: No password given: standard input held none.\n";
        checker.NoEntry();
    }
    if (checker.Unwritable()) {
        checker.Fail();
    }
    if (result == TLineReader::TResult::Failed) {
        out.flush();
        err << "kestrix-cli: Cannot read standard input: " << std::strerror(reader.Error) << '\n';
        checker.Fail();
    }
    return checker.ExitStatus();
}

}  // namespace

int RunCheck(const TCheckOptions& options, int input, std::ostream& out, std::ostream& err)
{
    const bool dash = std::find(options.Passwords.begin(), options.Passwords.end(), "-") !=
                      options.Passwords.end();
    const std::size_t given = options.Passwords.size() + options.LiteralPasswords.size();
    if (dash && given > 1) {
        err << "Give - alone to read standard input; put -- before a password \"-\".\n";
        return kExitUsage;
    }
    try {
        // Before any input is read: a list that cannot be used is no list to rate against.
        const TLeakedPasswords leaks = OpenLeakedPasswords(options);
        return RateEntries(options, leaks, dash, given, input, out, err);
    } catch (const TBreachListError& error) {
        out.flush();  // the ratings made so far come before the reason the rest did not
        err << "kestrix-cli: " << ShowableText(error.what()) << '\n';
        return kExitFailed;
    }
}

}  // namespace kestrix
