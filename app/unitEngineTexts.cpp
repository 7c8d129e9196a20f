#include "app/unitEngineTexts.h"

#include <algorithm>
#include <vector>

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>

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

// Who a strength protects against, as the verdict line names them.
constexpr const char* kVerdicts[] = {
    QT_TRANSLATE_NOOP("kestrix::Verdicts", "nobody"),
    QT_TRANSLATE_NOOP("kestrix::Verdicts", "younger brother or sister"),
    QT_TRANSLATE_NOOP("kestrix::Verdicts", "most people"),
    QT_TRANSLATE_NOOP("kestrix::Verdicts", "impatient script kiddies"),
    QT_TRANSLATE_NOOP("kestrix::Verdicts", "patient script kiddies"),
    QT_TRANSLATE_NOOP("kestrix::Verdicts", "undedicated hackers"),
    QT_TRANSLATE_NOOP("kestrix::Verdicts", "dedicated hackers"),
    QT_TRANSLATE_NOOP("kestrix::Verdicts", "most corporations"),
    QT_TRANSLATE_NOOP("kestrix::Verdicts", "most governments"),
    QT_TRANSLATE_NOOP("kestrix::Verdicts", "today's world"),
    QT_TRANSLATE_NOOP("kestrix::Verdicts", "tomorrow's world"),
    QT_TRANSLATE_NOOP("kestrix::Verdicts", "mortal civilizations"),
};

constexpr const char kVerdictLine[] =
    QT_TRANSLATE_NOOP("kestrix::Findings", "Should protect you against %1.");

// Every shape of line the engine and the check page produce; %1 and %2 stand for the parts
// taken from the password or the rating, which are never translated.
constexpr const char* kFindings[] = {
    // Whole, before the general verdict line: a language may need the reason after the verb.
    QT_TRANSLATE_NOOP("kestrix::Findings",
                      "Should protect you against nobody: this password is known to attackers."),
    kVerdictLine,
    QT_TRANSLATE_NOOP("kestrix::Findings", "Password strength: %1 bits."),
    QT_TRANSLATE_NOOP("kestrix::Findings",
                      "Increase the length of your password to 8 or more characters."),
    QT_TRANSLATE_NOOP("kestrix::Findings",
                      "Use upper case characters to increase the password strength."),
    QT_TRANSLATE_NOOP("kestrix::Findings",
                      "Use lower case characters to increase the password strength."),
    QT_TRANSLATE_NOOP("kestrix::Findings",
                      "Use special characters to increase the password strength."),
    QT_TRANSLATE_NOOP("kestrix::Findings", "Use numbers to increase the password strength."),
    QT_TRANSLATE_NOOP("kestrix::Findings", "Password contains the extended ASCII characters"),
    QT_TRANSLATE_NOOP("kestrix::Findings", "Password contains the dictionary word \"%1\""),
    QT_TRANSLATE_NOOP("kestrix::Findings",
                      "Password contains %1 adjacent characters in sequence (\"%2\")"),
    QT_TRANSLATE_NOOP("kestrix::Findings",
                      "Password contains %1 alphabetic characters in sequence (\"%2\")"),
    QT_TRANSLATE_NOOP("kestrix::Findings", "Password contains %1 repeating characters (%2)"),
    QT_TRANSLATE_NOOP("kestrix::Findings",
                      "This is a common leaked password in disguise (\"%1\")."),
    QT_TRANSLATE_NOOP("kestrix::Findings", "This is one of the most common leaked passwords."),
    QT_TRANSLATE_NOOP("kestrix::Findings", "This password has appeared %1 time in data breaches."),
    QT_TRANSLATE_NOOP("kestrix::Findings", "This password has appeared %1 times in data breaches."),
    QT_TRANSLATE_NOOP("kestrix::Findings", "This password appears in the breach list."),
};

struct TFindingShape
{
    const char* Source;
    QRegularExpression Pattern;
};

// The English wording as a pattern that takes the parts back out of a line.
std::vector<TFindingShape> MakeShapes()
{
    std::vector<TFindingShape> shapes;
    const QRegularExpression placeholder(QStringLiteral("%[12]"));
    for (const char* source : kFindings) {
        const QString english = QString::fromLatin1(source);
        QString pattern = QStringLiteral("^");
        qsizetype from = 0;
        for (const QRegularExpressionMatch& match : placeholder.globalMatch(english)) {
            pattern += QRegularExpression::escape(english.mid(from, match.capturedStart() - from));
            pattern += QStringLiteral("(.*)");
            from = match.capturedEnd();
        }
        pattern += QRegularExpression::escape(english.mid(from)) + QStringLiteral("$");
        shapes.push_back(
            {source, QRegularExpression(pattern, QRegularExpression::DotMatchesEverythingOption)});
    }
    return shapes;
}

QString TranslateVerdict(const QString& verdict)
{
    const auto known =
        std::find_if(std::begin(kVerdicts), std::end(kVerdicts),
                     [&verdict](const char* v) { return verdict == QLatin1String(v); });
    if (known == std::end(kVerdicts)) {
        return verdict;
    }
    return QCoreApplication::translate("kestrix::Verdicts", *known);
}

}  // namespace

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
    static const std::vector<TFindingShape> shapes = MakeShapes();
    for (const TFindingShape& shape : shapes) {
        const QRegularExpressionMatch match = shape.Pattern.match(text);
        if (!match.hasMatch()) {
            continue;
        }
        QString translated = QCoreApplication::translate("kestrix::Findings", shape.Source);
        // One pass for all parts: a part that holds "%2" itself stays as typed.
        QStringList parts = match.capturedTexts().mid(1);
        if (shape.Source == kVerdictLine) {
            parts[0] = TranslateVerdict(parts[0]);
        }
        switch (parts.size()) {
            case 0:
                return translated;
            case 1:
                return translated.arg(parts[0]);
            default:
                return translated.arg(parts[0], parts[1]);
        }
    }
    return text;
}

}  // namespace kestrix
