// What `kestrix-cli check` does with outside bytes: converts them from UTF-8, rating them only
// when every character has a single-byte form (or takes them raw). A conversion said to be
// exact must give back the very bytes it was given, and a rating must end with figures in
// range, the same with and without an issue list.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/unitPasswordAnalyser.h"
#include "engine/unitWordIndex.h"
#include "model/unitIssue.h"
#include "support/unitTextConversion.h"

namespace {

void Rate(std::string_view password)
{
    using namespace kestrix;
    const TWordIndex& words = SharedWordIndex();
    std::int32_t bits = 0;
    std::int32_t quality = 0;
    TIssueList issues;
    if (!AnalysePassword(password, &words, bits, quality, &issues, {}) || quality < 0 ||
        quality > 100) {
        std::abort();
    }
    std::int32_t plainBits = 0;
    std::int32_t plainQuality = 0;
    if (!AnalysePassword(password, &words, plainBits, plainQuality, nullptr, {}) ||
        plainBits != bits || plainQuality != quality || GetVerdict(bits).empty()) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace kestrix;
    // Passwords are lines; longer inputs only slow the search for faults down.
    const std::string_view bytes(reinterpret_cast<const char*>(data), size < 512 ? size : 512);
    const TSingleByteConversion conversion = ConvertUtf8ToCp1252(bytes);
    if (conversion.Text.size() > bytes.size() ||
        Utf8ToCp1252(Cp1252ToUtf8(conversion.Text)) != conversion.Text ||
        (conversion.Exact() && Cp1252ToUtf8(conversion.Text) != bytes)) {
        std::abort();
    }
    if (conversion.Exact()) {
        Rate(conversion.Text);
    }
    Rate(bytes);
    return 0;
}
