#pragma once

#include <QFont>
#include <QString>

namespace kestrix {

// Registers the free metric-compatible Tahoma clone with the application (once; later calls
// answer at once). True when the clone is available, otherwise the window falls back to
// DejaVu Sans. Needs a QGuiApplication.
bool LoadWindowFonts();

// The window's font: Tahoma with the given character height in pixels.
[[nodiscard]] QFont TahomaFont(int pixelHeight, bool bold = false);
// The window's bold labels: a face whose bold really is heavier and as wide as Tahoma Bold
// (the clone's bold only spaces the regular shapes wider), else Tahoma bold.
[[nodiscard]] QFont BoldLabelFont(int pixelHeight);
// The About box's caption font: Comic Sans MS, or a free look-alike where it is missing.
[[nodiscard]] QFont ComicFont(int pixelHeight, bool bold = false);

}  // namespace kestrix
