#pragma once

#include <optional>

#include <QObject>
#include <QPalette>
#include <QString>

#include "app/unitColorRoutines.h"

namespace kestrix {

// The colours a skin defines; an unset colour falls back to the desktop's own.
struct TSkinColors
{
    QString Name;
    std::optional<TColor> Border;
    std::optional<TColor> Edit;  // text-entry fields; the "window colour" of list views
    std::optional<TColor> Selection;
    std::optional<TColor> MenuHighlight;  // stands in when Selection is unset
    std::optional<TColor> GlobalBackground;
    std::optional<TColor> SelectionText;
    std::optional<TColor> Text;
};

// Answers the colours the window asks for, from the active skin or, where the skin has none
// (or skinning is off), from the system palette. One per window; the built-in light-blue
// skin is active after construction.
class TSkinManager final : public QObject
{
    Q_OBJECT

public:
    static inline const QString kBuiltInSkinName = QStringLiteral("Office2007 Blue (internal)");

    explicit TSkinManager(QObject* parent = nullptr);

    [[nodiscard]] static TSkinColors BuiltInSkin();

    [[nodiscard]] const TSkinColors& Skin() const { return Colors; }
    [[nodiscard]] bool Active() const { return IsActive; }
    // Both announce the change: BeforeChange, the new colours, then AfterChange.
    void SetSkin(const TSkinColors& skin);
    void SetActive(bool active);

    [[nodiscard]] TColor BorderColor() const;            // else system highlight
    [[nodiscard]] TColor WindowColor() const;            // else system window
    [[nodiscard]] TColor SelectionColor() const;         // else menu highlight, system highlight
    [[nodiscard]] TColor GlobalBackgroundColor() const;  // else system button face
    [[nodiscard]] TColor SelectionTextColor() const;     // else system highlight text

    // A palette for the whole application painted in the skin's colours.
    [[nodiscard]] QPalette Palette() const;

signals:
    void BeforeChange();
    void AfterChange();

private:
    [[nodiscard]] std::optional<TColor> Pick(const std::optional<TColor>& color) const;

    TSkinColors Colors;
    bool IsActive = true;
};

}  // namespace kestrix
