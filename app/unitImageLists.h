#pragma once

#include <vector>

#include <QIcon>
#include <QPixmap>
#include <QString>

class QPainter;
class QPoint;

namespace kestrix {

// One of the embedded pictures, by file name without ".png": the picture at its own size and
// the one drawn at twice that size for dense screens, so that neither is ever scaled up. Read
// when first drawn or measured.
[[nodiscard]] QIcon EmbeddedPicture(const QString& file);
// The program's own picture, for its windows and dialogs.
[[nodiscard]] QIcon ProgramIcon();

// A list of equally sized pictures, found by position or by name (a name may repeat).
class TImageList final
{
public:
    TImageList(int width, int height) : PictureWidth(width), PictureHeight(height) {}

    void Add(const QString& name, const QIcon& picture);

    [[nodiscard]] int Width() const { return PictureWidth; }
    [[nodiscard]] int Height() const { return PictureHeight; }
    [[nodiscard]] int Count() const { return static_cast<int>(Pictures.size()); }
    // A null pixmap out of range; the picture at the list's size on a screen of pixel ratio 1.
    [[nodiscard]] QPixmap Picture(int index) const;
    [[nodiscard]] QString Name(int index) const;
    // The first picture of that name; -1 when there is none.
    [[nodiscard]] int IndexOf(const QString& name) const;
    [[nodiscard]] QIcon Icon(int index) const;
    [[nodiscard]] QIcon Icon(const QString& name) const { return Icon(IndexOf(name)); }
    // Nothing out of range; a disabled picture is drawn greyed. At the painter's pixel ratio,
    // so that a dense screen gets the larger drawing.
    void Draw(QPainter& painter, const QPoint& topLeft, int index, bool enabled = true) const;

private:
    struct TEntry
    {
        QString Name;
        QIcon Picture;
    };
    int PictureWidth;
    int PictureHeight;
    std::vector<TEntry> Pictures;
};

// The window's lists, loaded from the embedded pictures on first use (needs a
// QGuiApplication). ilSmall keeps its pictures at the positions the views rely on.
[[nodiscard]] const TImageList& ilMain();   // 24 x 24: menus
[[nodiscard]] const TImageList& ilSmall();  // 16 x 16: buttons and row icons
[[nodiscard]] const TImageList& ilBig();    // 48 x 48: the program's picture

// Positions in ilSmall.
inline constexpr int kSmallInfo = 0;
inline constexpr int kSmallWarning = 1;
inline constexpr int kSmallError = 2;
inline constexpr int kSmallSupport = 3;
inline constexpr int kSmallDelete = 4;
inline constexpr int kSmallCheck = 5;
inline constexpr int kSmallConfig = 6;
inline constexpr int kSmallPlay = 7;
inline constexpr int kSmallStop = 8;
inline constexpr int kSmallLock = 9;
inline constexpr int kSmallChat = 10;
inline constexpr int kSmallWeb = 11;
inline constexpr int kSmallAdd = 12;
inline constexpr int kSmallInclude = 13;  // the second picture named "add_16"
inline constexpr int kSmallRemove = 14;

}  // namespace kestrix
