#include "cli/unitCheckCommand.h"

#include <sched.h>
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
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "cli/unitCheckBatch.h"
#include "cli/unitCommandLine.h"
#include "cli/unitExitCodes.h"
#include "cli/unitMessages.h"
#include "engine/unitBreachList.h"
#include "engine/unitLeakedPasswords.h"
#include "support/unitOrderedWork.h"
#include "support/unitSecureWipe.h"
#include "support/unitSignals.h"
#include "support/unitTextConversion.h"

namespace kestrix {
namespace {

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

    // Appends the next line to text, without its ending. Of a line longer than kMaxEntryBytes
    // only the first kMaxEntryBytes + 1 bytes are kept, enough to refuse it. The last line needs
    // no ending; an empty one after the last line feed is none. On a failure text may hold part
    // of the line.
    TResult Next(TSecretString& text)
    {
        const std::size_t start = text.size();
        bool cut = false;
        while (true) {
            const char* const begin = Buffer.data() + Begin;
            const std::size_t available = End - Begin;
            const auto* lineFeed = static_cast<const char*>(std::memchr(begin, '\n', available));
            const std::size_t taken =
                lineFeed != nullptr ? static_cast<std::size_t>(lineFeed - begin) : available;
            const std::size_t room = kMaxEntryBytes + 1 - (text.size() - start);
            text.append(begin, std::min(taken, room));
            cut = cut || taken > room;
            if (lineFeed != nullptr) {
                Begin += taken + 1;
                if (!cut && text.size() > start && text.back() == '\r') {
                    text.pop_back();
                }
                return TResult::Line;
            }
            Begin = End;
            if (AtEnd) {
                return text.size() == start && !cut ? TResult::End : TResult::Line;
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

// In the user's language, taken before echo goes off: the signal handlers write it as it is.
std::string_view Prompt;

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
        [[maybe_unused]] const ssize_t shown = write(STDERR_FILENO, Prompt.data(), Prompt.size());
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
        Prompt = Translate("Password: ");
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
        [[maybe_unused]] const ssize_t shown = write(STDERR_FILENO, Prompt.data(), Prompt.size());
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
        Translate("Rate passwords: each argument, or each line of standard input when there are "
                  "none or the only one is -; at a terminal with none, asks for one without "
                  "showing it"));
    command->footer(std::string(Translate("Arguments can be seen by other users in the process "
                                          "list: prefer standard input.")) +
                    '\n' + Translate(kCheckStatusHelp));
    command->option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    command->add_option("password", options.Passwords,
                        Translate("Passwords to rate (put -- before one that starts with -)"));
    command->add_flag(
        "--raw", options.Raw,
        Translate("Take the bytes as single-byte (Windows-1252) text instead of UTF-8"));
    command->add_flag(
        "--json", options.Json,
        Translate("Print one JSON object per entry: its line, and its rating or error"));
    command
        ->add_option(
            "--min-bits", options.MinBits,
            Translate("Exit with status 1 when a rating falls below these bits or is leaked"))
        ->type_name("N")
        ->transform(DecimalNumber());
    command
        ->add_option("--breaches", options.Breaches,
                     TranslateWith("Also look passwords up in this breach corpus (a file or a "
                                   "folder of range files) or filter; none turns every "
                                   "leaked-password check off (default: $%1, else the built-in "
                                   "list alone)",
                                   {kBreachesVariable}))
        ->type_name("PATH");
    command
        ->add_option("--jobs", options.Jobs,
                     Translate("Rate on N threads at once; the output keeps the input's order "
                               "(default: one for each processor)"))
        ->type_name("N")
        ->transform(DecimalNumber())
        ->check(CLI::Range(1U, kMaxJobs));
    return command;
}

namespace {

// One thread for each processor the process may run on.
unsigned DefaultJobs()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
        return std::clamp(static_cast<unsigned>(CPU_COUNT(&allowed)), 1U, kMaxJobs);
    }
    return std::clamp(std::thread::hardware_concurrency(), 1U, kMaxJobs);
}

// Entries rated at once: enough for a breach list to answer them in one sweep, and for the
// threads to share the work with little waiting.
constexpr std::size_t kBatchEntries = 1 << 14;
constexpr std::size_t kBatchBytes = std::size_t{2} << 20;

// Writes what rating a batch printed, each message in its place; false once the output fails
// or the breach list broke, after which nothing more is rated.
class TBatchWriter final
{
public:
    TBatchWriter(std::ostream& out, std::ostream& err, bool flushEach)
        : Out(out), Err(err), FlushEach(flushEach)
    {
    }

    bool Write(const TCheckBatch& batch)
    {
        Status = std::max(Status, batch.Status);
        std::size_t written = 0;
        for (const TCheckBatch::TNote& note : batch.Notes) {
            Out.write(batch.Output.data() + written,
                      static_cast<std::streamsize>(note.At - written));
            written = note.At;
            // What went before reaches the output first, so that the message stands in its
            // place when both streams go to one file.
            Out.flush();
            Err << note.Message << '\n';
        }
        Out.write(batch.Output.data() + written,
                  static_cast<std::streamsize>(batch.Output.size() - written));
        if (batch.Failure) {
            Out.flush();  // the ratings made so far come before the reason the rest did not
            Err << "kestrix-cli: " << ShowableText(*batch.Failure) << '\n';
            Raise(kExitFailed);
            return false;
        }
        if (FlushEach) {
            Out.flush();  // a person typing lines sees each rating at once
        }
        if (!Out.good()) {
            Raise(kExitFailed);
            return false;
        }
        return true;
    }

    void Raise(int status) { Status = std::max(Status, status); }
    [[nodiscard]] int ExitStatus() const { return Status; }

private:
    std::ostream& Out;
    std::ostream& Err;
    const bool FlushEach;
    int Status = kExitOk;
};

// Entries longer than this are rated alone, their findings written as they are made: a
// whole document pasted as one line can hold a million findings.
constexpr std::size_t kStreamedEntryBytes = std::size_t{1} << 16;

// Fills batches with the entries next hands out: next appends one to the text it is given,
// or answers false when there are none left.
class TBatchSource final
{
public:
    using TNext = std::function<bool(TSecretString& text)>;

    TBatchSource(TNext next, std::size_t batchEntries)
        : Next(std::move(next)), BatchEntries(batchEntries)
    {
    }
    ~TBatchSource() { WipeString(Carried); }
    TBatchSource(const TBatchSource&) = delete;
    TBatchSource& operator=(const TBatchSource&) = delete;

    bool Take(TCheckBatch& batch)
    {
        batch.Reset();
        batch.FirstPosition = Taken + 1;
        while (batch.Count() < BatchEntries && batch.Text.size() < kBatchBytes) {
            if (Carrying) {
                batch.Text += Carried;
                WipeString(Carried);
                Carrying = false;
            } else if (!Next(batch.Text)) {
                // Part of a line read before a failure is no entry.
                const std::size_t ended = batch.Count() == 0 ? 0 : batch.Ends.back();
                SecureWipe(batch.Text.data() + ended, batch.Text.size() - ended);
                batch.Text.resize(ended);
                break;
            }
            batch.EndEntry();
            if (batch.Entry(batch.Count() - 1).size() > kStreamedEntryBytes) {
                if (batch.Count() > 1) {
                    batch.TakeLastEntry(Carried);  // it starts the next batch, alone
                    Carrying = true;
                    break;
                }
                batch.Streamed = true;
                ++Taken;
                break;
            }
            ++Taken;
        }
        return batch.Count() > 0;
    }

private:
    TNext Next;
    const std::size_t BatchEntries;
    TSecretString Carried;
    bool Carrying = false;
    std::int64_t Taken = 0;
};

// Rates the batches source hands out, on jobs threads, written in input order.
int RateBatches(const TBatchChecker& checker, TBatchSource& source, unsigned jobs,
                std::ostream& out, TBatchWriter& writer)
{
    RunInOrder<TCheckBatch>({[&source](TCheckBatch& batch) { return source.Take(batch); },
                             [&checker](TCheckBatch& batch) {
                                 if (!batch.Streamed) {
                                     checker.Check(batch);
                                 }
                             },
                             [&](TCheckBatch& batch) {
                                 if (batch.Streamed) {
                                     checker.Check(batch, &out);
                                 }
                                 return writer.Write(batch);
                             }},
                            jobs);
    return writer.ExitStatus();
}

// Rates the passwords given, or the lines of input, once the command line has been checked.
int RateEntries(const TCheckOptions& options, const TLeakedPasswords& leaks, bool dash,
                std::size_t given, int input, std::ostream& out, std::ostream& err)
{
    const unsigned jobs = options.Jobs ? *options.Jobs : DefaultJobs();
    if (given > 0 && !dash) {
        const TBatchChecker checker(options, leaks, Translate("Password"), true);
        TBatchWriter writer(out, err, false);
        std::vector<std::string_view> passwords(options.Passwords.begin(), options.Passwords.end());
        passwords.insert(passwords.end(), options.LiteralPasswords.begin(),
                         options.LiteralPasswords.end());
        std::size_t next = 0;
        TBatchSource source(
            [&](TSecretString& text) {
                if (next == passwords.size()) {
                    return false;
                }
                text += passwords[next++];
                return true;
            },
            kBatchEntries);
        return RateBatches(checker, source, jobs, out, writer);
    }

    const bool terminal = isatty(input) == 1;
    const bool prompted = terminal && !dash;
    // A typed password is shown nowhere, and --json would print it back on the terminal.
    const TBatchChecker checker(options, leaks, Translate("Line"), !prompted);
    TBatchWriter writer(out, err, terminal);
    TLineReader reader(input);
    TLineReader::TResult result = TLineReader::TResult::End;
    std::int64_t lines = 0;
    if (prompted) {
        // One password, never shown: not on the screen, not in the shell's history.
        TSecretString typed;
        const TStringWipe wipeTyped(typed);
        {
            const THiddenPrompt prompt(input);
            if (!prompt.Asked()) {
                err << "kestrix-cli: "
                    << Translate("Cannot ask for the password from the background") << '\n';
                return kExitFailed;
            }
            result = reader.Next(typed);
        }
        bool pending = result == TLineReader::TResult::Line;
        lines = pending ? 1 : 0;
        TBatchSource source(
            [&](TSecretString& text) {
                if (!pending) {
                    return false;
                }
                pending = false;
                text += typed;
                return true;
            },
            1);
        RateBatches(checker, source, 1, out, writer);
    } else {
        TBatchSource source(
            [&](TSecretString& text) {
                result = reader.Next(text);
                lines += result == TLineReader::TResult::Line ? 1 : 0;
                return result == TLineReader::TResult::Line;
            },
            // Lines typed at a terminal are rated as they come.
            terminal ? 1 : kBatchEntries);
        RateBatches(checker, source, terminal ? 1 : jobs, out, writer);
    }
    if (result == TLineReader::TResult::End && lines == 0) {
        // Nothing rated must not pass a gate such as --min-bits.
        err << "kestrix-cli: " << Translate("No password given: standard input held none.") << '\n';
        writer.Raise(kExitBadEntry);
    }
    if (result == TLineReader::TResult::Failed) {
        out.flush();
        err << "kestrix-cli: "
            << TranslateWith("Cannot read standard input: %1", {std::strerror(reader.Error)})
            << '\n';
        writer.Raise(kExitFailed);
    }
    return writer.ExitStatus();
}

}  // namespace

int RunCheck(const TCheckOptions& options, int input, std::ostream& out, std::ostream& err)
{
    const bool dash = std::find(options.Passwords.begin(), options.Passwords.end(), "-") !=
                      options.Passwords.end();
    const std::size_t given = options.Passwords.size() + options.LiteralPasswords.size();
    if (dash && given > 1) {
        err << Translate("Give - alone to read standard input; put -- before a password \"-\".")
            << '\n';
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
