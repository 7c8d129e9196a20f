/*
 * Registers the Tahoma clone files with the font database once per process and builds the window's
 * fonts as ordered family lists, so that the font matcher takes the next family when one is
 * missing. TahomaFont and BoldLabelFont register the clone first; ComicFont does not.
 */
#include "app/unitFonts.h"

#include <array>

#include <QFile>
#include <QFontDatabase>
#include <QStringList>

namespace kestrix {

namespace {

// Where Debian's fonts-wine keeps the clone, outside the font configuration's search path.
constexpr std::array kTahomaFiles = {"/usr/share/wine/fonts/tahoma.ttf",
                                     "/usr/share/wine/fonts/tahomabd.ttf"};

[[nodiscard]] QFont MakeFont(const QStringList& families, int pixelHeight, bool bold)
{
    QFont font;
    font.setFamilies(families);
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    // Where none of the listed families is installed, the hint steers the matcher to a sans-serif
    // face.
    font.setStyleHint(QFont::SansSerif);
    return font;
}

}  // namespace

bool LoadWindowFonts()
{
    // The lambda runs on the first call only, so a file that appears later is not picked up; the
    // answer is true when either of the two files was added.
    static const bool loaded = [] {
        bool any = false;
        for (const char* path : kTahomaFiles) {
            // addApplicationFont answers -1 when it cannot read a file; a missing or refused file
            // is skipped and the other is still tried.
            if (QFile::exists(QString::fromLatin1(path)) &&
                QFontDatabase::addApplicationFont(QString::fromLatin1(path)) >= 0) {
                any = true;
            }
        }
        return any;
    }();
    return loaded;
}

QFont TahomaFont(int pixelHeight, bool bold)
{
    LoadWindowFonts();
    return MakeFont({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans")}, pixelHeight, bold);
}

QFont BoldLabelFont(int pixelHeight)
{
    LoadWindowFonts();
    return MakeFont({QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("Tahoma"),
                     QStringLiteral("DejaVu Sans")},
                    pixelHeight, true);
}

QFont ComicFont(int pixelHeight, bool bold)
{
    return MakeFont({QStringLiteral("Comic Sans MS"), QStringLiteral("Comic Neue"),
                     QStringLiteral("DejaVu Sans")},
                    pixelHeight, bold);
}

}  // namespace kestrix
