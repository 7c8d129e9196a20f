#include "cli/unitMessages.h"

#include <libintl.h>
#include <unistd.h>

#include <clocale>
#include <filesystem>
#include <system_error>
#include <utility>

#include "engine/unitRatingTexts.h"
#include "support/unitTextShapes.h"

namespace kestrix {

void UseMessageCatalogue()
{
    // LC_MESSAGES alone: the rating reads bytes through the C library's character classes,
    // which a single-byte locale would change.
    std::setlocale(LC_MESSAGES, "");
    // The catalogues are found from the program itself, so that the build folder, an install
    // under any prefix and an unpacked tarball all speak the language; without that path the
    // system's folder stays the one searched.
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        const std::filesystem::path folder = program.parent_path().parent_path() / "share/locale";
        bindtextdomain(kTextDomain, folder.c_str());
    }
    // The program's output is UTF-8 throughout, the C library's own messages (the reasons
    // a file could not be read) included: left to the C locale's code set, their letters
    // beyond ASCII would come out as "?".
    bind_textdomain_codeset(kTextDomain, "UTF-8");
    bind_textdomain_codeset("libc", "UTF-8");
}

const char* Translate(const char* english)
{
    return dgettext(kTextDomain, english);
}

const char* TranslatePlural(const char* singular, const char* plural, unsigned long count)
{
    return dngettext(kTextDomain, singular, plural, count);
}

std::string TranslateWith(const char* english, std::initializer_list<std::string_view> parts)
{
    const std::vector<std::string> texts(parts.begin(), parts.end());
    return FillPlaceholders(Translate(english), texts);
}

TRatingWords RatingWords()
{
    static constexpr const char* kWarning = Translatable("Warning: ");
    const char* warning = Translate(kWarning);
    // The catalogue hands back the English text itself where it has no translation.
    return {warning, Translate("Suggestion: "), warning != kWarning};
}

std::string TranslateRatingLine(std::string_view line)
{
    return TranslateRatingLine(
        line, [](const char*, const char* english) { return std::string(Translate(english)); });
}

TMessage::TMessage(const char* english, std::vector<TMessage> parts)
    : Text(english), Parts(std::move(parts))
{
}

TMessage TMessage::Verbatim(std::string text)
{
    TMessage message;
    message.Text = std::move(text);
    message.Translates = false;
    return message;
}

std::string TMessage::English() const
{
    std::vector<std::string> parts;
    for (const TMessage& part : Parts) {
        parts.push_back(part.English());
    }
    return FillPlaceholders(Text, parts);
}

std::string TMessage::Translated() const
{
    std::vector<std::string> parts;
    for (const TMessage& part : Parts) {
        parts.push_back(part.Translated());
    }
    return FillPlaceholders(Translates ? Translate(Text.c_str()) : Text, parts);
}

}  // namespace kestrix
