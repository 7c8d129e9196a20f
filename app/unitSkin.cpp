/*
 * Holds a skin's colours and whether the skin is active. While it is active, each colour accessor
 * answers the skin's colour as RGB, and while it is not, a system colour. SetSkin and SetActive
 * emit BeforeChange and AfterChange around the change they make. Palette starts from the
 * application palette and, only while the skin is active, overlays the skin's colours.
 */
#include "app/unitSkin.h"

#include <QGuiApplication>

namespace kestrix {

// A new manager starts with the built-in skin's colours.
TSkinManager::TSkinManager(QObject* parent) : QObject(parent), Colors(BuiltInSkin()) {}

TSkinColors TSkinManager::BuiltInSkin()
{
    TSkinColors skin;
    skin.Name = kBuiltInSkinName;
    skin.Border = RgbColor(101, 147, 207);
    skin.Edit = RgbColor(255, 255, 255);
    skin.Selection = RgbColor(193, 220, 252);
    skin.MenuHighlight = RgbColor(255, 231, 162);
    skin.GlobalBackground = RgbColor(191, 219, 255);
    skin.SelectionText = RgbColor(0, 0, 0);
    skin.Text = RgbColor(21, 66, 139);
    return skin;
}

void TSkinManager::SetSkin(const TSkinColors& skin)
{
    // BeforeChange comes while Colors still holds the old skin, and AfterChange once it holds the
    // new one.
    emit BeforeChange();
    Colors = skin;
    emit AfterChange();
}

void TSkinManager::SetActive(bool active)
{
    emit BeforeChange();
    IsActive = active;
    emit AfterChange();
}

// While inactive this answers empty for every colour, so each accessor below falls back to its
// system colour.
std::optional<TColor> TSkinManager::Pick(const std::optional<TColor>& color) const
{
    return IsActive ? color : std::nullopt;
}

TColor TSkinManager::BorderColor() const
{
    return ColorToRgb(Pick(Colors.Border).value_or(kSystemColorHighlight));
}

TColor TSkinManager::WindowColor() const
{
    return ColorToRgb(Pick(Colors.Edit).value_or(kSystemColorWindow));
}

TColor TSkinManager::SelectionColor() const
{
    // The skin's selection colour wins, then its menu highlight, then the system highlight.
    if (const auto selection = Pick(Colors.Selection)) {
        return ColorToRgb(*selection);
    }
    return ColorToRgb(Pick(Colors.MenuHighlight).value_or(kSystemColorHighlight));
}

TColor TSkinManager::GlobalBackgroundColor() const
{
    return ColorToRgb(Pick(Colors.GlobalBackground).value_or(kSystemColorButtonFace));
}

TColor TSkinManager::SelectionTextColor() const
{
    return ColorToRgb(Pick(Colors.SelectionText).value_or(kSystemColorHighlightText));
}

QPalette TSkinManager::Palette() const
{
    QPalette palette = QGuiApplication::palette();
    // An inactive skin leaves the application palette exactly as it is.
    if (!IsActive) {
        return palette;
    }
    const QColor background = ToQColor(GlobalBackgroundColor());
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::Button, background.lighter(108));
    palette.setColor(QPalette::Base, ToQColor(WindowColor()));
    palette.setColor(QPalette::AlternateBase, ToQColor(ShiftColor(WindowColor(), -15)));
    palette.setColor(QPalette::Highlight, ToQColor(SelectionColor()));
    palette.setColor(QPalette::HighlightedText, ToQColor(SelectionTextColor()));
    // A bevel's highlight edge must stand out from the pale background, or a sunken panel
    // shows only its shadowed top and left edges.
    palette.setColor(QPalette::Light, Qt::white);
    palette.setColor(QPalette::Mid, ToQColor(BorderColor()));
    palette.setColor(QPalette::Dark, ToQColor(ShiftColor(BorderColor(), -40)));
    // Only the active and inactive text is the skin's: disabled controls keep the style's
    // greyed text so that they still look disabled.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        // Text is read directly rather than through Pick, which is fine because this point is
        // reached only while active; without it the application's window and button text stay.
        if (Colors.Text) {
            palette.setColor(group, QPalette::WindowText, ToQColor(*Colors.Text));
            palette.setColor(group, QPalette::ButtonText, ToQColor(*Colors.Text));
        }
        // Edit text is black in both groups, whatever the skin says.
        palette.setColor(group, QPalette::Text, Qt::black);
    }
    return palette;
}

}  // namespace kestrix
