/*
 * Decides whether a password is known to be leaked: a breach list, when one is held, is asked
 * first by the password's SHA-1, and the built-in common-password list answers only what the
 * breach list did not. A found leak is then turned into a warning text, a quality of 0 and the
 * leaked verdict.
 */
#include "engine/unitLeakedPasswords.h"

#include <utility>
#include <vector>

#include "engine/unitBreachList.h"
#include "engine/unitCommonPasswords.h"
#include "engine/unitPasswordAnalyser.h"
#include "model/unitIssue.h"
#include "support/unitSecureWipe.h"

namespace kestrix {

TLeakedPasswords::TLeakedPasswords(bool builtIn, std::unique_ptr<TBreachList> breaches)
    : BuiltIn(builtIn), Breaches(std::move(breaches))
{
}

TLeakedPasswords::~TLeakedPasswords() = default;
TLeakedPasswords::TLeakedPasswords(TLeakedPasswords&&) noexcept = default;
TLeakedPasswords& TLeakedPasswords::operator=(TLeakedPasswords&&) noexcept = default;

std::optional<TLeak> TLeakedPasswords::Find(std::string_view password) const
{
    if (Breaches) {
        TSha1Digest hash = LeakHash(password);
        std::optional<TLeak> found;
        // The catch only wipes the hash and rethrows, so a failing breach list leaves no copy of
        // the hash behind either.
        try {
            found = Breaches->Find(hash);
        } catch (...) {
            SecureWipe(hash.data(), hash.size());
            throw;
        }
        // The hash stands for the password: it goes as the password's copies go.
        SecureWipe(hash.data(), hash.size());
        if (found) {
            return found;
        }
    }
    return FindBuiltIn(password);
}

// found must be at least as long as passwords, and found[i] answers passwords[i]; slots already
// filled, by the breach list or beforehand, are kept, and the built-in list fills only the empty
// ones.
void TLeakedPasswords::FindEach(std::span<const std::string_view> passwords,
                                std::span<std::optional<TLeak>> found) const
{
    if (Breaches) {
        // The hashes stand for the passwords: they go as the passwords' copies go.
        std::vector<TSha1Digest, TWipingAllocator<TSha1Digest>> hashes;
        hashes.reserve(passwords.size());
        for (const std::string_view password : passwords) {
            hashes.push_back(LeakHash(password));
        }
        Breaches->FindEach(hashes, found);
    }
    for (std::size_t index = 0; index < passwords.size(); ++index) {
        if (!found[index]) {
            found[index] = FindBuiltIn(passwords[index]);
        }
    }
}

std::optional<TLeak> TLeakedPasswords::FindBuiltIn(std::string_view password) const
{
    // An empty password is never reported, and a list built with builtIn false never consults the
    // built-in entries.
    if (!BuiltIn || password.empty()) {
        return std::nullopt;
    }
    return FindCommonPassword(password);
}

std::string DescribeLeak(const TLeak& leak)
{
    switch (leak.Source) {
        case TLeakSource::BuiltIn:
            if (!leak.DisguisedEntry.empty()) {
                return "This is a common leaked password in disguise (\"" + leak.DisguisedEntry +
                       "\").";
            }
            return "This is one of the most common leaked passwords.";
        // A corpus hit with Count 1 gives "appeared 1 time", with 3 "appeared 3 times"; a corpus
        // hit without a count falls through, as every filter hit does, to the generic breach-list
        // sentence.
        case TLeakSource::Corpus:
            if (leak.Count) {
                return "This password has appeared " + std::to_string(*leak.Count) +
                       (*leak.Count == 1 ? " time" : " times") + " in data breaches.";
            }
            break;
        case TLeakSource::Filter:
            break;
    }
    return "This password appears in the breach list.";
}

void AddLeakWarning(const TLeak& leak, TIssueList* issues)
{
    std::string text = DescribeLeak(leak);
    const TStringWipe wipeText(text);  // a disguised entry is most of the password
    AddIssue(issues, kIssueWarning, text);
}

// Any leak, whatever its source, overrides the rating: quality 80 with a leak gives 0, without one
// stays 80.
std::int32_t GetResultQuality(std::int32_t quality, const std::optional<TLeak>& leak)
{
    return leak ? 0 : quality;
}

std::string_view GetResultVerdict(std::int32_t bits, const std::optional<TLeak>& leak)
{
    return leak ? kLeakedVerdict : GetVerdict(bits);
}

}  // namespace kestrix
