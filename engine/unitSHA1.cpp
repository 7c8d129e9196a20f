/*
 * Computes SHA-1 digests, picking at run time between the processor's SHA instructions and
 * portable C++ rounds. Sha1With runs the chosen compression function over the whole 64-byte blocks
 * straight from the input, then builds the padded tail in a local buffer and compresses it as one
 * or two more blocks. Both compression functions take the five-word chaining state and a count of
 * consecutive blocks. Scratch buffers holding message words or state are wiped before returning.
 */
#include "engine/unitSHA1.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>
#endif

#include "support/unitSecureWipe.h"

namespace kestrix {
namespace {

// Both compression paths advance through input in steps of this many bytes.
constexpr std::size_t kBlockSize = 64;
using TState = std::array<std::uint32_t, 5>;
using TCompress = void (*)(TState& state, const std::uint8_t* blocks, std::size_t count);

constexpr std::uint32_t RotateLeft(std::uint32_t value, int bits)
{
    // Callers pass only 1, 5 and 30; a bits of 0 would shift by 32, which is undefined for a
    // 32-bit value.
    return (value << bits) | (value >> (32 - bits));
}

void CompressPortable(TState& state, const std::uint8_t* blocks, std::size_t count)
{
    std::array<std::uint32_t, 16> w{};
    for (; count > 0; --count, blocks += kBlockSize) {
        for (std::size_t i = 0; i < 16; ++i) {
            const std::uint8_t* word = blocks + 4 * i;
            // Message words are read big-endian, whatever the host's byte order.
            w[i] = std::uint32_t{word[0]} << 24 | std::uint32_t{word[1]} << 16 |
                   std::uint32_t{word[2]} << 8 | std::uint32_t{word[3]};
        }
        std::uint32_t a = state[0];
        std::uint32_t b = state[1];
        std::uint32_t c = state[2];
        std::uint32_t d = state[3];
        std::uint32_t e = state[4];
        for (std::size_t t = 0; t < 80; ++t) {
            if (t >= 16) {
                // Only sixteen schedule words are kept: before this store w[t % 16] still holds
                // word t - 16, so the ring yields w[t-3] ^ w[t-8] ^ w[t-14] ^ w[t-16].
                w[t % 16] =
                    RotateLeft(w[(t - 3) % 16] ^ w[(t - 8) % 16] ^ w[(t - 14) % 16] ^ w[t % 16], 1);
            }
            std::uint32_t mixed = 0;
            // Each of the four stages of twenty rounds has its own bit function and additive
            // constant.
            if (t < 20) {
                mixed = ((b & c) | (~b & d)) + 0x5A827999U;
            } else if (t < 40) {
                mixed = (b ^ c ^ d) + 0x6ED9EBA1U;
            } else if (t < 60) {
                mixed = ((b & c) | (b & d) | (c & d)) + 0x8F1BBCDCU;
            } else {
                mixed = (b ^ c ^ d) + 0xCA62C1D6U;
            }
            const std::uint32_t next = RotateLeft(a, 5) + mixed + e + w[t % 16];
            e = d;
            d = c;
            c = RotateLeft(b, 30);
            b = a;
            a = next;
        }
        // The block's result is added to the incoming state, which chains one block into the next.
        state[0] += a;
        state[1] += b;
        state[2] += c;
        state[3] += d;
        state[4] += e;
    }
    SecureWipe(w.data(), sizeof w);
}

#if defined(__x86_64__) || defined(__i386__)

#define KESTRIX_SHA_TARGET __attribute__((target("sha,sse4.1,ssse3")))

// Words 4g to 4g + 3 of the block, kept in message at g % 4: from group 4 on, scheduled from
// the four groups before.
KESTRIX_SHA_TARGET inline __m128i Words(__m128i (&message)[4], int g)
{
    if (g >= 4) {
        // The message instructions make four new schedule words from the sixteen before them,
        // replacing the oldest group in the ring.
        message[g % 4] = _mm_sha1msg2_epu32(
            _mm_xor_si128(_mm_sha1msg1_epu32(message[g % 4], message[(g + 1) % 4]),
                          message[(g + 2) % 4]),
            message[(g + 3) % 4]);
    }
    return message[g % 4];
}

// Four rounds of group g with round function F (an immediate of the instruction); E comes
// from A of four rounds before.
template <int F>
KESTRIX_SHA_TARGET inline void FourRounds(__m128i& abcd, __m128i& abcdPrevious,
                                          __m128i (&message)[4], int g)
{
    // Rotates A from four rounds back into E and adds this group's words, giving the E input the
    // rounds instruction needs.
    const __m128i e = _mm_sha1nexte_epu32(abcdPrevious, Words(message, g));
    abcdPrevious = abcd;
    abcd = _mm_sha1rnds4_epu32(abcd, e, F);
}

// The processor's own SHA-1 rounds: a few times faster than the portable ones, and the
// generator hashes once for every character it picks.
KESTRIX_SHA_TARGET void CompressWithShaExtensions(TState& state, const std::uint8_t* blocks,
                                                  std::size_t count)
{
    // A in the highest lane, as the instructions want it; message words big-endian.
    const __m128i byteOrder = _mm_set_epi64x(0x0001020304050607LL, 0x08090A0B0C0D0E0FLL);
    // Shuffle 0x1B reverses the four lanes, so state[0] lands in the highest lane.
    __m128i abcd =
        _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state.data())), 0x1B);
    // E is kept alone in the highest lane; the other lanes stay zero.
    __m128i e0 = _mm_set_epi32(static_cast<int>(state[4]), 0, 0, 0);
    for (; count > 0; --count, blocks += kBlockSize) {
        const __m128i abcdBefore = abcd;
        __m128i message[4];
        for (int i = 0; i < 4; ++i) {
            message[i] = _mm_shuffle_epi8(
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(blocks + 16 * i)), byteOrder);
        }
        __m128i abcdPrevious = abcd;
        // The first group has no earlier A to rotate, so E is added to the words directly.
        abcd = _mm_sha1rnds4_epu32(abcd, _mm_add_epi32(e0, message[0]), 0);
        for (int g = 1; g < 5; ++g) {
            FourRounds<0>(abcd, abcdPrevious, message, g);
        }
        for (int g = 5; g < 10; ++g) {
            FourRounds<1>(abcd, abcdPrevious, message, g);
        }
        for (int g = 10; g < 15; ++g) {
            FourRounds<2>(abcd, abcdPrevious, message, g);
        }
        for (int g = 15; g < 20; ++g) {
            FourRounds<3>(abcd, abcdPrevious, message, g);
        }
        // E of the next block is the last group's rotated A plus the incoming E, the feed-forward
        // step for E.
        e0 = _mm_sha1nexte_epu32(abcdPrevious, e0);
        abcd = _mm_add_epi32(abcd, abcdBefore);
    }
    // Reversing the lanes again restores the array order A, B, C, D.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state.data()), _mm_shuffle_epi32(abcd, 0x1B));
    state[4] = static_cast<std::uint32_t>(_mm_extract_epi32(e0, 3));
}

bool HasShaExtensions()
{
    unsigned int eax = 0;
    unsigned int ebx = 0;
    unsigned int ecx = 0;
    unsigned int edx = 0;
    // Leaf 1 reports SSSE3 and SSE4.1 in ecx; leaf 7, subleaf 0, reports SHA in ebx. Either leaf
    // missing means no SHA path.
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) {
        return false;
    }
    const bool ssse3 = (ecx & bit_SSSE3) != 0;
    const bool sse41 = (ecx & bit_SSE4_1) != 0;
    if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) == 0) {
        return false;
    }
    return ssse3 && sse41 && (ebx & bit_SHA) != 0;
}

TCompress ChooseCompress()
{
    return HasShaExtensions() ? CompressWithShaExtensions : CompressPortable;
}

#else

TCompress ChooseCompress()
{
    return CompressPortable;
}

#endif

void Sha1With(TCompress compress, std::span<const std::uint8_t> bytes,
              std::span<std::uint8_t, kSha1DigestSize> digest)
{
    TState state = {0x67452301U, 0xEFCDAB89U, 0x98BADCFEU, 0x10325476U, 0xC3D2E1F0U};
    const std::size_t whole = bytes.size() / kBlockSize;
    if (whole > 0) {
        compress(state, bytes.data(), whole);
    }
    // The rest, the 0x80 marker and the length in bits, in one block or two; only the bytes
    // used are written, as the generator hashes once a pass.
    std::array<std::uint8_t, 2 * kBlockSize> tail;
    const std::size_t rest = bytes.size() % kBlockSize;
    // The tail needs rest bytes, the 0x80 marker and 8 length bytes: rest 55 gives 64 and fits one
    // block, rest 56 gives 65 and needs two.
    const std::size_t tailSize = rest + 9 <= kBlockSize ? kBlockSize : 2 * kBlockSize;
    std::copy_n(bytes.data() + whole * kBlockSize, rest, tail.begin());
    tail[rest] = 0x80;
    std::fill(tail.begin() + static_cast<std::ptrdiff_t>(rest) + 1,
              tail.begin() + static_cast<std::ptrdiff_t>(tailSize) - 8, 0);
    // The message length in bits is written big-endian into the last 8 bytes of the tail.
    const std::uint64_t bits = static_cast<std::uint64_t>(bytes.size()) * 8;
    for (std::size_t i = 0; i < 8; ++i) {
        tail[tailSize - 1 - i] = static_cast<std::uint8_t>(bits >> (8 * i));
    }
    compress(state, tail.data(), tailSize / kBlockSize);
    for (std::size_t i = 0; i < state.size(); ++i) {
        for (std::size_t k = 0; k < 4; ++k) {
            // Each state word is written to the digest most significant byte first.
            digest[4 * i + k] = static_cast<std::uint8_t>(state[i] >> (24 - 8 * k));
        }
    }
    SecureWipe(tail.data(), tailSize);
    SecureWipe(state.data(), sizeof state);
}

}  // namespace

void Sha1(std::span<const std::uint8_t> bytes, std::span<std::uint8_t, kSha1DigestSize> digest)
{
    // The function-local static runs the processor check once, on the first call; the language
    // makes that first initialisation thread-safe.
    static const TCompress compress = ChooseCompress();
    Sha1With(compress, bytes, digest);
}

void Sha1Portable(std::span<const std::uint8_t> bytes,
                  std::span<std::uint8_t, kSha1DigestSize> digest)
{
    // Skips the processor check, so it gives the portable result on any machine.
    Sha1With(CompressPortable, bytes, digest);
}

}  // namespace kestrix
