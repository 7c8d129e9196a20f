#include "app/unitDeferredIcon.h"

#include <memory>
#include <optional>
#include <utility>

#include <QGuiApplication>
#include <QIconEngine>
#include <QPaintDevice>
#include <QPainter>
#include <QPixmap>

namespace kestrix {

namespace {

// What every copy of one deferred icon shares: the maker until it has run, the icon after.
struct TMadeIcon
{
    std::function<QIcon()> Make;
    std::optional<QIcon> Icon;
};

class TDeferredIconEngine final : public QIconEngine
{
public:
    explicit TDeferredIconEngine(std::shared_ptr<TMadeIcon> made) : Made(std::move(made)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        // As the toolkit's own engine of pictures paints: the picture for the device's pixels.
        const qreal ratio = painter->device() != nullptr ? painter->device()->devicePixelRatio()
                                                         : qApp->devicePixelRatio();
        painter->drawPixmap(rect, scaledPixmap(rect.size() * ratio, mode, state, ratio));
    }

    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        // The size of the picture the made icon gives for that many device pixels.
        return Icon().pixmap(size, 1.0, mode, state).size();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return Icon().pixmap(size, 1.0, mode, state);
    }

    // size is in device pixels; the made icon is asked in the points it came from.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override
    {
        return Icon().pixmap(size / scale, scale, mode, state);
    }

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return Icon().availableSizes(mode, state);
    }

    QString iconName() override { return Icon().name(); }

    bool isNull() override { return Icon().isNull(); }

    [[nodiscard]] QIconEngine* clone() const override { return new TDeferredIconEngine(Made); }

    void virtual_hook(int id, void* data) override
    {
        // The toolkit may ask through the hooks rather than the functions.
        if (id == QIconEngine::ScaledPixmapHook) {
            auto& argument = *static_cast<QIconEngine::ScaledPixmapArgument*>(data);
            argument.pixmap =
                scaledPixmap(argument.size, argument.mode, argument.state, argument.scale);
            return;
        }
        if (id == QIconEngine::IsNullHook) {
            *static_cast<bool*>(data) = isNull();
            return;
        }
        QIconEngine::virtual_hook(id, data);
    }

private:
    [[nodiscard]] const QIcon& Icon()
    {
        if (!Made->Icon) {
            Made->Icon = Made->Make();
            Made->Make = nullptr;
        }
        return *Made->Icon;
    }

    std::shared_ptr<TMadeIcon> Made;
};

}  // namespace

QIcon DeferredIcon(std::function<QIcon()> make)
{
    return QIcon(
        new TDeferredIconEngine(std::make_shared<TMadeIcon>(TMadeIcon{std::move(make), {}})));
}

}  // namespace kestrix
