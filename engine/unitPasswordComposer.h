#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "support/unitRandom.h"

namespace kestrix {

// Process-wide state of the composer, kept for the life of the process and never reset, so no
// two passes hash the same counter. Touched only by the one thread that composes.
extern std::uint32_t GenerationCounter;  // 0 at start-up, one more after every pass
extern char LastPickedChar;              // a space at start-up, then every pick

// Bytes of the system's random source mixed into every pass after the pool bytes.
constexpr std::size_t kSystemBytesPerPass = 32;

// A password of length characters from allowed (not empty, each character once), each picked
// from a SHA-1 digest over the counter, the previous pick, the pool bytes below the collector's
// write position and the bytes of extraRandom; when no digest byte decides, the digest is
// hashed again with fresh bytes of extraRandom (alone when it gives none) until one does.
// Plain: no repeats until the password is one short of the allowed set's size. Readable:
// consonant-like and vowel-like characters alternate; after 101 passes a pick that does not
// fit is appended as it is. isAborted is asked before every pass; when it answers true the
// password built so far is returned. Throws std::runtime_error for an empty allowed set and
// when no collector runs.
[[nodiscard]] std::string ComposePassword(std::int32_t length, std::string_view allowed,
                                          bool readable,
                                          const std::function<bool()>& isAborted = {},
                                          TRandomSource& extraRandom = SystemRandomSource());

// The character of allowed named by the first deciding byte b of digest, every character
// equally likely: up to 127 characters, b AND 127 from 1 to the size names character number
// b AND 127 (1-based); from 128 characters on (up to 256), b below the size names character
// number b + 1. None when no byte decides; a set of one character needs no byte.
[[nodiscard]] std::optional<char> TryPickChar(std::span<const std::uint8_t> digest,
                                              std::string_view allowed);

// As TryPickChar; when no byte of buffer decides, a character drawn evenly from the system's
// random source.
[[nodiscard]] char PickChar(std::span<const std::uint8_t> buffer, std::string_view allowed);

// Consonant-like and vowel-like characters of text alternately, starting with a consonant-like
// one; characters of neither group, and those beyond their group's turns, are dropped.
[[nodiscard]] std::string MakeReadable(std::string_view text);

// The characters of allowed that a readable password alternates: its consonant-like ones, and
// its vowel-like ones when a consonant-like one can come first. The others enter a readable
// password only after 101 passes, without alternating.
[[nodiscard]] std::string ReadableChars(std::string_view allowed);

}  // namespace kestrix
