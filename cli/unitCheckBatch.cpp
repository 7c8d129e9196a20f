#include "cli/unitCheckBatch.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <iterator>
#include <ostream>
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

using namespace std::string_view_literals;

// Wipes what text holds and empties it. A batch's large buffers shrink only this way, or wiping
// what they drop, so that the room past their length holds nothing to wipe, however large.
void WipeHeld(TSecretString& text)
{
    SecureWipe(text.data(), text.size());
    text.clear();
}

}  // namespace

// What rating a batch takes besides its entries and output.
struct TRatingBuffers
{
    // An entry refused, and why.
    struct TRefusal
    {
        std::size_t Entry = 0;
        TMessage Message;
    };

    // The passwords of the entries not refused, in input order: views of the batch's text, or
    // of Converted where an entry's UTF-8 differs from its single-byte form.
    std::vector<std::string_view> Passwords;
    TSecretString Converted;
    std::vector<TRefusal> Refusals;           // in input order
    std::vector<std::optional<TLeak>> Leaks;  // one for each password
    // A rating's password escaped, and its findings, in single-byte text until they go to the
    // output in UTF-8; written over by each rating.
    TSecretString Escaped;
    TSecretString Findings;

    void Reset()
    {
        Passwords.clear();
        WipeHeld(Converted);
        Refusals.clear();
        for (std::optional<TLeak>& leak : Leaks) {
            if (leak) {
                WipeString(leak->DisguisedEntry);  // a disguised entry is most of the password
            }
        }
        Leaks.clear();
        WipeString(Escaped);
        WipeString(Findings);
    }
};

TCheckBatch::TCheckBatch() : Buffers(std::make_unique<TRatingBuffers>()) {}

TCheckBatch::~TCheckBatch()
{
    Reset();
}

void TCheckBatch::Reset()
{
    WipeHeld(Text);
    Ends.clear();
    Streamed = false;
    FirstPosition = 1;
    WipeHeld(Output);
    Notes.clear();
    Status = 0;
    Failure.reset();
    Buffers->Reset();
}

void TCheckBatch::TakeLastEntry(TSecretString& entry)
{
    const std::size_t begin = Ends.size() > 1 ? Ends[Ends.size() - 2] : 0;
    entry.assign(Text, begin);
    SecureWipe(Text.data() + begin, Text.size() - begin);
    Text.resize(begin);
    Ends.pop_back();
}

namespace {

template <typename TNumber>
void AppendNumber(TSecretString& out, TNumber number)
{
    char digits[24];
    const std::to_chars_result end = std::to_chars(std::begin(digits), std::end(digits), number);
    out.append(digits, end.ptr);
}

// Formats each finding as it is made, after the ones before it in the same rating, in
// single-byte text; in UTF-8 when the findings are translated, which only the text form is.
class TFindingWriter final : public TFindingSink
{
public:
    TFindingWriter(bool json, const TRatingWords& language, TSecretString& out)
        : Json(json), Language(language), Out(out)
    {
    }

    // Whether Out holds UTF-8 rather than single-byte text.
    [[nodiscard]] bool Translates() const noexcept { return !Json && Language.Translates; }

    void Add(std::int32_t kind, std::initializer_list<std::string_view> parts) override
    {
        if (Translates()) {
            std::string text;
            const TStringWipe wipeText(text);  // findings quote the password
            for (const std::string_view part : parts) {
                text += part;
            }
            std::string line = Cp1252ToUtf8(text);
            const TStringWipe wipeLine(line);
            std::string translated = TranslateRatingLine(line);
            const TStringWipe wipeTranslated(translated);
            Out += kind == kIssueWarning ? Language.Warning : Language.Suggestion;
            Out += translated;
            Out += '\n';
        } else if (!Json) {
            Out += kind == kIssueWarning ? "Warning: "sv : "Suggestion: "sv;
            for (const std::string_view part : parts) {
                Out += part;
            }
            Out += '\n';
        } else {
            Out += Written == 0 ? "{\"kind\":"sv : ",{\"kind\":"sv;
            AppendNumber(Out, kind);
            Out += kind == kIssueWarning ? ",\"type\":\"warning\""sv : ",\"type\":\"suggestion\""sv;
            Out += ",\"text\":\""sv;
            for (const std::string_view part : parts) {
                AppendJsonEscaped(Out, part);
            }
            Out += "\"}"sv;
        }
        ++Written;
        if (OnWritten) {
            OnWritten();
        }
    }

    // Called after each finding written.
    std::function<void()> OnWritten;

private:
    const bool Json;
    const TRatingWords& Language;
    TSecretString& Out;
    int Written = 0;
};

// More than a rating of a usual password prints, in text or JSON.
constexpr std::size_t kOutputBytesPerEntry = 512;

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
          Buffers(*batch.Buffers)
    {
    }
    TBatchRating(const TBatchRating&) = delete;
    TBatchRating& operator=(const TBatchRating&) = delete;

    // Makes the password of every entry, or the reason it is refused.
    void Prepare()
    {
        // Room for the output of usual entries at once: grown by doubling, it would be copied
        // and its fresh pages faulted in several times over, in every batch under way.
        Batch.Output.reserve(Batch.Count() * kOutputBytesPerEntry);
        Buffers.Reset();
        // A converted password is never longer than its entry, so the views into Converted
        // stay valid as it fills.
        Buffers.Converted.reserve(Batch.Text.size());
        for (std::size_t index = 0; index < Batch.Count(); ++index) {
            Prepare(index, Batch.Entry(index));
        }
    }

    // Looks up every password at once; returns how many entries, from the first, have their
    // answers: all of them unless the breach list broke, and then Batch.Failure says why.
    std::size_t LookUp(const TLeakedPasswords& leaks)
    {
        Buffers.Leaks.resize(Buffers.Passwords.size());
        try {
            leaks.FindEach(Buffers.Passwords, Buffers.Leaks);
        } catch (const TBreachListError&) {
            // Once more in input order, so that the ratings stop where they would have stopped
            // had the entries been looked up one by one.
            return LookUpInTurn(leaks);
        }
        return Batch.Count();
    }

    // Rates the first count entries into the batch's output, or through it into stream when
    // one is given: findings then go out as they are made, never held all at once.
    void Rate(const TWordIndex& words, std::size_t count, std::ostream* stream)
    {
        std::size_t password = 0;
        auto refusal = Buffers.Refusals.begin();
        for (std::size_t index = 0; index < count; ++index) {
            StartEntry(index);
            if (refusal != Buffers.Refusals.end() && refusal->Entry == index) {
                Refuse(index, refusal->Message);
                ++refusal;
                continue;
            }
            const std::optional<TLeak>& leak = Buffers.Leaks[password];
            const std::int32_t bits =
                stream != nullptr
                    ? RateStreamed(words, index, Buffers.Passwords[password], leak, *stream)
                    : RateHeld(words, index, Buffers.Passwords[password], leak);
            ++password;
            WriteTail();
            // A leaked password is weak whatever its strength, so it passes no threshold.
            if (Options.MinBits && (bits < *Options.MinBits || leak)) {
                Raise(kExitBadEntry);
            }
        }
        if (count < Batch.Count()) {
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
    TRatingBuffers& Buffers;

    [[nodiscard]] std::int64_t PositionOf(std::size_t index) const
    {
        return Batch.FirstPosition + static_cast<std::int64_t>(index);
    }

    void Raise(int status) { Batch.Status = std::max(Batch.Status, status); }

    void Prepare(std::size_t index, std::string_view entry)
    {
        if (entry.size() > kMaxEntryBytes) {
            Buffers.Refusals.push_back(
                {index, TMessage("The password is longer than %1 bytes.",
                                 {TMessage::Verbatim(std::to_string(kMaxEntryBytes))})});
            return;
        }
        const std::string_view trimmed = TrimControls(entry);
        if (trimmed.empty()) {
            Buffers.Refusals.push_back({index, TMessage("Please specify a password.")});
            return;
        }
        // Plain ASCII is the same in both forms.
        if (Options.Raw || std::all_of(trimmed.begin(), trimmed.end(), [](char c) {
                return static_cast<unsigned char>(c) < 0x80;
            })) {
            Buffers.Passwords.push_back(trimmed);
            return;
        }
        TSingleByteConversion conversion = ConvertUtf8ToCp1252(trimmed);
        const TStringWipe wipeText(conversion.Text);
        if (!conversion.Exact()) {
            // Rating a "?" the user never typed would pass a guess off as a verdict.
            TMessage fault = DescribeConversionFault(conversion, TMessage("The password"));
            Buffers.Refusals.push_back(
                {index, conversion.Malformed ? TMessage("%1 (--raw takes the bytes as they are).",
                                                        {std::move(fault)})
                                             : TMessage("%1.", {std::move(fault)})});
            return;
        }
        const std::size_t start = Buffers.Converted.size();
        Buffers.Converted += conversion.Text;
        Buffers.Passwords.push_back(std::string_view(Buffers.Converted).substr(start));
    }

    std::size_t LookUpInTurn(const TLeakedPasswords& leaks)
    {
        auto refusal = Buffers.Refusals.begin();
        std::size_t password = 0;
        for (std::size_t index = 0; index < Batch.Count(); ++index) {
            if (refusal != Buffers.Refusals.end() && refusal->Entry == index) {
                ++refusal;
                continue;
            }
            try {
                Buffers.Leaks[password] = leaks.Find(Buffers.Passwords[password]);
            } catch (const TBreachListError& error) {
                Batch.Failure = error.what();
                return index;
            }
            ++password;
        }
        return Batch.Count();
    }

    // Rates a password with its findings held until its strength, which comes first, is known.
    std::int32_t RateHeld(const TWordIndex& words, std::size_t index, std::string_view password,
                          const std::optional<TLeak>& leak)
    {
        TSecretString& findings = Buffers.Findings;
        findings.clear();
        TFindingWriter writer(Options.Json, Language, findings);
        if (leak) {
            WriteLeakWarning(writer, *leak);
        }
        std::int32_t bits = 0;
        std::int32_t quality = 0;
        AnalysePassword(password, &words, bits, quality, writer, {});
        WriteHead(index, password, bits, GetResultQuality(quality, leak), leak);
        PassOn(writer, findings);
        return bits;
    }

    // Rates a password twice, the first time for the strength alone, so that its findings can
    // go out as they are made.
    std::int32_t RateStreamed(const TWordIndex& words, std::size_t index, std::string_view password,
                              const std::optional<TLeak>& leak, std::ostream& stream)
    {
        std::int32_t bits = 0;
        std::int32_t quality = 0;
        AnalysePassword(password, &words, bits, quality, nullptr, {});
        WriteHead(index, password, bits, GetResultQuality(quality, leak), leak);
        TSecretString& findings = Buffers.Findings;
        findings.clear();
        TFindingWriter writer(Options.Json, Language, findings);
        writer.OnWritten = [this, &writer, &findings, &stream] {
            PassOn(writer, findings);
            findings.clear();
            Spill(stream);
        };
        if (leak) {
            WriteLeakWarning(writer, *leak);
        }
        AnalysePassword(password, &words, bits, quality, writer, {});
        return bits;
    }

    // Findings written by writer go to the output.
    void PassOn(const TFindingWriter& writer, const TSecretString& findings)
    {
        if (writer.Translates()) {
            Batch.Output += findings;
        } else {
            // Converted in one go: a rating's text is mostly ASCII, passed on as it is.
            AppendCp1252AsUtf8(Batch.Output, findings);
        }
    }

    static void WriteLeakWarning(TFindingWriter& writer, const TLeak& leak)
    {
        std::string text = DescribeLeak(leak);
        const TStringWipe wipeText(text);  // a disguised entry is most of the password
        writer.Add(kIssueWarning, {text});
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
            AppendNumber(line, PositionOf(index));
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
    void WriteHead(std::size_t entry, std::string_view password, std::int32_t bits,
                   std::int32_t quality, const std::optional<TLeak>& leak)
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
            out += "Password strength: "sv;
            AppendNumber(out, bits);
            out += " bits.\nShould protect you against "sv;
            out += GetResultVerdict(bits, leak);
            out += ".\n"sv;
            return;
        }
        // Written by hand: a general JSON library spends more on building and freeing its
        // tree than the rating itself costs.
        out += "{\"line\":"sv;
        AppendNumber(out, PositionOf(entry));
        if (ShowsPassword) {
            TSecretString& escaped = Buffers.Escaped;
            escaped.clear();
            AppendJsonEscaped(escaped, password);
            out += ",\"password\":\""sv;
            AppendCp1252AsUtf8(out, escaped);
            out += '"';
        }
        out += ",\"bits\":"sv;
        AppendNumber(out, bits);
        out += ",\"quality\":"sv;
        AppendNumber(out, quality);
        out += ",\"verdict\":"sv;
        AppendJsonString(out, GetResultVerdict(bits, leak));
        // With every check off the object stays as it was before leaks were looked up.
        if (LeaksLookedUp) {
            AppendJsonLeak(leak);
        }
        out += ",\"issues\":["sv;
    }

    void WriteTail()
    {
        if (Options.Json) {
            Batch.Output += "]}\n"sv;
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
        if (leak->Count) {
            AppendNumber(line, *leak->Count);
        } else {
            line += "null";
        }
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
