#pragma once

#include <functional>

#include <QIcon>

namespace kestrix {

// An icon that calls make the first time it is drawn, measured or asked about, and from then on
// answers as the icon make returned, at every size, mode, state and pixel ratio. Copies share
// the one made icon.
[[nodiscard]] QIcon DeferredIcon(std::function<QIcon()> make);

}  // namespace kestrix
