#include "cli/unitCheckCommand.h"

#include <CLI/CLI.hpp>
#include <cstdint>
#include <istream>
#include <ostream>
#include <string>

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
    TChecker(const TCheckOptions& options, std::ostream& out, std::ostream& err)
        : Options(options), Out(out), Err(err), Words(SharedWordIndex())
    {
    }
    TChecker(const TChecker&) = delete;
    TChecker& operator=(const TChecker&) = delete;

    // A bad entry leaves its mark on the exit status and the rest goes on.
    void Check(std::string_view entry)
    {
        const std::string_view trimmed = TrimControls(entry);
        if (trimmed.empty()) {
            Err << "Please specify a password.\n";
            Status = kExitBadEntry;
            return;
        }
        const std::string password = Options.Raw ? std::string(trimmed) : Utf8ToCp1252(trimmed);
        std::int32_t bits = 0;
        std::int32_t quality = 0;
        Issues.Clear();
        AnalysePassword(password, &Words, bits, quality, &Issues, {});
        if (Options.Json) {
            PrintJson(password, bits, quality);
        } else {
            PrintLines(bits);
        }
    }

    [[nodiscard]] int ExitStatus() const { return Status; }

private:
    const TCheckOptions& Options;
    std::ostream& Out;
    std::ostream& Err;
    const TWordIndex& Words;
    TIssueList Issues;
    int Status = kExitOk;
    bool First = true;
    std::string Line;  // reused, so a long run allocates once

    [[nodiscard]] const TIssue& IssueAt(int index) const
    {
        return static_cast<const TIssue&>(*Issues.GetItem(index));
    }

    void PrintLines(std::int32_t bits)
    {
        if (!First) {
            Out << '\n';  // a blank line between the ratings of two passwords
        }
        First = false;
        Out << "Password strength: " << bits << " bits.\n"
            << "Should protect you against " << GetVerdict(bits) << ".\n";
        for (int index = 0; index < Issues.Count(); ++index) {
            const TIssue& issue = IssueAt(index);
            Out << (issue.Kind == kIssueWarning ? "Warning: " : "Suggestion: ")
                << Cp1252ToUtf8(issue.Text) << '\n';
        }
    }

    void PrintJson(const std::string& password, std::int32_t bits, std::int32_t quality)
    {
        // Written by hand: a general JSON library spends more on building and freeing its
        // tree than the rating itself costs.
        Line.assign("{\"password\":");
        AppendJsonString(Line, Cp1252ToUtf8(password));
        Line += ",\"bits\":" + std::to_string(bits) + ",\"quality\":" + std::to_string(quality) +
                ",\"verdict\":";
        AppendJsonString(Line, GetVerdict(bits));
        Line += ",\"issues\":[";
        for (int index = 0; index < Issues.Count(); ++index) {
            const TIssue& issue = IssueAt(index);
            Line += index == 0 ? "{\"kind\":" : ",{\"kind\":";
            Line += std::to_string(issue.Kind);
            Line += ",\"text\":";
            AppendJsonString(Line, Cp1252ToUtf8(issue.Text));
            Line += '}';
        }
        Line += "]}\n";
        Out << Line;
    }
};

}  // namespace

CLI::App* AddCheckCommand(CLI::App& app, TCheckOptions& options)
{
    CLI::App* command = app.add_subcommand(
        "check", "Rate passwords: each argument, or each line of standard input when none.");
    command->add_option("password", options.Passwords,
                        "Passwords to rate (put -- before one that starts with -)");
    command->add_flag("--raw", options.Raw,
                      "Take the bytes as single-byte (Windows-1252) text instead of UTF-8");
    command->add_flag("--json", options.Json, "Print one JSON object per password");
    return command;
}

int RunCheck(const TCheckOptions& options, std::istream& in, std::ostream& out, std::ostream& err)
{
    TChecker checker(options, out, err);
    if (!options.Passwords.empty()) {
        for (const std::string& password : options.Passwords) {
            checker.Check(password);
        }
        return checker.ExitStatus();
    }
    // Only a line feed ends a line; a carriage return before it belongs to the line ending.
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        checker.Check(line);
    }
    return checker.ExitStatus();
}

}  // namespace kestrix
