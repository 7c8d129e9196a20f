#include "engine/unitPasswordAnalyser.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <string>

#include "engine/unitPasswordRoutines.h"
#include "engine/unitRatingTexts.h"
#include "engine/unitWordIndex.h"
#include "model/unitIssue.h"
#include "support/unitSecureWipe.h"

namespace kestrix {
namespace {

double Log2(double x)
{
    return std::log(x) / std::log(2.0);
}

const double kLog2Of26 = Log2(26.0);

// Every step that changes the running strength is computed in double and stored back as a
// 32-bit float, as are the ratios, so that the figures come out the same on every build.
float Round32(double value)
{
    return static_cast<float>(value);
}

std::int32_t TruncateToInt32(double value)
{
    constexpr double kLowest = std::numeric_limits<std::int32_t>::min();
    constexpr double kHighest = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::trunc(std::clamp(value, kLowest, kHighest)));
}

bool IsAborted(const TAbortPredicate& isAborted)
{
    if (!isAborted) {
        return false;
    }
    try {
        return isAborted();
    } catch (...) {
        return false;  // a broken predicate must not stop a rating
    }
}

// Keeps each finding as a record of issues, its text built in a buffer that wipes as it grows
// and once handed over: the record keeps the only copy.
class TIssueSink final : public TFindingSink
{
public:
    explicit TIssueSink(TIssueList& issues) : Issues(issues) {}

    void Add(std::int32_t kind, std::initializer_list<std::string_view> parts) override
    {
        TSecretString text;
        const TStringWipe wipeText(text);
        for (const std::string_view part : parts) {
            text += part;
        }
        AddIssue(&Issues, kind, text);
    }

private:
    TIssueList& Issues;
};

// Suggestion rules in the order they are reported, with what each takes from the alphabet.
struct TSuggestionStep
{
    int Rule;
    int AlphabetCut;
};
constexpr std::array<TSuggestionStep, 5> kSuggestionSteps = {{
    {0, 0},
    {1, 26},
    {2, 26},
    {4, 10},
    {3, 33},  // one more than the 32 of the class, kept so ratings stay comparable
}};

// The running strength and where its findings go, shared by the steps of a rating.
struct TScore
{
    double Length;  // of the password
    float Bits;
    TFindingSink* Findings;
};

// The lower-cased password the steps search and blank: in place for passwords of usual length,
// which are rated by the thousand, else on the heap; wiped when the rating ends either way.
class TSearchText final
{
public:
    explicit TSearchText(std::string_view password) : Password(password)
    {
        if (password.size() > InPlace.size()) {
            OnHeap.resize(password.size());
            Text = OnHeap;
        } else {
            Text = std::span<char>(InPlace.data(), password.size());
        }
        Refill();
    }
    TSearchText(const TSearchText&) = delete;
    TSearchText& operator=(const TSearchText&) = delete;
    ~TSearchText() { SecureWipe(Text.data(), Text.size()); }

    [[nodiscard]] std::span<char> Get() const { return Text; }
    // Afresh from the password, blanks undone.
    void Refill()
    {
        std::transform(Password.begin(), Password.end(), Text.begin(), [](char c) {
            return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        });
    }

private:
    std::string_view Password;
    std::array<char, 128> InPlace;
    std::string OnHeap;
    std::span<char> Text;
};

// takeWords(text, onWord, askNow) hands each dictionary word of the lower-cased text to onWord
// in the order they count, blanking the first occurrence of each in text as it goes; false
// when it gave up because askNow answered true.
template <typename TTakeWords>
bool Analyse(std::string_view password, const TTakeWords& takeWords, std::int32_t& bitsOut,
             std::int32_t& qualityOut, TFindingSink* findings, const TAbortPredicate& isAborted)
{
    TScore score{static_cast<double>(password.size()), 0.0f, findings};
    const TCharClasses classes = ClassifyChars(password);
    int alphabet = classes.NonBasic ? 224 : 94;
    for (const TSuggestionStep& step : kSuggestionSteps) {
        const std::string_view suggestion = GetSuggestion(password.size(), classes, step.Rule);
        if (!suggestion.empty()) {
            if (findings != nullptr) {
                findings->Add(kIssueSuggestion, {suggestion});
            }
            alphabet -= step.AlphabetCut;
        }
    }
    const double log2Alphabet = Log2(alphabet);
    // An empty password would take the logarithm of -1; it is worth nothing instead.
    score.Bits = password.empty() ? 0.0f : Round32(score.Length * log2Alphabet);
    if (classes.Extended && findings != nullptr) {
        findings->Add(kIssueWarning, {"Password contains the extended ASCII characters"});
    }
    if (IsAborted(isAborted)) {
        return false;
    }

    // Asked inside the steps as well, so that a long text never keeps a newer request waiting.
    const std::function<bool()> askNow = [&isAborted] { return IsAborted(isAborted); };
    TSearchText text(password);
    const bool tookAll = takeWords(text.Get(), askNow, [&score](std::string_view word) {
        const auto wordLength = static_cast<double>(word.size());
        const float ratio = Round32(score.Length / wordLength / 0.8);
        score.Bits = Round32(score.Bits - kLog2Of26 * wordLength / ratio);
        if (score.Findings != nullptr) {
            score.Findings->Add(kIssueWarning,
                                {"Password contains the dictionary word \"", word, "\""});
        }
    });
    if (!tookAll || IsAborted(isAborted)) {
        return false;
    }

    // Afresh: a dictionary word may also count as a run.
    text.Refill();
    std::string run;
    const TStringWipe wipeRun(run);
    for (TRunFinder keyboardRuns(text.Get(), kKeyboardReference, &askNow);;) {
        if (IsAborted(isAborted)) {
            return false;
        }
        const std::int32_t runLength = keyboardRuns.FindNext(run);
        if (runLength == TRunFinder::kGaveUp) {
            return false;
        }
        if (runLength <= 1) {
            break;
        }
        const float ratio = Round32(score.Length / runLength / 0.5);
        score.Bits = Round32(score.Bits - kLog2Of26 * runLength / ratio);
        if (findings != nullptr) {
            findings->Add(kIssueWarning, {"Password contains ", std::to_string(runLength),
                                          " adjacent characters in sequence (\"", run, "\")"});
        }
    }
    // Keyboard runs are blanks now, so a letter counts in one kind of run only.
    for (TRunFinder alphabeticRuns(text.Get(), kAlphabetReference, &askNow);;) {
        if (IsAborted(isAborted)) {
            return false;
        }
        const std::int32_t runLength = alphabeticRuns.FindNext(run);
        if (runLength == TRunFinder::kGaveUp) {
            return false;
        }
        if (runLength <= 1) {
            break;
        }
        const float ratio = Round32(score.Length / runLength / 0.6);
        score.Bits = Round32(score.Bits - kLog2Of26 * (runLength - 1) / ratio);
        if (findings != nullptr) {
            findings->Add(kIssueWarning, {"Password contains ", std::to_string(runLength),
                                          " alphabetic characters in sequence (\"", run, "\")"});
        }
    }

    // Only a finding quotes the listing: without one, counting does.
    std::string listing;
    const TStringWipe wipeListing(listing);
    const std::int32_t repeats =
        findings != nullptr ? FindRepeats(password, listing) : CountRepeats(password);
    if (repeats > 0) {
        const float ratio = Round32(score.Length / repeats);
        score.Bits = Round32(score.Bits - log2Alphabet * (repeats / 2.0) / ratio);
        if (findings != nullptr) {
            findings->Add(kIssueWarning, {"Password contains ", std::to_string(repeats),
                                          " repeating characters (", listing, ")"});
        }
    }

    qualityOut = std::clamp(TruncateToInt32(score.Bits * 100.0 / 52.0), 0, 100);
    bitsOut = TruncateToInt32(score.Bits);
    return true;
}

// The rating with findings kept as records of issues, when given.
template <typename TTakeWords>
bool AnalyseIntoList(std::string_view password, const TTakeWords& takeWords, std::int32_t& bits,
                     std::int32_t& quality, TIssueList* issues, const TAbortPredicate& isAborted)
{
    if (issues == nullptr) {
        return Analyse(password, takeWords, bits, quality, nullptr, isAborted);
    }
    TIssueSink sink(*issues);
    return Analyse(password, takeWords, bits, quality, &sink, isAborted);
}

// All words come from one pass over the index; a long text meets so many occurrences that the
// pass asks the predicate as it goes, so a newer request never waits for it.
auto TakeIndexWords(const TWordIndex* words)
{
    return [words](std::span<char> text, const std::function<bool()>& askNow, const auto& onWord) {
        return words == nullptr || words->TakeWords(text, onWord, askNow);
    };
}

}  // namespace

bool AnalysePassword(std::string_view password, const TWordIndex* words, std::int32_t& bits,
                     std::int32_t& quality, TIssueList* issues, const TAbortPredicate& isAborted)
{
    return AnalyseIntoList(password, TakeIndexWords(words), bits, quality, issues, isAborted);
}

bool AnalysePassword(std::string_view password, const TWordIndex* words, std::int32_t& bits,
                     std::int32_t& quality, TFindingSink& findings,
                     const TAbortPredicate& isAborted)
{
    return Analyse(password, TakeIndexWords(words), bits, quality, &findings, isAborted);
}

bool AnalysePassword(std::string_view password, const TWordFinder& findWord, std::int32_t& bits,
                     std::int32_t& quality, TIssueList* issues, const TAbortPredicate& isAborted)
{
    // The finder asks the predicate itself, if it wants to; a search cut short answers the
    // best word so far, and the search goes on until one answers nothing.
    const auto takeWords = [&findWord](std::span<char> text, const std::function<bool()>&,
                                       const auto& onWord) {
        while (findWord) {
            const std::string_view searched(text.data(), text.size());
            const std::string_view word = findWord(searched);
            const std::size_t position = word.empty() ? std::string::npos : searched.find(word);
            if (position == std::string::npos) {
                return true;
            }
            onWord(word);
            // Blanked so the next search cannot find it again; words never hold spaces.
            std::fill_n(text.begin() + static_cast<std::ptrdiff_t>(position), word.size(), ' ');
        }
        return true;
    };
    return AnalyseIntoList(password, takeWords, bits, quality, issues, isAborted);
}

TRunFinder::TRunFinder(std::span<char> text, const TRunReference& reference,
                       const std::function<bool()>* isAborted)
    : Text(text), Reference(reference), IsAborted(isAborted)
{
}

bool TRunFinder::AskNow(std::size_t steps)
{
    if (UntilAsking > steps) {
        UntilAsking -= steps;
        return false;
    }
    UntilAsking = kAbortInterval;
    return IsAborted != nullptr && *IsAborted && (*IsAborted)();
}

bool TRunFinder::Prepare()
{
    const std::size_t length = Text.size();
    if (length > InPlaceLengths.size()) {
        LongLengths.resize(length);
        Lengths = LongLengths.data();
    } else {
        Lengths = InPlaceLengths.data();
    }
    Remaining = 0;
    // From the end: the forward and backward runs from the position after are known, and the
    // run from here is one longer when the two are neighbours, else 1 (0 off the reference).
    // Without a branch on the bytes, which a random password would make the processor guess
    // wrong half the time; the predicate is asked between blocks.
    std::size_t forward = 0;
    std::size_t backward = 0;
    unsigned char next = 0;
    std::size_t remaining = 0;
    for (std::size_t end = length; end > 0;) {
        const std::size_t blockStart = end > kAbortInterval ? end - kAbortInterval : 0;
        for (std::size_t start = end; start-- > blockStart;) {
            const auto c = static_cast<unsigned char>(Text[start]);
            const bool member = Reference.IsMember(c);
            // A neighbour is a member: the run from there is 1 or more.
            const bool last = start + 1 == length;
            const bool forwardLink = !last && Reference.Follows(c, next);
            const bool backwardLink = !last && Reference.Precedes(c, next);
            forward = (forwardLink ? forward : 0) + (member ? 1 : 0);
            backward = (backwardLink ? backward : 0) + (member ? 1 : 0);
            Lengths[start] = static_cast<std::uint8_t>(std::max(forward, backward));
            remaining += member ? 1 : 0;
            next = c;
        }
        if (AskNow(end - blockStart)) {
            return false;
        }
        end = blockStart;
    }
    Remaining = remaining;
    if (Lengths == InPlaceLengths.data()) {
        return true;
    }
    LengthCounts.fill(0);
    for (std::size_t blockStart = 0; blockStart < length; blockStart += kAbortInterval) {
        const std::size_t blockEnd = std::min(blockStart + kAbortInterval, length);
        for (std::size_t start = blockStart; start < blockEnd; ++start) {
            ++LengthCounts[Lengths[start]];
        }
        if (AskNow(blockEnd - blockStart)) {
            return false;
        }
    }
    SweptLength = LengthCounts.size() - 1;
    SweptTo = 0;
    return true;
}

void TRunFinder::SetLength(std::size_t start, std::size_t length)
{
    if (Lengths != InPlaceLengths.data()) {
        --LengthCounts[Lengths[start]];
        ++LengthCounts[length];
    }
    Lengths[start] = static_cast<std::uint8_t>(length);
}

std::size_t TRunFinder::FindLongestInPlace() const
{
    // Without a branch on the lengths, which the processor would guess wrong at every longer
    // run of a random password.
    std::size_t best = 1;
    std::size_t bestStart = Text.size();
    for (std::size_t start = 0; start < Text.size(); ++start) {
        const std::size_t length = Lengths[start];
        const bool longer = length > best;
        best = longer ? length : best;
        bestStart = longer ? start : bestStart;
    }
    return bestStart;
}

bool TRunFinder::SweepLongest(std::size_t& start)
{
    // The earliest longest run is the first one of the greatest length left: a sweep per
    // length finds them in order, as a run taken leaves nothing of its length before it.
    for (; SweptLength > 1; --SweptLength, SweptTo = 0) {
        const auto wanted = static_cast<unsigned char>(SweptLength);
        while (LengthCounts[SweptLength] > 0 && SweptTo < Text.size()) {
            const std::size_t blockEnd = std::min(SweptTo + kAbortInterval, Text.size());
            const void* found = std::memchr(Lengths + SweptTo, wanted, blockEnd - SweptTo);
            const std::size_t end =
                found != nullptr
                    ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(found) - Lengths)
                    : blockEnd;
            const std::size_t swept = end - SweptTo + (found != nullptr ? 1 : 0);
            SweptTo = end;
            if (AskNow(swept)) {
                return false;
            }
            if (found != nullptr) {
                start = end;
                return true;
            }
        }
    }
    start = Text.size();
    return true;
}

void TRunFinder::Take(std::size_t start, std::string& run)
{
    const std::size_t length = Lengths[start];
    run.assign(Text.data() + start, length);
    std::fill_n(Text.begin() + static_cast<std::ptrdiff_t>(start), length, ' ');
    for (std::size_t position = start; position < start + length; ++position) {
        SetLength(position, 0);
    }
    Remaining -= length;
    // A run now ends at the first blank; only starts within a reference's length before this
    // one can have reached into it.
    const std::size_t reach = std::min(start, Reference.GetText().size());
    for (std::size_t before = 1; before <= reach; ++before) {
        const std::size_t earlier = start - before;
        if (Lengths[earlier] > before) {
            SetLength(earlier, before);
        }
    }
}

std::int32_t TRunFinder::FindNext(std::string& run)
{
    run.clear();
    if (!Prepared) {
        if (!Prepare()) {
            return kGaveUp;
        }
        Prepared = true;
    }
    std::size_t start = Text.size();
    if (Lengths == InPlaceLengths.data()) {
        start = FindLongestInPlace();
    } else if (!SweepLongest(start)) {
        return kGaveUp;
    }
    if (start == Text.size()) {
        return Remaining > 0 ? 1 : 0;
    }
    const std::int32_t length = Lengths[start];
    Take(start, run);
    return length;
}

std::string_view FindDictionaryWord(std::string_view text, const TWordIndex* words)
{
    return words == nullptr ? std::string_view() : words->FindLongestWord(text);
}

std::string_view GetVerdict(std::int32_t bits)
{
    // Below zero there is nothing weaker to say than the first entry.
    const std::int32_t index = std::clamp<std::int32_t>(bits / 10, 0, std::size(kVerdictTexts) - 1);
    return kVerdictTexts[static_cast<std::size_t>(index)];
}

}  // namespace kestrix
