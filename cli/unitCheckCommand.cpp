#include "cli/unitCheckCommand.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "cli/unitCommandLine.h"
#include "cli/unitExitCodes.h"
#include "engine/unitPasswordAnalyser.h"
#include "engine/unitWordIndex.h"
#include "model/unitIssue.h"
#include "support/unitTextConversion.h"

namespace kestrix {
namespace {

// Appends text, valid UTF-8, as a JSON string: quotation mark, backslash and control
// characters escaped, everything else as it is.
void AppendJsonString(std::string& out, std::string_view text)
{
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (const char c : text) {
        const auto code = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (code < 0x20) {
            out += "\\u00";
            out += kHex[code >> 4];
            out += kHex[code & 0x0F];
        } else {
            out += c;
        }
    }
    out += '"';
}

class TChecker final
{
public:
    // place names an entry's position in messages: "Line" or "Password".
    TChecker(const TCheckOptions& options, std::string_view place, std::ostream& out,
             std::ostream& err)
        : Options(options), Place(place), Out(out), Err(err), Words(SharedWordIndex())
    {
    }
    TChecker(const TChecker&) = delete;
    TChecker& operator=(const TChecker&) = delete;

    // Rates entry, the position-th (from 1). A refused entry leaves its mark on the exit
    // status and the rest goes on.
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
        AnalysePassword(password, &Words, bits, quality, &Issues, {});
        if (Options.MinBits && bits < *Options.MinBits) {
            Raise(kExitBadEntry);
        }
        if (Options.Json) {
            PrintJson(position, password, bits, quality);
        } else {
            PrintLines(bits);
        }
    }

    // The status for a run that could not read or write all it should have.
    void Fail() { Raise(kExitFailed); }

    [[nodiscard]] bool Unwritable() const { return !Out.good(); }
    [[nodiscard]] int ExitStatus() const { return Status; }

private:
    const TCheckOptions& Options;
    const std::string_view Place;
    std::ostream& Out;
    std::ostream& Err;
    const TWordIndex& Words;
    TIssueList Issues;
    int Status = kExitOk;
    bool First = true;
    std::string Line;  // reused, so a long run allocates once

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

    void PrintLines(std::int32_t bits)
    {
        Out << "Password strength: " << bits << " bits.\n"
            << "Should protect you against " << GetVerdict(bits) << ".\n";
        for (int index = 0; index < Issues.Count(); ++index) {
            const TIssue& issue = IssueAt(index);
            Out << (issue.Kind == kIssueWarning ? "Warning: " : "Suggestion: ")
                << Cp1252ToUtf8(issue.Text) << '\n';
        }
    }

    void PrintJson(std::int64_t position, const std::string& password, std::int32_t bits,
                   std::int32_t quality)
    {
        // Written by hand: a general JSON library spends more on building and freeing its
        // tree than the rating itself costs.
        Line.assign("{\"line\":");
        Line += std::to_string(position);
        Line += ",\"password\":";
        AppendJsonString(Line, Cp1252ToUtf8(password));
        Line += ",\"bits\":" + std::to_string(bits) + ",\"quality\":" + std::to_string(quality) +
                ",\"verdict\":";
        AppendJsonString(Line, GetVerdict(bits));
        Line += ",\"issues\":[";
        for (int index = 0; index < Issues.Count(); ++index) {
            const TIssue& issue = IssueAt(index);
            Line += index == 0 ? "{\"kind\":" : ",{\"kind\":";
            Line += std::to_string(issue.Kind);
            Line +=
                issue.Kind == kIssueWarning ? ",\"type\":\"warning\"" : ",\"type\":\"suggestion\"";
            Line += ",\"text\":";
            AppendJsonString(Line, Cp1252ToUtf8(issue.Text));
            Line += '}';
        }
        Line += "]}\n";
        Out << Line;
    }
};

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

    // The next line, without its ending. Of a line longer than kMaxEntryBytes only the first
    // kMaxEntryBytes + 1 bytes are kept, enough to refuse it. The last line needs no ending;
    // an empty one after the last line feed is none.
    TResult Next(std::string& line)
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

// The terminal's settings before and while echo is off, for the signal handlers.
termios SavedTerminal{};
termios HiddenSettings{};
int HiddenTerminal = -1;

extern "C" void RestoreTerminalAndRaise(int signal)
{
    tcsetattr(HiddenTerminal, TCSANOW, &SavedTerminal);
    raise(signal);  // the handler was reset on entry, so the signal now does what it would
}

// A stop (Ctrl+Z) gives the shell its echo back, and going on hides the typing again: not
// every shell restores a job's terminal settings when it brings the job back.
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
    tcsetattr(HiddenTerminal, TCSANOW, &HiddenSettings);
    errno = savedErrno;
}

// Turns the terminal's echo off for its lifetime; an interrupt while it is off turns it back
// on before the program ends, so the shell is never left typing blind.
class TEchoOff final
{
public:
    explicit TEchoOff(int terminal)
    {
        if (tcgetattr(terminal, &SavedTerminal) != 0) {
            return;
        }
        HiddenTerminal = terminal;
        HiddenSettings = SavedTerminal;
        HiddenSettings.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        HiddenSettings.c_lflag |= ECHONL;  // the line feed still shows: output starts afresh
        struct sigaction handler = {};
        sigemptyset(&handler.sa_mask);
        for (std::size_t index = 0; index < kSignals.size(); ++index) {
            const bool stop = kSignals[index] == SIGTSTP;
            handler.sa_handler = stop ? SuspendWithEchoOn : RestoreTerminalAndRaise;
            handler.sa_flags = stop ? SA_RESTART : SA_RESETHAND;
            sigaction(kSignals[index], &handler, &Previous[index]);
        }
        Active = tcsetattr(terminal, TCSAFLUSH, &HiddenSettings) == 0;
    }
    ~TEchoOff()
    {
        if (HiddenTerminal < 0) {
            return;
        }
        if (Active) {
            tcsetattr(HiddenTerminal, TCSAFLUSH, &SavedTerminal);
        }
        for (std::size_t index = 0; index < kSignals.size(); ++index) {
            sigaction(kSignals[index], &Previous[index], nullptr);
        }
        HiddenTerminal = -1;
    }
    TEchoOff(const TEchoOff&) = delete;
    TEchoOff& operator=(const TEchoOff&) = delete;

private:
    static constexpr std::array<int, 5> kSignals{SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP};
    std::array<struct sigaction, kSignals.size()> Previous{};
    bool Active = false;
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
                     "Exit with status 1 when a rating falls below these bits")
        ->type_name("N")
        ->transform(DecimalNumber());
    return command;
}

int RunCheck(const TCheckOptions& options, int input, std::ostream& out, std::ostream& err)
{
    const bool dash = std::find(options.Passwords.begin(), options.Passwords.end(), "-") !=
                      options.Passwords.end();
    const std::size_t given = options.Passwords.size() + options.LiteralPasswords.size();
    if (dash && given > 1) {
        err << "Give - alone to read standard input; put -- before a password \"-\".\n";
        return kExitUsage;
    }
    if (given > 0 && !dash) {
        TChecker checker(options, "Password", out, err);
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

    TChecker checker(options, "Line", out, err);
    TLineReader reader(input);
    const bool terminal = isatty(input) == 1;
    std::string line;
    TLineReader::TResult result = TLineReader::TResult::End;
    if (terminal && !dash) {
        // One password, never shown: not on the screen, not in the shell's history.
        {
            // Echo goes off before the prompt shows, so that nothing typed after it is seen.
            const TEchoOff echoOff(input);
            err << "Password: " << std::flush;
            result = reader.Next(line);
        }
        if (result == TLineReader::TResult::Line) {
            checker.Check(line, 1);
        }
    } else {
        for (std::int64_t position = 1; (result = reader.Next(line)) == TLineReader::TResult::Line;
             ++position) {
            checker.Check(line, position);
            if (checker.Unwritable()) {
                break;
            }
            if (terminal) {
                out.flush();  // a person typing lines sees each rating at once
            }
        }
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

}  // namespace kestrix
