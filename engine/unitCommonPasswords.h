#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "engine/unitCommonPasswordList.h"
#include "engine/unitLeak.h"

namespace kestrix {

// Looks a Windows-1252 password up in the built-in list of the most common leaked passwords,
// as it stands and with the usual disguises undone.
// - As it stands, byte for byte: an entry of any length counts ("1234" too).
// - Disguised: the password is an entry once capitals are made small (A to Z), letters put
//   back for the symbols and digits that stand for them (@ and 4 for a, 3 for e, 1 ! | for i
//   or l, 0 for o, $ and 5 for s, 7 for t; each may also stand for itself), and an affix taken
//   off either end: up to two symbols and up to four digits, or a year from 1900 to 2099 and
//   up to four more digits, in any order. Such an entry counts only when it is at least
//   kMinimumDisguisedLength bytes long and at least half of its letters, and one at least,
//   were typed as letters: random passwords, all digits ones above all, hold short
//   stretches that spell an entry far more often than long ones, and are not called leaked.
// When several entries fit, the most common one is named. Nothing is allocated for a
// password that is not found, and no copy of the password is made.
[[nodiscard]] std::optional<TLeak> FindCommonPassword(std::string_view password);
// The same in another list.
[[nodiscard]] std::optional<TLeak> FindCommonPassword(std::string_view password,
                                                      const TCommonPasswordList& list);

inline constexpr std::size_t kMinimumDisguisedLength = 5;

}  // namespace kestrix
