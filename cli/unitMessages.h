#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace kestrix {

// The catalogue's name: <prefix>/share/locale/<language>/LC_MESSAGES/kestrix-cli.mo.
inline constexpr const char* kTextDomain = "kestrix-cli";

// Lets the messages follow the user's language, from the catalogues installed beside the
// program (<its folder>/../share/locale), in UTF-8. Only the messages follow it: numbers,
// sorting and the classes of characters stay the C locale's. Call before any text is
// translated.
void UseMessageCatalogue();

// Marks a text for the catalogue where it is defined, to be translated where it is used.
[[nodiscard]] constexpr const char* Translatable(const char* english)
{
    return english;
}

// english in the user's language; english itself where the catalogue has no translation.
[[nodiscard]] const char* Translate(const char* english);

// The form for count in the user's language: in English, singular for 1, plural otherwise.
[[nodiscard]] const char* TranslatePlural(const char* singular, const char* plural,
                                          unsigned long count);

// english translated, with %1 ... %9 replaced by parts.
[[nodiscard]] std::string TranslateWith(const char* english,
                                        std::initializer_list<std::string_view> parts);

// The words a rating is shown in for a person, in the user's language, looked up once.
struct TRatingWords
{
    const char* Warning;     // "Warning: "
    const char* Suggestion;  // "Suggestion: "
    bool Translates;         // false for English: the engine's own lines need no lookup
};
[[nodiscard]] TRatingWords RatingWords();

// A line of a rating, worded in English by the engine, in the user's language; one of no
// known shape stays as it is.
[[nodiscard]] std::string TranslateRatingLine(std::string_view line);

// A message that is worded twice: in English for machine-readable output, which must not
// change with the user's language, and in that language for a person.
class TMessage final
{
public:
    // english is marked for the catalogue; %1 ... %9 stand for parts, each a message itself.
    explicit TMessage(const char* english, std::vector<TMessage> parts = {});
    // A part taken as it is: a number, a name, what the user typed.
    [[nodiscard]] static TMessage Verbatim(std::string text);

    [[nodiscard]] std::string English() const;
    [[nodiscard]] std::string Translated() const;

private:
    TMessage() = default;

    std::string Text;
    bool Translates = true;
    std::vector<TMessage> Parts;
};

}  // namespace kestrix
