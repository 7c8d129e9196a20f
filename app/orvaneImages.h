#pragma once

#include <cstdint>

#include <QString>
#include <QWidget>

#include "app/unitColorRoutines.h"

namespace kestrix {

class TImageList;

// A light picture control: shows one picture of an image list over whatever its parent
// paints (it is not opaque). 16 x 16 until Images says otherwise. Given a focus policy it
// can be reached by keyboard: it then shows the focus, and Space or Enter reports Activated.
class TorvaneImage : public QWidget
{
    Q_OBJECT

public:
    explicit TorvaneImage(QWidget* parent = nullptr);

    [[nodiscard]] TColor BackgroundColor() const { return FBackgroundColor; }
    void SetBackgroundColor(TColor color);  // kColorNone: the parent shows through
    [[nodiscard]] bool AnimationEnabled() const { return FAnimationEnabled; }
    // On: shows picture AnimaitonFirstFrame; off: shows no picture.
    void SetAnimationEnabled(bool enabled);
    [[nodiscard]] const TImageList* Images() const { return FImages; }
    // Sizes the control to the list's pictures; the list is borrowed and must outlive it.
    void SetImages(const TImageList* images);
    [[nodiscard]] int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int index);

    // Stored only.
    std::int32_t AnimationTime = 0;
    std::int32_t AnimaitonFirstFrame = 0;
    std::int32_t AnimationLastFrame = 0;
    QString FrameDelays;

signals:
    void MouseDown(Qt::MouseButton button, const QPoint& position);
    void MouseUp(Qt::MouseButton button, const QPoint& position);
    void Clicked();
    void DoubleClicked();
    void Activated();  // by keyboard, as a mouse press would

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    TColor FBackgroundColor = kColorNone;
    bool FAnimationEnabled = false;
    const TImageList* FImages = nullptr;
    int FImageIndex = 0;
};

}  // namespace kestrix
