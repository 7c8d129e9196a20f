#pragma once

#include <cstdint>

#include <QColor>

namespace kestrix {

// A colour as red + green * 256 + blue * 65536; with the top bit set, the low byte names a
// system colour instead (kSystemColorWindow and the others), resolved when it is used.
using TColor = std::uint32_t;

inline constexpr TColor kColorNone = 0x1FFFFFFF;  // "no colour": nothing is painted
inline constexpr TColor kSystemColorFlag = 0x80000000;

// System colour indices, as the desktop numbers them.
inline constexpr TColor kSystemColorWindow = kSystemColorFlag | 5;
inline constexpr TColor kSystemColorWindowText = kSystemColorFlag | 8;
inline constexpr TColor kSystemColorHighlight = kSystemColorFlag | 13;
inline constexpr TColor kSystemColorHighlightText = kSystemColorFlag | 14;
inline constexpr TColor kSystemColorButtonFace = kSystemColorFlag | 15;

[[nodiscard]] constexpr TColor RgbColor(int red, int green, int blue)
{
    return static_cast<TColor>(red & 0xFF) | static_cast<TColor>(green & 0xFF) << 8 |
           static_cast<TColor>(blue & 0xFF) << 16;
}
[[nodiscard]] constexpr int RedOf(TColor color)
{
    return static_cast<int>(color & 0xFF);
}
[[nodiscard]] constexpr int GreenOf(TColor color)
{
    return static_cast<int>(color >> 8 & 0xFF);
}
[[nodiscard]] constexpr int BlueOf(TColor color)
{
    return static_cast<int>(color >> 16 & 0xFF);
}

// The current colour of the system colour whose index is the low byte, taken from the
// application's palette (classic desktop defaults before an application exists).
[[nodiscard]] TColor SystemColor(int index);
// A system colour replaced by its current value; any other colour unchanged.
[[nodiscard]] TColor ColorToRgb(TColor color);

// Adds the signed amount to red, green and blue, each clamped to 0..255.
[[nodiscard]] TColor ShiftColor(TColor color, int amount);
// True when 76 * red + 150 * green + 30 * blue is less than threshold * 256.
[[nodiscard]] bool IsDarkColor(TColor color, int threshold);

[[nodiscard]] QColor ToQColor(TColor color);
[[nodiscard]] TColor FromQColor(const QColor& color);

}  // namespace kestrix
