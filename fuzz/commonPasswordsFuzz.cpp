// What the built-in list of common leaked passwords makes of outside bytes: a password found
// as typed must be an entry, and a disguised one must name an entry long enough to count in
// disguise, never the password itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "engine/unitCommonPasswords.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace kestrix;
    // Nothing longer than two affixes around the longest entry is walked.
    const std::string_view password(reinterpret_cast<const char*>(data), size < 128 ? size : 128);
    const TCommonPasswordList& list = SharedCommonPasswordList();
    const std::optional<TLeak> leak = FindCommonPassword(password);
    const bool entry = list.Find(password).has_value();
    if (!leak) {
        if (entry) {
            std::abort();
        }
        return 0;
    }
    const bool exact = leak->DisguisedEntry.empty();
    if (leak->Source != TLeakSource::BuiltIn || leak->Count || exact != entry ||
        (!exact && (leak->DisguisedEntry == password || !list.Find(leak->DisguisedEntry) ||
                    leak->DisguisedEntry.size() < kMinimumDisguisedLength))) {
        std::abort();
    }
    return 0;
}
