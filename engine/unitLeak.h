#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestrix {

// Where a password was found to be known to attackers.
enum class TLeakSource
{
    BuiltIn,
    Corpus,
    Filter
};

struct TLeak
{
    TLeakSource Source = TLeakSource::BuiltIn;
    // Times the password was seen in breaches: only a corpus counts them.
    std::optional<std::uint64_t> Count;
    // The built-in entry the password matched only once its disguise was undone; empty when it
    // matched as it stands, and for every other source.
    std::string DisguisedEntry;
};

using TSha1Digest = std::array<std::uint8_t, 20>;

// Breach corpora hash a password's UTF-8 bytes, so a Windows-1252 password is converted
// before it is hashed.
[[nodiscard]] TSha1Digest LeakHash(std::string_view password);

}  // namespace kestrix
