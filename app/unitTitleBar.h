#pragma once

#include <QWidget>

class QToolButton;

namespace kestrix {

// Whether the toolkit would draw the windows' title bars itself: on Wayland when the
// compositor offers no decorations of its own. The toolkit's title bar offers a maximise
// button whatever the window allows.
[[nodiscard]] bool ToolkitDrawsTitleBars();

// A title bar of the program's own, for a fixed-size window whose title bar the toolkit would
// draw: the window's icon and title, minimise where the window may be minimised, and close;
// never maximise. Pressed and dragged, it moves the window.
class TTitleBar final : public QWidget
{
    Q_OBJECT

public:
    // Takes the window's title bar over: the window loses the toolkit's and, when first
    // shown, grows by this bar's height, its content moved down below the bar. Call before
    // the window is first shown.
    static TTitleBar* Install(QWidget& window);

    [[nodiscard]] QToolButton* MinimiseButton() const { return btnMinimise; }
    [[nodiscard]] QToolButton* CloseButton() const { return btnClose; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    explicit TTitleBar(QWidget& window);
    void TakeRoom();

    QWidget& Window;
    QToolButton* btnMinimise = nullptr;
    QToolButton* btnClose = nullptr;
    bool RoomTaken = false;
};

}  // namespace kestrix
