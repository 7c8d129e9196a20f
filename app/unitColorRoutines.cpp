/*
 * Converts colours packed as TColor among plain RGB values, system colour indices and QColor.
 * ColorToRgb is the shared first step: ShiftColor, IsDarkColor and ToQColor call it before reading
 * channels, so a system colour is resolved at the moment of use. System colours come from the
 * application's palette, or from fixed defaults when no application exists or the index has no
 * role.
 */
#include "app/unitColorRoutines.h"

#include <algorithm>

#include <QGuiApplication>
#include <QPalette>

namespace kestrix {

namespace {

[[nodiscard]] TColor DefaultSystemColor(int index)
{
    switch (index) {
        case 5:
            return RgbColor(255, 255, 255);
        case 8:
            return RgbColor(0, 0, 0);
        case 13:
            return RgbColor(0, 120, 215);
        case 14:
            return RgbColor(255, 255, 255);
        case 15:
            return RgbColor(240, 240, 240);
        default:
            return RgbColor(0, 0, 0);
    }
}

// Maps an index to a palette role; false sends SystemColor to the defaults instead.
[[nodiscard]] bool PaletteRoleOf(int index, QPalette::ColorRole& role)
{
    switch (index) {
        case 5:
            role = QPalette::Base;
            return true;
        case 8:
            role = QPalette::WindowText;
            return true;
        case 13:
            role = QPalette::Highlight;
            return true;
        case 14:
            role = QPalette::HighlightedText;
            return true;
        case 15:
            role = QPalette::Button;
            return true;
        default:
            return false;
    }
}

}  // namespace

TColor SystemColor(int index)
{
    QPalette::ColorRole role{};
    if (qGuiApp == nullptr || !PaletteRoleOf(index, role)) {
        return DefaultSystemColor(index);
    }
    return FromQColor(QGuiApplication::palette().color(QPalette::Active, role));
}

TColor ColorToRgb(TColor color)
{
    if ((color & kSystemColorFlag) != 0) {
        // Only the low byte is the index: kSystemColorHighlight, flag | 13, becomes index 13, the
        // Highlight role.
        return SystemColor(static_cast<int>(color & 0xFF));
    }
    return color;
}

TColor ShiftColor(TColor color, int amount)
{
    const TColor rgb = ColorToRgb(color);
    // Each channel clamps separately: 250 + 10 gives 255, 5 - 10 gives 0.
    const auto shift = [amount](int channel) { return std::clamp(channel + amount, 0, 255); };
    return RgbColor(shift(RedOf(rgb)), shift(GreenOf(rgb)), shift(BlueOf(rgb)));
}

bool IsDarkColor(TColor color, int threshold)
{
    const TColor rgb = ColorToRgb(color);
    // The weights sum to 256. Pure green gives 150 * 255 = 38250, dark for any threshold of 150 or
    // more.
    return 76 * RedOf(rgb) + 150 * GreenOf(rgb) + 30 * BlueOf(rgb) < threshold * 256;
}

QColor ToQColor(TColor color)
{
    // An invalid QColor stands for kColorNone, and FromQColor maps it back.
    if (color == kColorNone) {
        return {};
    }
    const TColor rgb = ColorToRgb(color);
    return {RedOf(rgb), GreenOf(rgb), BlueOf(rgb)};
}

TColor FromQColor(const QColor& color)
{
    if (!color.isValid()) {
        return kColorNone;
    }
    const QColor rgb = color.toRgb();
    return RgbColor(rgb.red(), rgb.green(), rgb.blue());
}

}  // namespace kestrix
