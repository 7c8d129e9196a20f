#include "cli/unitCheckBatch.h"

#include <algorithm>
#include <ostream>
#include <span>
#include <utility>

#include "cli/unitCommandLine.h"
#include "cli/unitExitCodes.h"
#include "cli/unitJsonText.h"
#include "cli/unitMessages.h"
#include "engine/unitBreachList.h"
#include "engine/unitLeakedPasswords.h"
#include "engine/unitPasswordAnalyser.h"
#include "engine/unitWordIndex.h"
#include "model/unitIssue.h"
#include "support/unitTextConversion.h"

namespace kestrix {
namespace {

// The rating of one batch: the passwords made from its entries and what was found about them.
class TBatchRating final
{
public:
    TBatchRating(const TCheckOptions& options, const TRatingWords& language, std::string_view place,
                 bool showsPassword, bool leaksLookedUp, TCheckBatch& batch)
        : Options(options),
          Language(language),
          Place(place),
          ShowsPassword(showsPassword),
          LeaksLookedUp(leaksLookedUp),
          Batch(batch),
          Passwords(batch.Entries.size()),
          Refusals(batch.Entries.size()),
          Leaks(batch.Entries.size())
    {
    }
    ~TBatchRating()
    {
        for (TSecretString& password : Passwords) {
            WipeString(password);  // a short one lives in the vector's block
        }
        for (std::optional<TLeak>& leak : Leaks) {
            if (leak) {
                WipeString(leak->DisguisedEntry);  // a disguised entry is most of the password
            }
        }
    }
    TBatchRating(const TBatchRating&) = delete;
    TBatchRating& operator=(const TBatchRating&) = delete;

    // Makes the password of every entry, or the reason it is refused.
    void Prepare()
    {
        for (std::size_t index = 0; index < Passwords.size(); ++index) {
            Prepare(Batch.Entries[index], Passwords[index], Refusals[index]);
        }
    }

    // Looks up every password at once; returns how many entries, from the first, have their
    // answers: all of them unless the breach list broke, and then Batch.Failure says why.
    std::size_t LookUp(const TLeakedPasswords& leaks)
    {
        std::vector<std::size_t> rated;
        std::vector<std::string_view> passwords;
        for (std::size_t index = 0; index < Passwords.size(); ++index) {
            if (!Refusals[index]) {
                rated.push_back(index);
                passwords.emplace_back(Passwords[index]);
            }
        }
        std::vector<std::optional<TLeak>> found(passwords.size());
        try {
            leaks.FindEach(passwords, found);
        } catch (const TBreachListError&) {
            // Once more in input order, so that the ratings stop where they would have stopped
            // had the entries been looked up one by one.
            return LookUpInTurn(leaks);
        }
        for (std::size_t index = 0; index < rated.size(); ++index) {
            Leaks[rated[index]] = std::move(found[index]);
        }
        return Passwords.size();
    }

    // Rates the first count entries into the batch's output, or through it into stream when
    // one is given: findings then go out as they are made, never held all at once.
    void Rate(const TWordIndex& words, std::size_t count, std::ostream* stream)
    {
        for (std::size_t index = 0; index < count; ++index) {
            StartEntry(index);
            if (Refusals[index]) {
                Refuse(index, *Refusals[index]);
                continue;
            }
            std::int32_t bits = 0;
            std::int32_t quality = 0;
            const std::optional<TLeak>& leak = Leaks[index];
            if (stream != nullptr) {
                // The findings come after the strength, which is known only once every
                // finding is: rated twice, the first time for the strength alone.
                AnalysePassword(Passwords[index], &words, bits, quality, nullptr, {});
                WriteHead(index, bits, GetResultQuality(quality, leak), leak);
                TIssueList issues;
                int written = 0;
                issues.Subscribe(this, [&](TNamedObject* record, std::int32_t code) {
                    if (code != kEventAdding) {
                        return kAnswerGoOn;
                    }
                    WriteIssue(static_cast<const TIssue&>(*record), written++);
                    Spill(*stream);
                    return kAnswerReject;  // written: the list need not keep it
                });
                if (leak) {
                    AddLeakWarning(*leak, &issues);
                }
                AnalysePassword(Passwords[index], &words, bits, quality, &issues, {});
            } else {
                Issues.Clear();
                if (leak) {
                    AddLeakWarning(*leak, &Issues);
                }
                AnalysePassword(Passwords[index], &words, bits, quality, &Issues, {});
                WriteHead(index, bits, GetResultQuality(quality, leak), leak);
                for (int issue = 0; issue < Issues.Count(); ++issue) {
                    WriteIssue(static_cast<const TIssue&>(*Issues.GetItem(issue)), issue);
                }
            }
            WriteTail();
            // A leaked password is weak whatever its strength, so it passes no threshold.
            if (Options.MinBits && (bits < *Options.MinBits || leak)) {
                Raise(kExitBadEntry);
            }
        }
        if (count < Passwords.size()) {
            StartEntry(count);  // the entry the breach list could not answer for had begun
        }
    }

private:
    const TCheckOptions& Options;
    const TRatingWords& Language;
    const std::string_view Place;
    const bool ShowsPassword;
    const bool LeaksLookedUp;
    TCheckBatch& Batch;
    std::vector<TSecretString> Passwords;
    std::vector<std::optional<TMessage>> Refusals;
    std::vector<std::optional<TLeak>> Leaks;
    TIssueList Issues;

    [[nodiscard]] std::int64_t PositionOf(std::size_t index) const
    {
        return Batch.FirstPosition + static_cast<std::int64_t>(index);
    }

    void Raise(int status) { Batch.Status = std::max(Batch.Status, status); }

    void Prepare(std::string_view entry, TSecretString& password,
                 std::optional<TMessage>& refusal) const
    {
        if (entry.size() > kMaxEntryBytes) {
            refusal = TMessage("The password is longer than %1 bytes.",
                               {TMessage::Verbatim(std::to_string(kMaxEntryBytes))});
            return;
        }
        const std::string_view trimmed = TrimControls(entry);
        if (trimmed.empty()) {
            refusal = TMessage("Please specify a password.");
            return;
        }
        if (Options.Raw) {
            password.assign(trimmed);
            return;
        }
        TSingleByteConversion conversion = ConvertUtf8ToCp1252(trimmed);
        const TStringWipe wipeText(conversion.Text);
        if (!conversion.Exact()) {
            // Rating a "?" the user never typed would pass a guess off as a verdict.
            TMessage fault = DescribeConversionFault(conversion, TMessage("The password"));
            refusal = conversion.Malformed
                          ? TMessage("%1 (--raw takes the bytes as they are).", {std::move(fault)})
                          : TMessage("%1.", {std::move(fault)});
            return;
        }
        password.assign(conversion.Text);
    }

    std::size_t LookUpInTurn(const TLeakedPasswords& leaks)
    {
        for (std::size_t index = 0; index < Passwords.size(); ++index) {
            if (Refusals[index]) {
                continue;
            }
            try {
                Leaks[index] = leaks.Find(Passwords[index]);
            } catch (const TBreachListError& error) {
                Batch.Failure = error.what();
                return index;
            }
        }
        return Passwords.size();
    }

    void StartEntry(std::size_t index)
    {
        if (PositionOf(index) > 1 && !Options.Json) {
            Batch.Output += '\n';  // a blank line ends each entry's block, a refused entry's too
        }
    }

    void Refuse(std::size_t index, const TMessage& message)
    {
        Raise(kExitBadEntry);
        TSecretString& line = Batch.Output;
        if (Options.Json) {
            line += "{\"line\":";
            line += std::to_string(PositionOf(index));
            line += ",\"error\":";
            AppendJsonString(line, message.English());  // scripts read it: never translated
            line += "}\n";
        }
        // The message stands in its place when both streams go to one file.
        Batch.Notes.push_back({Batch.Output.size(), std::string(Place) + ' ' +
                                                        std::to_string(PositionOf(index)) + ": " +
                                                        message.Translated()});
    }

    // Output held back before it goes to a stream, when an entry streams its findings.
    static constexpr std::size_t kSpillBytes = std::size_t{1} << 16;

    void Spill(std::ostream& stream)
    {
        if (Batch.Output.size() >= kSpillBytes) {
            stream.write(Batch.Output.data(), static_cast<std::streamsize>(Batch.Output.size()));
            WipeString(Batch.Output);
        }
    }

    // The rating up to its findings.
    void WriteHead(std::size_t entry, std::int32_t bits, std::int32_t quality,
                   const std::optional<TLeak>& leak)
    {
        TSecretString& out = Batch.Output;
        if (!Options.Json && Language.Translates) {
            out += TranslateRatingLine("Password strength: " + std::to_string(bits) + " bits.");
            out += '\n';
            out += TranslateRatingLine("Should protect you against " +
                                       std::string(GetResultVerdict(bits, leak)) + '.');
            out += '\n';
            return;
        }
        if (!Options.Json) {
            out += "Password strength: ";
            out += std::to_string(bits);
            out += " bits.\nShould protect you against ";
            out += GetResultVerdict(bits, leak);
            out += ".\n";
            return;
        }
        // Written by hand: a general JSON library spends more on building and freeing its
        // tree than the rating itself costs.
        out += "{\"line\":";
        out += std::to_string(PositionOf(entry));
        if (ShowsPassword) {
            out += ",\"password\":";
            std::string text = Cp1252ToUtf8(Passwords[entry]);
            const TStringWipe wipeText(text);
            AppendJsonString(out, text);
        }
        out += ",\"bits\":";
        out += std::to_string(bits);
        out += ",\"quality\":";
        out += std::to_string(quality);
        out += ",\"verdict\":";
        AppendJsonString(out, GetResultVerdict(bits, leak));
        // With every check off the object stays as it was before leaks were looked up.
        if (LeaksLookedUp) {
            AppendJsonLeak(leak);
        }
        out += ",\"issues\":[";
    }

    // The index-th finding (from 0) of the rating.
    void WriteIssue(const TIssue& issue, int index)
    {
        TSecretString& out = Batch.Output;
        std::string text = Cp1252ToUtf8(issue.Text);  // findings quote the password
        const TStringWipe wipeText(text);
        if (!Options.Json) {
            out += issue.Kind == kIssueWarning ? Language.Warning : Language.Suggestion;
            if (Language.Translates) {
                std::string translated = TranslateRatingLine(text);
                const TStringWipe wipeTranslated(translated);
                out += translated;
            } else {
                out += text;
            }
            out += '\n';
            return;
        }
        out += index == 0 ? "{\"kind\":" : ",{\"kind\":";
        out += std::to_string(issue.Kind);
        out += issue.Kind == kIssueWarning ? ",\"type\":\"warning\"" : ",\"type\":\"suggestion\"";
        out += ",\"text\":";
        AppendJsonString(out, text);
        out += '}';
    }

    void WriteTail()
    {
        if (Options.Json) {
            Batch.Output += "]}\n";
        }
    }

    void AppendJsonLeak(const std::optional<TLeak>& leak)
    {
        TSecretString& line = Batch.Output;
        line += ",\"leaked\":";
        if (!leak) {
            line += "null";
            return;
        }
        switch (leak->Source) {
            case TLeakSource::BuiltIn:
                line += "{\"source\":\"builtin\"";
                break;
            case TLeakSource::Corpus:
                line += "{\"source\":\"corpus\"";
                break;
            case TLeakSource::Filter:
                line += "{\"source\":\"filter\"";
                break;
        }
        line += ",\"count\":";
        line += leak->Count ? std::to_string(*leak->Count) : std::string("null");
        line += '}';
    }
};

}  // namespace

TBatchChecker::TBatchChecker(const TCheckOptions& options, const TLeakedPasswords& leaks,
                             std::string_view place, bool showsPassword)
    : Options(options),
      Leaks(leaks),
      Language(RatingWords()),
      Place(place),
      ShowsPassword(showsPassword),
      Words(SharedWordIndex())
{
}

void TBatchChecker::Check(TCheckBatch& batch, std::ostream* stream) const
{
    TBatchRating rating(Options, Language, Place, ShowsPassword, Leaks.Enabled(), batch);
    rating.Prepare();
    rating.Rate(Words, rating.LookUp(Leaks), stream);
}

}  // namespace kestrix
