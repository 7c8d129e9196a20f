#pragma once

#include <cstdint>
#include <functional>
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
// write position and the bytes of extraRandom. Plain: no repeats until the password is one
// short of the allowed set's size. Readable: consonant-like and vowel-like characters
// alternate; after 101 passes a pick that does not fit is appended as it is. isAborted is
// asked before every pass; when it answers true the password built so far is returned.
// Throws std::runtime_error for an empty allowed set and when no collector runs.
[[nodiscard]] std::string ComposePassword(std::int32_t length, std::string_view allowed,
                                          bool readable,
                                          const std::function<bool()>& isAborted = {},
                                          TRandomSource& extraRandom = SystemRandomSource());

// The character of allowed named by the first byte b of buffer whose b AND 127 lies in 1 to
// the size of allowed (1-based); when none does, one drawn by the general generator.
[[nodiscard]] char PickChar(std::span<const std::uint8_t> buffer, std::string_view allowed);

// Consonant-like and vowel-like characters of text alternately, starting with a consonant-like
// one; characters of neither group, and those beyond their group's turns, are dropped.
[[nodiscard]] std::string MakeReadable(std::string_view text);

}  // namespace kestrix
