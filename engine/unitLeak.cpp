#include "engine/unitLeak.h"

#include "engine/unitSHA1.h"
#include "support/unitSecureWipe.h"
#include "support/unitTextConversion.h"

namespace kestrix {

TSha1Digest LeakHash(std::string_view password)
{
    std::string utf8 = Cp1252ToUtf8(password);
    TStringWipe wipeUtf8(utf8);
    TSha1Digest digest{};
    Sha1(std::span(reinterpret_cast<const std::uint8_t*>(utf8.data()), utf8.size()), digest);
    return digest;
}

}  // namespace kestrix
