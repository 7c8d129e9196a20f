#pragma once

#include <QProxyStyle>

namespace kestrix {

// A push button with this property (an int) shows its icon that many pixels in from its left
// edge and its caption after it, instead of both centred.
inline constexpr char kLeftAlignedIconMargin[] = "LeftAlignedIconMargin";

// The program's look over the platform's style: menus draw their pictures at 24 pixels in rows
// that hold them, and their default item in the labels' bold face; the keyboard focus shows as
// a dotted rectangle in the text colour (push buttons, page tabs, check boxes, pictures); spin
// fields draw their frame on their whole height, lists and multi-line fields their frame in
// whole points at any scale; a list header keeps its captions clear of the
// lines between its sections and goes on past its last column as an empty section; the menu bar
// underlines its access keys only while Alt is held or the bar has the keyboard; and the
// extension buttons of bars are given their picture when it is first drawn.
class TWindowStyle final : public QProxyStyle
{
    Q_OBJECT

public:
    // Takes ownership of base; none: the application's style at the time.
    explicit TWindowStyle(QStyle* base = nullptr);

    [[nodiscard]] int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                                  const QWidget* widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget = nullptr) const override;
    [[nodiscard]] QSize sizeFromContents(ContentsType type, const QStyleOption* option,
                                         const QSize& contentsSize,
                                         const QWidget* widget = nullptr) const override;
    [[nodiscard]] int styleHint(StyleHint hint, const QStyleOption* option = nullptr,
                                const QWidget* widget = nullptr,
                                QStyleHintReturn* returnData = nullptr) const override;
    [[nodiscard]] QIcon standardIcon(StandardPixmap picture, const QStyleOption* option = nullptr,
                                     const QWidget* widget = nullptr) const override;

protected:
    // Watches the application's keys for Alt.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    [[nodiscard]] bool BaseIsFusion() const;
    void DrawLeftAlignedButtonLabel(const QStyleOption& option, QPainter& painter,
                                    const QWidget& button, int margin) const;
    // The sunken frame of lists and multi-line fields.
    static void DrawFrame(const QStyleOption& option, QPainter& painter);
    void SetAltHeld(bool held);

    bool AltHeld = false;
};

// Makes TWindowStyle the application's style; later calls change nothing. Needs a
// QApplication.
void InstallWindowStyle();

}  // namespace kestrix
