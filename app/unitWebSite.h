#pragma once

#include <functional>

#include <QString>
#include <QUrl>

namespace kestrix {

// The product web site; every page the program opens lies on this one host.
inline constexpr char kWebSiteHost[] = "www.kestrix.org";

// page: "" for the home page, or a path such as "/help".
[[nodiscard]] QUrl WebPageUrl(const QString& page);

// Asks the desktop to open the location in the default browser; its answer is ignored.
void OpenWebPage(const QUrl& location);

// Replaces how OpenWebPage reaches the desktop (tests record the locations instead); an empty
// opener restores the desktop's.
void SetWebPageOpener(std::function<void(const QUrl&)> opener);

}  // namespace kestrix
