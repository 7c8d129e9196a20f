/*
 * Builds the product site's URLs and opens them through the desktop, or through an opener that has
 * replaced it.
 */
#include "app/unitWebSite.h"

#include <utility>

#include <QDesktopServices>

namespace kestrix {

namespace {

std::function<void(const QUrl&)>& Opener()
{
    // Function-local static: created on the first call and empty until an opener is set.
    static std::function<void(const QUrl&)> opener;
    return opener;
}

}  // namespace

QUrl WebPageUrl(const QString& page)
{
    return QUrl(QStringLiteral("https://") + QLatin1String(kWebSiteHost) + page);
}

void OpenWebPage(const QUrl& location)
{
    if (Opener()) {
        Opener()(location);
    } else {
        QDesktopServices::openUrl(location);
    }
}

void SetWebPageOpener(std::function<void(const QUrl&)> opener)
{
    Opener() = std::move(opener);
}

}  // namespace kestrix
