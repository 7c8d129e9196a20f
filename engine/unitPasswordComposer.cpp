/*
 * Builds passwords one character per pass. Each pass packs the generation counter, the previous
 * pick, the collector's pool bytes and bytes of extraRandom into a work buffer and hashes it with
 * SHA-1. TryPickChar then maps the digest to a character of the allowed set, and the digest is
 * hashed again with fresh bytes while no byte decides. ComposePassword either appends the pick
 * under a no-repeat rule, or runs the password plus the pick through MakeReadable so
 * consonant-like and vowel-like characters alternate. GenerationCounter and LastPickedChar carry
 * over from call to call into every pass, and scope guards wipe the work strings, buffer and
 * digest context on every exit.
 */
#include "engine/unitPasswordComposer.h"

#include <openssl/evp.h>

#include <array>
#include <cassert>
#include <stdexcept>

#include "engine/unitDigest.h"
#include "engine/unitEntropy.h"
#include "support/unitSecureWipe.h"

namespace kestrix {

// Its four bytes, lowest first, open every pass's hash input.
std::uint32_t GenerationCounter = 0;
char LastPickedChar = ' ';

namespace {

// Holds the five header bytes, the pool bytes and the system bytes of one pass.
constexpr std::size_t kWorkBufferSize = 256;
// SHA-1 digest length; only these leading bytes of the buffer are offered to TryPickChar.
constexpr std::size_t kDigestSize = 20;
// The largest set whose characters a byte's low seven bits can name.
constexpr std::size_t kSevenBitSetSize = 127;
// In readable mode, the first 101 passes always take the MakeReadable result; later passes append
// a pick that does not lengthen it as it is.
constexpr int kStrictReadablePasses = 101;
// Characters of neither set never survive MakeReadable.
constexpr std::string_view kVowelLike = "0@AEIOUYaeiouy";
constexpr std::string_view kConsonantLike = "!$18bcdfghjklmnpqrstvwxzBCDFGHJKLMNPQRSTVWXZ";

// SHA-1 of input; the 20-byte digest overwrites the front of target.
void HashInto(EVP_MD_CTX& sha1, std::span<const std::uint8_t> input,
              std::span<std::uint8_t, kWorkBufferSize> target)
{
    unsigned int digestSize = 0;
    // The context is initialised afresh on every call, so one context serves every hash of a pass.
    if (EVP_DigestInit_ex2(&sha1, &Sha1Digest(), nullptr) != 1 ||
        EVP_DigestUpdate(&sha1, input.data(), input.size()) != 1 ||
        EVP_DigestFinal_ex(&sha1, target.data(), &digestSize) != 1) {
        throw std::runtime_error("Computing a SHA-1 digest failed");
    }
}

bool Contains(std::string_view text, char ch)
{
    return text.find(ch) != std::string_view::npos;
}

}  // namespace

std::optional<char> TryPickChar(std::span<const std::uint8_t> digest, std::string_view allowed)
{
    assert(!allowed.empty() && allowed.size() <= 256);
    // One character needs no digest byte, so this case never fails.
    if (allowed.size() == 1) {
        return allowed.front();
    }
    // Size 62: byte 0xC5 gives 69 after AND 127, beyond 62, so it is skipped; a following byte
    // 0x12 gives 18 and picks allowed[17]. Each index from 1 to the size matches exactly two byte
    // values, and 0 is never used, so the pick is even.
    if (allowed.size() <= kSevenBitSetSize) {
        for (const std::uint8_t byte : digest) {
            const std::size_t k = byte & 127U;
            if (k >= 1 && k <= allowed.size()) {
                return allowed[k - 1];
            }
        }
    } else {
        // From 128 characters on, each byte below the size names one index; a 256-character set is
        // decided by the first byte.
        for (const std::uint8_t byte : digest) {
            if (byte < allowed.size()) {
                return allowed[byte];
            }
        }
    }
    return std::nullopt;
}

char PickChar(std::span<const std::uint8_t> buffer, std::string_view allowed)
{
    if (const std::optional<char> pick = TryPickChar(buffer, allowed)) {
        return *pick;
    }
    return allowed[SystemRandom(static_cast<std::uint32_t>(allowed.size()))];
}

std::string MakeReadable(std::string_view text)
{
    std::string consonants;
    std::string vowels;
    const TStringWipe wipeConsonants(consonants);
    const TStringWipe wipeVowels(vowels);
    // Reserved once, so no growth leaves a copy of the first characters behind.
    consonants.reserve(text.size());
    vowels.reserve(text.size());
    for (const char ch : text) {
        if (Contains(kConsonantLike, ch)) {
            consonants += ch;
        } else if (Contains(kVowelLike, ch)) {
            vowels += ch;
        }
    }
    const std::size_t total = consonants.size() + vowels.size();
    std::string result;
    result.reserve(total);
    std::size_t nextConsonant = 0;
    std::size_t nextVowel = 0;
    // Turns alternate consonant, vowel, and a group that runs out loses its turns. Consonants
    // "bcd", vowels "a": a total of 4 gives b, a, c, then an empty vowel turn, so the result is
    // "bac" and the d is dropped.
    for (std::size_t turn = 0; turn < total; ++turn) {
        if (turn % 2 == 0) {
            if (nextConsonant < consonants.size()) {
                result += consonants[nextConsonant++];
            }
        } else if (nextVowel < vowels.size()) {
            result += vowels[nextVowel++];
        }
    }
    return result;
}

std::string ReadableChars(std::string_view allowed)
{
    const bool startable = allowed.find_first_of(kConsonantLike) != std::string_view::npos;
    std::string usable;
    for (const char ch : allowed) {
        if (Contains(kConsonantLike, ch) || (startable && Contains(kVowelLike, ch))) {
            usable += ch;
        }
    }
    return usable;
}

std::string ComposePassword(std::int32_t length, std::string_view allowed, bool readable,
                            const std::function<bool()>& isAborted, TRandomSource& extraRandom)
{
    std::string password;
    if (length <= 0) {
        return password;
    }
    // Every text below is reserved at its final size, so none grows and leaves a copy of the
    // password behind; the work copies are wiped on every path.
    password.reserve(static_cast<std::size_t>(length) + 1);
    std::string extended;
    std::string candidate;
    const TStringWipe wipeExtended(extended);
    const TStringWipe wipeCandidate(candidate);
    extended.reserve(static_cast<std::size_t>(length) + 1);
    if (allowed.empty()) {
        throw std::runtime_error("No allowed characters to compose a password from");
    }
    std::array<std::uint8_t, kWorkBufferSize> buffer{};
    EVP_MD_CTX& sha1 = ThreadDigestContext();
    // The buffer holds pool and system bytes, the context the last digest; wipe both on every
    // path.
    struct TWipe
    {
        std::array<std::uint8_t, kWorkBufferSize>& Buffer;
        EVP_MD_CTX& Sha1;
        ~TWipe()
        {
            SecureWipe(Buffer.data(), Buffer.size());
            EVP_MD_CTX_reset(&Sha1);
        }
    } const wipe{buffer, sha1};
    TEntropyThread& collector = EntropyThread();
    int tries = 0;
    while (password.size() < static_cast<std::size_t>(length)) {
        if (isAborted && isAborted()) {
            break;
        }
        for (int i = 0; i < 4; ++i) {
            buffer[static_cast<std::size_t>(i)] =
                static_cast<std::uint8_t>(GenerationCounter >> (8 * i));
        }
        buffer[4] = static_cast<std::uint8_t>(LastPickedChar);
        const auto poolCount = static_cast<std::size_t>(
            collector.CopyWritten(std::span(buffer).subspan<5, kEntropyPoolSize>()));
        const std::size_t systemCount =
            extraRandom.GetBytes(std::span(buffer).subspan(5 + poolCount, kSystemBytesPerPass));
        const std::size_t inputSize = 5 + poolCount + systemCount;

        HashInto(sha1, std::span(buffer).first(inputSize), buffer);

        // Only the digest decides: the bytes behind it are the same pool bytes pass after pass
        // while the pointer rests, and scanning them would favour one character. A fresh
        // digest is independent of the undecided one, so the pick stays even.
        std::optional<char> pick = TryPickChar(std::span(buffer).first<kDigestSize>(), allowed);
        // With no fresh bytes only the digest itself is hashed again; the loop ends only when a
        // byte decides.
        while (!pick) {
            const std::size_t freshCount =
                extraRandom.GetBytes(std::span(buffer).subspan<kDigestSize, kSystemBytesPerPass>());
            HashInto(sha1, std::span(buffer).first(kDigestSize + freshCount), buffer);
            pick = TryPickChar(std::span(buffer).first<kDigestSize>(), allowed);
        }
        const char ch = *pick;
        LastPickedChar = ch;
        if (!readable) {
            // Allowed size 3: with "a", 1+1 < 3, so another 'a' is rejected and the next pass
            // tries again; with "ab", 2+1 >= 3, so any pick is appended.
            if (!Contains(password, ch) || password.size() + 1 >= allowed.size()) {
                password += ch;
            }
        } else {
            AssignSecret(extended, password);
            extended += ch;
            WipeString(candidate);
            candidate = MakeReadable(extended);
            // Password "ba" plus 'e' leaves no consonant for turn 2, so the candidate stays "ba"
            // and, during the first 101 passes, the pick is lost.
            if (tries < kStrictReadablePasses || candidate.size() > password.size()) {
                AssignSecret(password, candidate);
            } else {
                password += ch;
            }
        }
        ++GenerationCounter;
        ++tries;
    }
    return password;
}

}  // namespace kestrix
