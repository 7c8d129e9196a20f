#include "app/unitImageLists.h"

#include <QByteArray>
#include <QColorSpace>
#include <QImage>
#include <QPainter>
#include <QPoint>

#include "app/unitDeferredIcon.h"
#include "app/unitPictureData.h"

namespace kestrix {

namespace {

// The file differs from the name only where two pictures share a name.
struct TPictureFile
{
    const char* Name;
    const char* File;
};

[[nodiscard]] TImageList LoadList(int size, std::initializer_list<TPictureFile> pictures)
{
    TImageList list(size, size);
    for (const TPictureFile& picture : pictures) {
        list.Add(QString::fromLatin1(picture.Name),
                 EmbeddedPicture(QString::fromLatin1(picture.File)));
    }
    return list;
}

}  // namespace

QIcon EmbeddedPicture(const QString& file)
{
    // Made when first drawn or measured: most pictures belong to menus not yet opened, and
    // making them all took a third of the window's making before its first paint.
    return DeferredIcon([file] {
        QIcon picture;
        // Both added by hand: the toolkit looks for the larger file only on a dense primary
        // screen, and a window may be on another screen, or be drawn into a picture of another
        // density.
        for (const QString& name : {file, file + QStringLiteral("@2x")}) {
            const TPictureData* data = FindPictureData(name.toStdString());
            if (data == nullptr) {
                continue;
            }
            QImage image(data->Pixels, data->Width, data->Height, data->BytesPerLine,
                         static_cast<QImage::Format>(data->Format));
            if (data->Colors != nullptr) {
                image.setColorTable(QList<QRgb>(data->Colors, data->Colors + data->ColorCount));
            }
            if (data->ColorSpace != nullptr) {
                image.setColorSpace(QColorSpace::fromIccProfile(QByteArray::fromRawData(
                    reinterpret_cast<const char*>(data->ColorSpace), data->ColorSpaceSize)));
            }
            // In device pixels, as the icon keeps its sizes: at twice the ratio, the larger
            // drawing would count as the smaller size and be chosen for neither.
            picture.addPixmap(QPixmap::fromImage(image));
        }
        return picture;
    });
}

QIcon ProgramIcon()
{
    return EmbeddedPicture(QStringLiteral("passgen_48"));
}

void TImageList::Add(const QString& name, const QIcon& picture)
{
    Pictures.push_back({name, picture});
}

QPixmap TImageList::Picture(int index) const
{
    if (index < 0 || index >= Count()) {
        return {};
    }
    return Pictures[static_cast<std::size_t>(index)].Picture.pixmap(
        QSize(PictureWidth, PictureHeight), 1.0);
}

QString TImageList::Name(int index) const
{
    if (index < 0 || index >= Count()) {
        return {};
    }
    return Pictures[static_cast<std::size_t>(index)].Name;
}

int TImageList::IndexOf(const QString& name) const
{
    for (int index = 0; index < Count(); ++index) {
        if (Pictures[static_cast<std::size_t>(index)].Name == name) {
            return index;
        }
    }
    return -1;
}

QIcon TImageList::Icon(int index) const
{
    if (index < 0 || index >= Count()) {
        return {};
    }
    return Pictures[static_cast<std::size_t>(index)].Picture;
}

void TImageList::Draw(QPainter& painter, const QPoint& topLeft, int index, bool enabled) const
{
    const QIcon picture = Icon(index);
    if (picture.isNull()) {
        return;
    }
    const QSize size(PictureWidth, PictureHeight);
    picture.paint(&painter, QRect(topLeft, size), Qt::AlignCenter,
                  enabled ? QIcon::Normal : QIcon::Disabled);
}

const TImageList& ilMain()
{
    static const TImageList list = LoadList(24, {{"door_24", "door_24"},
                                                 {"back_24", "back_24"},
                                                 {"cut_24", "cut_24"},
                                                 {"copy_24", "copy_24"},
                                                 {"paste_24", "paste_24"},
                                                 {"del_24", "del_24"},
                                                 {"doc_ok_24", "doc_ok_24"},
                                                 {"book_24", "book_24"},
                                                 {"contact_24", "contact_24"},
                                                 {"web_download_24", "web_download_24"},
                                                 {"help_24", "help_24"},
                                                 {"diskette_24", "diskette_24"},
                                                 {"check_24", "check_24"}});
    return list;
}

const TImageList& ilSmall()
{
    static const TImageList list = LoadList(16, {{"info_16", "info_16"},
                                                 {"warning_16", "warning_16"},
                                                 {"error_16", "error_16"},
                                                 {"support_16", "support_16"},
                                                 {"del_16", "del_16"},
                                                 {"check_16", "check_16"},
                                                 {"config_16", "config_16"},
                                                 {"play_16", "play_16"},
                                                 {"stop_16", "stop_16"},
                                                 {"lock_16", "lock_16"},
                                                 {"chat_16", "chat_16"},
                                                 {"web_16", "web_16"},
                                                 {"add_16", "add_16"},
                                                 {"add_16", "add_16_include"},
                                                 {"remove_16", "remove_16"}});
    return list;
}

const TImageList& ilBig()
{
    static const TImageList list = LoadList(48, {{"passgen_48", "passgen_48"}});
    return list;
}

}  // namespace kestrix
