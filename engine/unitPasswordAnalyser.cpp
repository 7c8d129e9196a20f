#include "engine/unitPasswordAnalyser.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <string>

#include "engine/unitPasswordRoutines.h"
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

// Adds a warning that quotes part of the password, its text built in a buffer that wipes as it
// grows and once handed over: the record keeps the only copy.
void AddQuotingWarning(TIssueList* issues, std::initializer_list<std::string_view> parts)
{
    if (issues == nullptr) {
        return;
    }
    TSecretString text;
    const TStringWipe wipeText(text);
    for (const std::string_view part : parts) {
        text += part;
    }
    AddIssue(issues, kIssueWarning, text);
}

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

// takeWords(text, onWord, isAborted) hands each dictionary word of the lower-cased text to
// onWord in the order they count, blanking the first occurrence of each in text as it goes;
// false when it gave up because isAborted answered true.
template <typename TTakeWords>
bool Analyse(std::string_view password, const TTakeWords& takeWords, std::int32_t& bitsOut,
             std::int32_t& qualityOut, TIssueList* issues, const TAbortPredicate& isAborted)
{
    const auto length = static_cast<double>(password.size());
    int alphabet = HasNonBasicChars(password) ? 224 : 94;
    for (const TSuggestionStep& step : kSuggestionSteps) {
        const std::string_view suggestion = GetSuggestion(password, step.Rule);
        if (!suggestion.empty()) {
            AddIssue(issues, kIssueSuggestion, suggestion);
            alphabet -= step.AlphabetCut;
        }
    }
    const double log2Alphabet = Log2(alphabet);
    // An empty password would take the logarithm of -1; it is worth nothing instead.
    float bits = password.empty() ? 0.0f : Round32(length * log2Alphabet);
    if (HasExtendedChars(password)) {
        AddIssue(issues, kIssueWarning, "Password contains the extended ASCII characters");
    }
    if (IsAborted(isAborted)) {
        return false;
    }

    std::string text = LowerCaseAscii(password);
    std::string run;
    std::string listing;
    const TStringWipe wipeText(text);
    const TStringWipe wipeRun(run);
    const TStringWipe wipeListing(listing);
    const bool tookAll = takeWords(text, isAborted, [&](std::string_view word) {
        const auto wordLength = static_cast<double>(word.size());
        const float ratio = Round32(length / wordLength / 0.8);
        bits = Round32(bits - kLog2Of26 * wordLength / ratio);
        AddQuotingWarning(issues, {"Password contains the dictionary word \"", word, "\""});
    });
    if (!tookAll || IsAborted(isAborted)) {
        return false;
    }

    // Afresh: a dictionary word may also count as a run.
    WipeString(text);
    text = LowerCaseAscii(password);
    for (TRunFinder keyboardRuns(text, kKeyboardRows);;) {
        if (IsAborted(isAborted)) {
            return false;
        }
        const std::int32_t runLength = keyboardRuns.FindNext(run);
        if (runLength <= 1) {
            break;
        }
        const float ratio = Round32(length / runLength / 0.5);
        bits = Round32(bits - kLog2Of26 * runLength / ratio);
        AddQuotingWarning(issues, {"Password contains ", std::to_string(runLength),
                                   " adjacent characters in sequence (\"", run, "\")"});
    }
    // Keyboard runs are blanks now, so a letter counts in one kind of run only.
    for (TRunFinder alphabeticRuns(text, kAlphabet);;) {
        if (IsAborted(isAborted)) {
            return false;
        }
        const std::int32_t runLength = alphabeticRuns.FindNext(run);
        if (runLength <= 1) {
            break;
        }
        const float ratio = Round32(length / runLength / 0.6);
        bits = Round32(bits - kLog2Of26 * (runLength - 1) / ratio);
        AddQuotingWarning(issues, {"Password contains ", std::to_string(runLength),
                                   " alphabetic characters in sequence (\"", run, "\")"});
    }

    if (const std::int32_t repeats = FindRepeats(password, listing); repeats > 0) {
        const float ratio = Round32(length / repeats);
        bits = Round32(bits - log2Alphabet * (repeats / 2.0) / ratio);
        AddQuotingWarning(issues, {"Password contains ", std::to_string(repeats),
                                   " repeating characters (", listing, ")"});
    }

    qualityOut = std::clamp(TruncateToInt32(bits * 100.0 / 52.0), 0, 100);
    bitsOut = TruncateToInt32(bits);
    return true;
}

}  // namespace

bool AnalysePassword(std::string_view password, const TWordIndex* words, std::int32_t& bits,
                     std::int32_t& quality, TIssueList* issues, const TAbortPredicate& isAborted)
{
    // All words come from one pass over the index; a long text meets so many occurrences that
    // the pass asks the predicate as it goes, so a newer request never waits for it.
    const auto takeWords = [words](std::string& text, const TAbortPredicate& isAborted,
                                   const auto& onWord) {
        return words == nullptr ||
               words->TakeWords(text, onWord, [&isAborted] { return IsAborted(isAborted); });
    };
    return Analyse(password, takeWords, bits, quality, issues, isAborted);
}

bool AnalysePassword(std::string_view password, const TWordFinder& findWord, std::int32_t& bits,
                     std::int32_t& quality, TIssueList* issues, const TAbortPredicate& isAborted)
{
    // The finder asks the predicate itself, if it wants to; a search cut short answers the
    // best word so far, and the search goes on until one answers nothing.
    const auto takeWords = [&findWord](std::string& text, const TAbortPredicate&,
                                       const auto& onWord) {
        while (findWord) {
            const std::string_view word = findWord(text);
            const std::size_t position = word.empty() ? std::string::npos : text.find(word);
            if (position == std::string::npos) {
                return true;
            }
            onWord(word);
            // Blanked so the next search cannot find it again; words never hold spaces.
            text.replace(position, word.size(), word.size(), ' ');
        }
        return true;
    };
    return Analyse(password, takeWords, bits, quality, issues, isAborted);
}

namespace {

// Queue entries: the length above the start, the start inverted, so that the largest entry is
// the longest run and, among equally long ones, the earliest, as FindSequence picks.
constexpr int kStartBits = 48;
constexpr std::uint64_t kStartMask = (std::uint64_t{1} << kStartBits) - 1;

}  // namespace

TRunFinder::TRunFinder(std::string& text, std::string_view reference)
    : Text(text), Reference(reference.substr(0, kAbsent))
{
    Positions.fill(kAbsent);
    for (std::size_t p = Reference.size(); p-- > 0;) {
        Positions[static_cast<unsigned char>(Reference[p])] = static_cast<std::uint16_t>(p);
    }
    if (Text.size() > ShortLengths.size()) {
        LongLengths.resize(Text.size());
        Lengths = LongLengths.data();
    } else {
        Lengths = ShortLengths.data();
    }
    for (std::size_t start = 0; start < Text.size(); ++start) {
        Lengths[start] = RunAt(start);
        if (Lengths[start] > 0) {
            ++Remaining;
        }
        if (Lengths[start] > 1) {
            Queue.push_back((std::uint64_t{Lengths[start]} << kStartBits) | (kStartMask - start));
        }
    }
    std::make_heap(Queue.begin(), Queue.end());
}

std::uint16_t TRunFinder::RunAt(std::size_t start) const
{
    const std::size_t length = Text.size();
    if (Text[start] == ' ') {
        return 0;
    }
    const std::size_t p = Positions[static_cast<unsigned char>(Text[start])];
    if (p == kAbsent) {
        return 0;
    }
    std::size_t forward = 1;
    while (start + forward < length && p + forward < Reference.size() &&
           Reference[p + forward] == Text[start + forward] && Reference[p + forward] != ' ') {
        ++forward;
    }
    std::size_t backward = 1;
    while (start + backward < length && backward <= p &&
           Reference[p - backward] == Text[start + backward] && Reference[p - backward] != ' ') {
        ++backward;
    }
    return static_cast<std::uint16_t>(std::max(forward, backward));
}

void TRunFinder::Push(std::size_t start)
{
    Queue.push_back((std::uint64_t{Lengths[start]} << kStartBits) | (kStartMask - start));
    std::push_heap(Queue.begin(), Queue.end());
}

std::int32_t TRunFinder::FindNext(std::string& run)
{
    run.clear();
    while (!Queue.empty()) {
        const std::uint64_t entry = Queue.front();
        std::pop_heap(Queue.begin(), Queue.end());
        Queue.pop_back();
        const auto length = static_cast<std::uint16_t>(entry >> kStartBits);
        const std::size_t start = kStartMask - (entry & kStartMask);
        if (Lengths[start] != length) {
            continue;  // shortened or blanked since it was queued; its newer entry stands
        }
        run.assign(Text, start, length);
        Text.replace(start, length, length, ' ');
        std::fill_n(Lengths + start, length, 0);
        Remaining -= length;
        // A run now ends at the first blank; only starts within a reference's length before
        // this one can have reached into it.
        const std::size_t reach = std::min(start, Reference.size());
        for (std::size_t before = 1; before <= reach; ++before) {
            const std::size_t earlier = start - before;
            if (Lengths[earlier] > before) {
                Lengths[earlier] = static_cast<std::uint16_t>(before);
                if (before > 1) {
                    Push(earlier);
                }
            }
        }
        return length;
    }
    return Remaining > 0 ? 1 : 0;
}

std::string_view FindDictionaryWord(std::string_view text, const TWordIndex* words)
{
    return words == nullptr ? std::string_view() : words->FindLongestWord(text);
}

std::string_view GetVerdict(std::int32_t bits)
{
    static constexpr std::array<std::string_view, 12> kVerdicts = {
        "nobody",
        "younger brother or sister",
        "most people",
        "impatient script kiddies",
        "patient script kiddies",
        "undedicated hackers",
        "dedicated hackers",
        "most corporations",
        "most governments",
        "today's world",
        "tomorrow's world",
        "mortal civilizations",
    };
    // Below zero there is nothing weaker to say than the first entry.
    const std::int32_t index = std::clamp<std::int32_t>(bits / 10, 0, kVerdicts.size() - 1);
    return kVerdicts[static_cast<std::size_t>(index)];
}

}  // namespace kestrix
