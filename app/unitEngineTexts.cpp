/*
 * Turns the English texts the engine produces into the user's language through the toolkit's
 * translation catalogue. Character-set captions are matched against a fixed list, and finding
 * lines are handed to the engine's own line translator with a callback into the catalogue.
 */
#include "app/unitEngineTexts.h"

#include <QCoreApplication>

#include "engine/unitRatingTexts.h"

namespace kestrix {

namespace {

// The engine is free of the toolkit, so its texts are listed here for the catalogue.
constexpr const char* kCharSetCaptions[] = {
    QT_TRANSLATE_NOOP("kestrix::CharSets", "Lowercase"),
    QT_TRANSLATE_NOOP("kestrix::CharSets", "Uppercase"),
    QT_TRANSLATE_NOOP("kestrix::CharSets", "Numbers"),
    QT_TRANSLATE_NOOP("kestrix::CharSets", "Special"),
    QT_TRANSLATE_NOOP("kestrix::CharSets", "Lowercase + Numbers"),
    QT_TRANSLATE_NOOP("kestrix::CharSets", "Uppercase + Numbers"),
    QT_TRANSLATE_NOOP("kestrix::CharSets", "Alphabetic"),
    QT_TRANSLATE_NOOP("kestrix::CharSets", "Alphanumeric"),
    QT_TRANSLATE_NOOP("kestrix::CharSets", "Alphanumeric + Special"),
};

}  // namespace

// Only an exact match counts. For example, "Numbers" is translated under the context
// "kestrix::CharSets", while "Digits" comes back unchanged.
QString TranslateCharSetCaption(std::string_view caption)
{
    const QString text = QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size()));
    for (const char* known : kCharSetCaptions) {
        if (text == QLatin1String(known)) {
            return QCoreApplication::translate("kestrix::CharSets", known);
        }
    }
    return text;
}

QString TranslateFinding(const QString& text)
{
    // The engine works on std::string, so the text is converted on the way in and back out. The
    // callback translates each piece under the context the engine names.
    return QString::fromStdString(
        TranslateRatingLine(text.toStdString(), [](const char* context, const char* english) {
            return QCoreApplication::translate(context, english).toStdString();
        }));
}

}  // namespace kestrix
