#pragma once

#include "app/unitRecordView.h"

namespace kestrix {

class TPassword;

inline constexpr int kPasswordColumn = 0;
inline constexpr int kBitsColumn = 1;
inline constexpr int kQualityColumn = 2;

// The generate page's rows: password, bits (right-aligned) and the quality bar.
class TPasswordModel final : public TRecordModel
{
    Q_OBJECT

public:
    explicit TPasswordModel(QObject* parent = nullptr);

    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation,
                                      int role) const override;

protected:
    [[nodiscard]] QVariant CellData(const TViewRow& row, int column, int role) const override;
};

// vtPasswords: a 22-pixel header over columns of 430, 40 and 100 pixels; one selected row at
// a time, hidden while the view has no focus. Rows are fed by the window's list subscriber.
class TPasswordView final : public TRecordView
{
    Q_OBJECT

public:
    explicit TPasswordView(QWidget* parent = nullptr);

    [[nodiscard]] TPassword* FirstSelectedPassword() const;

    void SetBarColors(TColor fillColor, TColor outlineColor);
    [[nodiscard]] TColor BarFillColor() const { return FBarFillColor; }
    [[nodiscard]] TColor BarOutlineColor() const { return FBarOutlineColor; }

private:
    TColor FBarFillColor = RgbColor(101, 147, 207);
    TColor FBarOutlineColor = RgbColor(61, 107, 167);
};

// Draws the quality bar over column 2: the row colour, then a bar Quality pixels wide and one
// pixel less high than the row, filled and outlined.
class TPasswordDelegate final : public TRecordDelegate
{
    Q_OBJECT

public:
    explicit TPasswordDelegate(TPasswordView* view);

protected:
    void AfterCellPaint(QPainter& painter, const QRect& cell, const QModelIndex& index,
                        const QColor& rowColor) const override;

private:
    TPasswordView* Passwords;
};

}  // namespace kestrix
