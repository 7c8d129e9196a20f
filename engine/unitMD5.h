#pragma once

#include <string>
#include <string_view>

namespace kestrix {

// The MD5 digest of bytes as 32 upper-case hexadecimal digits, high nibble first.
[[nodiscard]] std::string MD5HexText(std::string_view bytes);

}  // namespace kestrix
