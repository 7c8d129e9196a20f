#include "engine/unitCommonPasswords.h"

#include <algorithm>
#include <array>
#include <string>

namespace kestrix {
namespace {

constexpr std::size_t kMaxAffixSymbols = 2;
constexpr std::size_t kMaxAffixDigits = 4;
constexpr std::size_t kYearDigits = 4;
constexpr std::size_t kMaxAffixLength = kMaxAffixSymbols + kYearDigits + kMaxAffixDigits;

constexpr bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

constexpr bool IsSymbol(char c)
{
    return (c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') ||
           (c >= '{' && c <= '~');
}

constexpr bool IsYear(std::string_view digits)
{
    return digits.starts_with("19") || digits.starts_with("20");
}

// Whether text can have been added at an end: up to two symbols and up to four digits, or a
// year and up to four more digits.
bool IsAffix(std::string_view text)
{
    std::size_t symbols = 0;
    std::size_t digits = 0;
    bool holdsYear = false;
    std::size_t runStart = 0;
    for (std::size_t position = 0; position <= text.size(); ++position) {
        const bool digit = position < text.size() && IsDigit(text[position]);
        if (digit) {
            ++digits;
            continue;
        }
        const std::string_view run = text.substr(runStart, position - runStart);
        for (std::size_t year = 0; year + kYearDigits <= run.size(); ++year) {
            holdsYear = holdsYear || IsYear(run.substr(year));
        }
        runStart = position + 1;
        if (position < text.size() && !IsSymbol(text[position])) {
            return false;
        }
        symbols += position < text.size() ? 1 : 0;
    }
    return symbols <= kMaxAffixSymbols &&
           (digits <= kMaxAffixDigits || (holdsYear && digits <= kYearDigits + kMaxAffixDigits));
}

// How many bytes at the start (or end) of text are digits or symbols, as far as an affix can
// reach: no affix is longer.
std::size_t AffixReach(std::string_view text, bool atStart)
{
    std::size_t reach = 0;
    while (reach < std::min(text.size(), kMaxAffixLength) &&
           (IsDigit(text[atStart ? reach : text.size() - 1 - reach]) ||
            IsSymbol(text[atStart ? reach : text.size() - 1 - reach]))) {
        ++reach;
    }
    return reach;
}

// The bytes a typed byte may stand for in an entry: capitals for small letters, the usual
// symbols and digits for letters as well as for themselves.
struct TSpellings
{
    std::array<char, 3> Bytes{};
    std::size_t Count = 0;
};

constexpr TSpellings SpellingsOf(char typed)
{
    switch (typed) {
        case '@':
        case '4':
            return {{typed, 'a'}, 2};
        case '3':
            return {{typed, 'e'}, 2};
        case '1':
        case '!':
        case '|':
            return {{typed, 'i', 'l'}, 3};
        case '0':
            return {{typed, 'o'}, 2};
        case '$':
        case '5':
            return {{typed, 's'}, 2};
        case '7':
            return {{typed, 't'}, 2};
        default:
            break;
    }
    if (typed >= 'A' && typed <= 'Z') {
        return {{static_cast<char>(typed - 'A' + 'a')}, 1};
    }
    return {{typed}, 1};
}

constexpr bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Walks the list along every spelling of the password's middle at once, from one start: each
// step keeps the entries that still fit, so the walk ends as soon as none does.
class TDisguiseSearch final
{
public:
    TDisguiseSearch(std::string_view password, const TCommonPasswordList& list)
        : Password(password), List(list)
    {
        for (std::size_t length = 0; length <= AffixReach(Password, false); ++length) {
            SuffixFrom[length] = IsAffix(Password.substr(Password.size() - length));
        }
    }

    void SearchFrom(std::size_t start) { Walk(List.All(), 0, start, 0, 0); }

    [[nodiscard]] std::optional<int> Best() const { return BestEntry; }

private:
    std::string_view Password;
    const TCommonPasswordList& List;
    // SuffixFrom[k]: whether the last k bytes can be an affix.
    std::array<bool, kMaxAffixLength + 1> SuffixFrom{};
    std::optional<int> BestEntry;

    // typedLetters and lettersPut: of the bytes walked, those typed as letters and those
    // that stand in for one.
    void Walk(TCommonPasswordList::TRange range, std::size_t depth, std::size_t position,
              std::size_t typedLetters, std::size_t lettersPut)
    {
        const std::size_t left = Password.size() - position;
        if (depth >= kMinimumDisguisedLength &&
            typedLetters >= std::max<std::size_t>(lettersPut, 1) && left <= kMaxAffixLength &&
            SuffixFrom[left]) {
            if (const std::optional<int> entry = List.EntryEndingAt(range, depth)) {
                Consider(*entry);
            }
        }
        if (position == Password.size()) {
            return;
        }
        const char typed = Password[position];
        const bool typedLetter = IsLetter(typed);
        const TSpellings spellings = SpellingsOf(typed);
        for (std::size_t index = 0; index < spellings.Count; ++index) {
            const TCommonPasswordList::TRange narrowed =
                List.Narrow(range, depth, spellings.Bytes[index]);
            if (!narrowed.Empty()) {
                const bool put = !typedLetter && IsLetter(spellings.Bytes[index]);
                Walk(narrowed, depth + 1, position + 1, typedLetters + (typedLetter ? 1 : 0),
                     lettersPut + (put ? 1 : 0));
            }
        }
    }

    void Consider(int entry)
    {
        if (!BestEntry || List.GetRank(entry) < List.GetRank(*BestEntry)) {
            BestEntry = entry;
        }
    }
};

}  // namespace

std::optional<TLeak> FindCommonPassword(std::string_view password, const TCommonPasswordList& list)
{
    if (password.size() <= list.MaxLength() && list.Find(password)) {
        return TLeak{};
    }
    // A disguised entry leaves at most an affix at either end.
    if (password.empty() || password.size() > list.MaxLength() + 2 * kMaxAffixLength) {
        return std::nullopt;
    }
    TDisguiseSearch search(password, list);
    const std::size_t reach = std::min(AffixReach(password, true), password.size() - 1);
    for (std::size_t start = 0; start <= reach; ++start) {
        if (IsAffix(password.substr(0, start))) {
            search.SearchFrom(start);
        }
    }
    if (const std::optional<int> entry = search.Best()) {
        return TLeak{TLeakSource::BuiltIn, std::nullopt, std::string(list.GetEntry(*entry))};
    }
    return std::nullopt;
}

std::optional<TLeak> FindCommonPassword(std::string_view password)
{
    return FindCommonPassword(password, SharedCommonPasswordList());
}

}  // namespace kestrix
