#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/unitBreachList.h"
#include "engine/unitLeak.h"

namespace kestrix {

class TIssueList;

// The verdict, in place of the strength's, for a password known to attackers.
inline constexpr std::string_view kLeakedVerdict = "nobody: this password is known to attackers";

// Where passwords are looked up to learn whether attackers know them: the built-in list of
// the most common leaked passwords and, optionally, a breach list. Read-only once made, so
// several threads may look up at once.
class TLeakedPasswords final
{
public:
    // Looks nowhere: every password counts as unknown.
    TLeakedPasswords() = default;
    // breaches may be null: only the built-in list is asked then, when builtIn is set.
    TLeakedPasswords(bool builtIn, std::unique_ptr<TBreachList> breaches);
    ~TLeakedPasswords();
    TLeakedPasswords(const TLeakedPasswords&) = delete;
    TLeakedPasswords& operator=(const TLeakedPasswords&) = delete;
    TLeakedPasswords(TLeakedPasswords&&) noexcept;
    TLeakedPasswords& operator=(TLeakedPasswords&&) noexcept;

    // False when no list is asked at all.
    [[nodiscard]] bool Enabled() const { return BuiltIn || Breaches; }

    // Looks a Windows-1252 password up: the breach list's answer, with its count, wins over
    // the built-in list's. Throws TBreachListError when the breach list turns out broken.
    [[nodiscard]] std::optional<TLeak> Find(std::string_view password) const;
    // Looks every password up as Find does, each answer in found at its password's place
    // (found is as long as passwords): a breach list answers a batch far faster than as many
    // lookups one by one. Throws TBreachListError.
    void FindEach(std::span<const std::string_view> passwords,
                  std::span<std::optional<TLeak>> found) const;
    // The built-in list alone, as when the breach list could not answer.
    [[nodiscard]] std::optional<TLeak> FindBuiltIn(std::string_view password) const;

private:
    bool BuiltIn = false;
    std::unique_ptr<TBreachList> Breaches;
};

// The warning that says where the password was found.
[[nodiscard]] std::string DescribeLeak(const TLeak& leak);

// Puts the leak's warning into issues (when given); called before the analyser adds its own
// findings, so that the warning leads them.
void AddLeakWarning(const TLeak& leak, TIssueList* issues);

// The quality a rating shows: 0 for a leaked password, whatever its strength, else quality.
[[nodiscard]] std::int32_t GetResultQuality(std::int32_t quality, const std::optional<TLeak>& leak);

// The verdict that fills "Should protect you against %s.": the strength's, or kLeakedVerdict
// for a leaked password.
[[nodiscard]] std::string_view GetResultVerdict(std::int32_t bits,
                                                const std::optional<TLeak>& leak);

}  // namespace kestrix
