/*
 * Runs the command-line program under environments built from scratch and checks its words: a
 * German locale translates errors, help, ratings and the C library's own reasons, while JSON
 * fields, the figures and quoted pieces of the password stay as they are. English, POSIX and C
 * locales must give exactly what LC_ALL=C gives. TEnvironment supplies the environment array each
 * RunCliIn call receives, and LocaleExists stops a test whose locale is not installed.
 * ReadCatalogue and PlaceholdersOf parse the .pot made by xgettext from the code and the German
 * .po, so the two can be compared entry by entry.
 */
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/cli/cliRunFixture.h"
#include "tests/engine/breachCorpusFixture.h"
#include "tests/model/tempFolder.h"

namespace kestrix {
namespace {

// A run's environment: the entries given and nothing else, so that the developer's own
// language settings cannot leak in.
class TEnvironment final
{
public:
    // Pointers point into the buffers of Entries, so they are taken only after the vector has been
    // moved into the member; Entries is never resized afterwards, which keeps every pointer valid
    // for the object's lifetime.
    explicit TEnvironment(std::vector<std::string> entries) : Entries(std::move(entries))
    {
        for (std::string& entry : Entries) {
            Pointers.push_back(entry.data());
        }
        // The trailing null pointer ends the array, as an environment list must.
        Pointers.push_back(nullptr);
    }
    // The array stays valid only as long as this TEnvironment lives.
    [[nodiscard]] char* const* Get() const { return Pointers.data(); }

private:
    std::vector<std::string> Entries;
    std::vector<char*> Pointers;
};

// Whether the C library knows the locale: glibc speaks no language whose locale is missing.
bool LocaleExists(const char* name)
{
    // Asks only for the messages category; newlocale returns null when the locale is not
    // installed.
    const locale_t locale = newlocale(LC_MESSAGES_MASK, name, nullptr);
    if (locale == nullptr) {
        return false;
    }
    // The handle is released at once, since only whether it could be made matters.
    freelocale(locale);
    return true;
}

TEST(MessageCatalogue, GermanLocaleGetsGermanMessagesAndKeepsTheFigures)
{
    ASSERT_TRUE(LocaleExists("de_DE.UTF-8")) << "de_DE.UTF-8 is missing: scripts/setup.sh makes it";
    const TTempFolder folder;
    const TEnvironment german({"LANG=de_DE.UTF-8", "KESTRIX_BREACHES=none"});
    const std::string input = folder.File("input");
    std::ofstream(input, std::ios::binary) << "\n";
    const std::string qwerty = folder.File("qwerty");
    std::ofstream(qwerty, std::ios::binary) << "qwerty\n";
    const std::string corpus = folder.File("corpus.txt");
    // One line, the uppercase SHA-1 of "password" with its count and a CR LF ending, so the built
    // filter holds exactly one entry and the message must use the singular.
    std::ofstream(corpus, std::ios::binary) << HexText(LeakHash("password")) << ":9659365\r\n";
    const std::string filter = folder.File("corpus.filter");

    // Each case gives the arguments, the exit status, the expected start of standard output and
    // the whole of standard error.
    const struct
    {
        std::vector<std::string> arguments;
        int status;
        std::string out;
        std::string err;
    } cases[] = {
        {{"generate", "-l", "200"},
         2,
         "",
         "--length: Der Wert 200 liegt nicht zwischen 3 und 100\n"
         "Mit --help aufrufen, um mehr zu erfahren.\n"},
        {{"generate", "--chars", "a\u03B1"},
         2,
         "",
         "Der Text von --chars enthält Zeichen, die es in Windows-1252 nicht gibt: \"\u03B1\" "
         "(U+03B1).\n"},
        {{"breaches"}, 2, "", "Ein Befehl fehlt\nMit --help aufrufen, um mehr zu erfahren.\n"},
        // Scripts read the JSON: its error stays English, only the message is translated.
        {{"check", "--json", "-"},
         1,
         "{\"line\":1,\"error\":\"Please specify a password.\"}\n",
         "Zeile 1: Bitte geben Sie ein Passwort an.\n"},
    };
    for (const auto& c : cases) {
        const TCliRun run = RunCliIn(folder, c.arguments, german.Get(), input);
        EXPECT_EQ(run.Status, c.status) << c.arguments.front();
        // Only a prefix of standard output is compared; an empty expectation accepts any output.
        EXPECT_EQ(run.Out.substr(0, c.out.size()), c.out);
        EXPECT_EQ(run.Err, c.err);
    }
    // One entry in the singular; the figures and their decimal point as in every language.
    const TCliRun built =
        RunCliIn(folder, {"breaches", "build", corpus, "-o", filter}, german.Get());
    EXPECT_EQ(built.Status, 0) << built.Err;
    // With one entry the bytes per entry equal the whole file size, hence the same number followed
    // by ".00".
    const std::string size = std::to_string(std::filesystem::file_size(filter));
    EXPECT_EQ(built.Out, "Filter mit 1 Eintrag nach " + filter + " geschrieben: " + size +
                             " Byte, " + size +
                             ".00 Byte je Eintrag; etwa 1 von 65536 Passwörtern, die nicht im "
                             "Korpus stehen, wird dennoch gefunden.\n");

    // The rating for a person in German, the quoted pieces of the password as they are; the
    // JSON in English.
    const TCliRun rated = RunCliIn(folder, {"check"}, german.Get(), qwerty);
    // The text rating of "qwerty": bits, verdict, suggestions and warnings in German, the quoted
    // pieces kept unchanged inside German quotation marks.
    EXPECT_EQ(rated.Out,
              "Passwortstärke: 11 Bit.\n"
              "Sollte Sie vor dem jüngeren Bruder oder der jüngeren Schwester schützen.\n"
              "Vorschlag: Verlängern Sie Ihr Passwort auf 8 oder mehr Zeichen.\n"
              "Vorschlag: Verwenden Sie Großbuchstaben, um das Passwort stärker zu machen.\n"
              "Vorschlag: Verwenden Sie Ziffern, um das Passwort stärker zu machen.\n"
              "Vorschlag: Verwenden Sie Sonderzeichen, um das Passwort stärker zu machen.\n"
              "Warnung: Das Passwort enthält das Wörterbuchwort „we“\n"
              "Warnung: Das Passwort enthält 6 auf der Tastatur benachbarte Zeichen in Folge "
              "(„qwerty“)\n");
    const TCliRun json = RunCliIn(folder, {"check", "--json"}, german.Get(), qwerty);
    // The JSON keeps the English verdict and warning text, the inner quotation marks escaped.
    EXPECT_NE(json.Out.find("\"verdict\":\"younger brother or sister\""), std::string::npos);
    EXPECT_NE(json.Out.find("\"text\":\"Password contains the dictionary word \\\"we\\\"\""),
              std::string::npos)
        << json.Out;

    // The C library's own reason in German too, its letters beyond ASCII intact.
    const std::string full = folder.File("full");
    // env -i clears every variable but LANG, and standard output goes to /dev/full, where writes
    // fail with no space left, so the program must report the C library's reason, here in German,
    // into the file full.
    const std::string command = std::string("env -i LANG=de_DE.UTF-8 '") + KESTRIX_CLI +
                                "' generate -n 1 >/dev/full 2>'" + full + "'";
    EXPECT_NE(std::system(command.c_str()), 0);
    EXPECT_EQ(ReadWholeFile(full),
              "kestrix-cli: Die Ergebnisse können nicht geschrieben werden: Auf dem Gerät ist kein "
              "Speicherplatz mehr verfügbar\n");

    // The help, the parser's own headings and labels included.
    const TCliRun help = RunCliIn(folder, {"breaches", "build", "--help"}, german.Get());
    EXPECT_EQ(help.Status, 0);
    // Searched for rather than compared whole, since the help goes on after the first option.
    EXPECT_NE(help.Out.find("Aufruf: kestrix-cli breaches build [OPTIONEN] source\n\n"
                            "Argumente:\n"
                            "  source TEXT ERFORDERLICH    Das Korpus: die einzelne Datei oder "
                            "der Ordner mit Bereichsdateien\n\n"
                            "Optionen:\n"
                            "  -h,--help                   Diese Hilfe ausgeben und beenden\n"),
              std::string::npos)
        << help.Out;
}

// Without a German locale, LANGUAGE still chooses German under C.UTF-8 (not under C).
TEST(MessageCatalogue, LanguageVariableChoosesGermanUnderCUtf8)
{
    const TTempFolder folder;
    // Only these two variables are set; no German locale is needed for this test.
    const TEnvironment environment({"LANG=C.UTF-8", "LANGUAGE=de"});
    const TCliRun run = RunCliIn(folder, {"--help"}, environment.Get());
    EXPECT_TRUE(
        run.Out.starts_with("Erzeugt Passwörter und bewertet ihre Stärke.\n"
                            "Aufruf: kestrix-cli [OPTIONEN] BEFEHL\n"))
        << run.Out;
}

TEST(MessageCatalogue, EnglishLocalesKeepTheProgramsOwnWords)
{
    ASSERT_TRUE(LocaleExists("en_US.UTF-8")) << "en_US.UTF-8 is missing: scripts/setup.sh makes it";
    const TTempFolder folder;
    const std::string input = folder.File("input");
    std::ofstream(input, std::ios::binary) << "qwerty\n\n";
    const std::vector<std::vector<std::string>> commands = {
        {"--help"}, {"generate", "--help"}, {"generate", "-l", "200"}, {"check", "-"}, {"foo"}};
    // The output under LC_ALL=C is the reference every other environment must match byte for byte.
    const TEnvironment reference({"LC_ALL=C"});
    for (const std::vector<std::string>& command : commands) {
        const TCliRun expected = RunCliIn(folder, command, reference.Get(), input);
        for (const char* language :
             {"LANG=C.UTF-8", "LANG=en_US.UTF-8", "LANG=POSIX", "LC_ALL=C LANGUAGE=de"}) {
            std::vector<std::string> entries;
            std::istringstream words(language);
            for (std::string word; words >> word;) {
                entries.push_back(word);
            }
            const TEnvironment environment(entries);
            const TCliRun run = RunCliIn(folder, command, environment.Get(), input);
            EXPECT_EQ(run.Out, expected.Out) << language << ' ' << command.front();
            EXPECT_EQ(run.Err, expected.Err) << language << ' ' << command.front();
        }
    }
    const TCliRun help = RunCliIn(folder, {"--help"}, reference.Get());
    EXPECT_TRUE(
        help.Out.starts_with("Makes passwords and rates their strength.\n"
                             "Usage: kestrix-cli [OPTIONS] SUBCOMMAND\n\n"
                             "Options:\n"
                             "  -h,--help                   Print this help message and "
                             "exit\n"))
        << help.Out;
    // The input's first line, qwerty, is rated; its second, empty line gives the error on standard
    // error.
    const TCliRun checked = RunCliIn(folder, {"check", "-"}, reference.Get(), input);
    EXPECT_TRUE(checked.Out.starts_with(
        "Password strength: 11 bits.\n"
        "Should protect you against nobody: this password is known to attackers.\n"
        "Warning: This is one of the most common leaked passwords.\n"))
        << checked.Out;
    EXPECT_EQ(checked.Err, "Line 2: Please specify a password.\n");
}

// One entry of a catalogue: the English text, its plural, and the translations.
struct TCatalogueEntry
{
    // Plural stays empty without msgid_plural; Translations gets one element per msgstr or
    // msgstr[n] line.
    std::string Plural;
    std::vector<std::string> Translations;
    bool Fuzzy = false;
};

// The entries of a .po or .pot file by their English text, the header left out.
std::map<std::string, TCatalogueEntry> ReadCatalogue(const std::string& path)
{
    // A blank line ends an entry; finish stores it only when its English text is not empty, which
    // drops the header, whose msgid is empty.
    std::map<std::string, TCatalogueEntry> entries;
    std::ifstream file(path);
    std::string id;
    TCatalogueEntry entry;
    std::string* text = nullptr;
    const auto finish = [&] {
        if (!id.empty()) {
            entries[id] = entry;
        }
        id.clear();
        entry = {};
        text = nullptr;
    };
    // An optional keyword, spaces, then quoted text to the end of the line: 'msgid "Line %1"'
    // gives keyword msgid and text 'Line %1', and a continuation line '"more"' gives an empty
    // keyword.
    const std::regex quoted(R"re(^(\S*)\s*"(.*)"$)re");
    for (std::string line; std::getline(file, line);) {
        if (line.empty()) {
            finish();
            continue;
        }
        // A flags line such as "#, fuzzy, c-format" marks the entry being read.
        if (line.starts_with("#,")) {
            entry.Fuzzy = line.find("fuzzy") != std::string::npos;
            continue;
        }
        std::smatch match;
        // Other comment lines, and lines that are not quoted text, are passed over.
        if (line.starts_with('#') || !std::regex_match(line, match, quoted)) {
            continue;
        }
        const std::string keyword = match[1];
        if (keyword == "msgid") {
            text = &id;
        } else if (keyword == "msgid_plural") {
            text = &entry.Plural;
        } else if (keyword.starts_with("msgstr")) {
            // text is set again on every msgstr line, so a reallocation of Translations never
            // leaves it pointing at an earlier element.
            text = &entry.Translations.emplace_back();
        }
        // A continuation line has no keyword, so text still points at the field before it and the
        // piece is appended there; a backslash and the character after it become that character
        // alone.
        if (text != nullptr) {
            *text += std::regex_replace(std::string(match[2]), std::regex(R"(\\(.))"), "$1");
        }
    }
    // Stores the last entry when the file does not end with a blank line.
    finish();
    return entries;
}

std::set<std::string> PlaceholdersOf(const std::string& text)
{
    std::set<std::string> placeholders;
    // Only %1 to %9 are recognised, and the set ignores order and repeats, so "%2 of %1" and "%1
    // %2 %1" count as equal.
    const std::regex placeholder("%[1-9]");
    for (auto found = std::sregex_iterator(text.begin(), text.end(), placeholder);
         found != std::sregex_iterator(); ++found) {
        placeholders.insert(found->str());
    }
    return placeholders;
}

// The German catalogue holds exactly the texts of the code, each translated for good.
TEST(MessageCatalogue, GermanCatalogueTranslatesEveryTextOfTheCode)
{
    const TTempFolder folder;
    // The extraction file gives one xgettext argument per line, each quoted for the shell.
    std::ifstream arguments(KESTRIX_TEXT_EXTRACTION);
    std::string command = "xgettext --output='" + folder.File("code.pot") + "'";
    for (std::string argument; std::getline(arguments, argument);) {
        command += " '" + argument + "'";
    }
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::map<std::string, TCatalogueEntry> code = ReadCatalogue(folder.File("code.pot"));
    const std::map<std::string, TCatalogueEntry> german =
        ReadCatalogue(std::string(KESTRIX_PO_FOLDER) + "/de.po");
    // Stops a run in which the extraction found almost no texts.
    ASSERT_GT(code.size(), 50U);

    for (const auto& [english, entry] : code) {
        EXPECT_TRUE(german.contains(english)) << "not in de.po: " << english;
    }
    for (const auto& [english, entry] : german) {
        EXPECT_TRUE(code.contains(english)) << "no longer in the code: " << english;
        EXPECT_FALSE(entry.Fuzzy) << english;
        // Exactly one translation for a singular entry and two for one with a plural.
        ASSERT_EQ(entry.Translations.size(), entry.Plural.empty() ? 1U : 2U) << english;
        for (const std::string& translation : entry.Translations) {
            EXPECT_FALSE(translation.empty()) << english;
            EXPECT_EQ(PlaceholdersOf(translation), PlaceholdersOf(english)) << english;
        }
    }
}

}  // namespace
}  // namespace kestrix
