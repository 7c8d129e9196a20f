/*
 * Tests the options text format and how it is kept on disk. EncodeValue and DecodeValue turn any
 * bytes into a one-line stored value and back. TOptionsList splits text into lines and reads,
 * replaces, appends or removes name=value entries. LoadOptions and SaveOptions map a file onto
 * TGenerateOptions with defaults, ranges and size limits. The file tests share TOptionsFileTest,
 * which gives each test its own temporary folder, so a FolderEntries count shows whether a save
 * left anything behind.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "model/unitOptions.h"

namespace kestrix {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// A fresh folder per test, removed with everything in it afterwards.
class TOptionsFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp rewrites the trailing XXXXXX in place, so the pattern must be a writable
        // std::string buffer ending in those six characters. If it fails, the ASSERT ends SetUp
        // before Folder is set, and the test body does not run.
        std::string pattern = (fs::temp_directory_path() / "kestrix-options-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        Folder = pattern;
        File = Folder / "config.dat";
    }
    void TearDown() override { fs::remove_all(Folder); }

    void WriteFile(const std::string& bytes) const
    {
        // The temporary stream is flushed and closed at the end of the statement, so the file is
        // complete before the test reads or loads it. Binary mode keeps CR, LF and zero bytes
        // exactly as given.
        std::ofstream(File, std::ios::binary) << bytes;
    }
    [[nodiscard]] std::string ReadFile(const fs::path& name) const
    {
        std::ifstream in(name, std::ios::binary);
        // istreambuf_iterator copies every byte, including zero bytes and CR, and a file that
        // cannot be opened yields an empty string.
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    [[nodiscard]] std::string ReadFile() const { return ReadFile(File); }
    // Counts only the direct entries of Folder. Each test compares this with what it created
    // itself, so one extra entry means a leftover temporary file.
    [[nodiscard]] int FolderEntries() const
    {
        return static_cast<int>(std::distance(fs::directory_iterator(Folder), {}));
    }

    fs::path Folder;
    fs::path File;
};

// Stored form of TGenerateOptions::kDefaultChars: only its percent sign and its CR LF pair become
// escapes, and every other character, space and '=' included, is written as is.
const std::string kEscapedDefaultChars =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
    "+/ `-=~!@#$%25^&*()_{}[];:,.<>?\"|\\'%0D%0A";

// Bytes below 0x20, bytes from 0x80 up and '%' become %XX with upper-case hex, while space, 0x7F
// and '=' stay. For example "a%b\r\n" is stored as "a%25b%0D%0A". The s suffix keeps the leading
// zero byte in the last case from ending the literal.
TEST(EncodeValue, EscapesControlHighAndPercentBytesOnly)
{
    const struct
    {
        std::string text;
        std::string stored;
    } cases[] = {
        {"", ""},
        {"a%b\r\n", "a%25b%0D%0A"},
        {"\xE9", "%E9"},
        {"\x1F \x7F=", "%1F \x7F="},
        {"\0\x80\xFF"s, "%00%80%FF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EncodeValue(c.text), c.stored) << "text: " << c.text;
    }
}

// A plain value decodes only %XX with two upper-case hex digits and copies anything else, so
// "%41%4" gives "A%4". A value that begins and ends with '%' is quoted: its inner text is decoded
// with "%%" as one '%', hex in either case, and other '%' kept. So "%a%%%b%" has the inner text
// "a%%%b" and gives "a%%b". In that form "=>" NULL "<=" wrapped in byte 0x01, raw or escaped,
// stands for a zero byte.
TEST(DecodeValue, ReadsPlainAndQuotedForms)
{
    const struct
    {
        std::string stored;
        std::string text;
    } cases[] = {
        // plain: upper-case digits only, unfinished escapes kept as written
        {"a%25b%0D%0A", "a%b\r\n"},
        {"%41%4", "A%4"},
        {"%e9", "%e9"},
        {"%4G", "%4G"},
        {"%G1", "%G1"},
        {"abc%", "abc%"},
        {"%41", "A"},
        {"100%x%", "100%x%"},
        // quoted: begins and ends with "%"
        {"%", ""},
        {"%%", ""},
        {"%ab%%", "ab%"},
        {"%%41%", "A"},
        {"%%e9%", "\xE9"},
        {"%a%%%b%", "a%%b"},
        {"%a%zb%", "a%zb"},
        {"%x=>%01NULL%01<=y%", "x\0y"s},
        {"%=>\x01NULL\x01<==>\x01NULL\x01<=%", "\0\0"s},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DecodeValue(c.stored), c.text) << "stored: " << c.stored;
    }
}

TEST(DecodeValue, UndoesEncodeValueForEveryByte)
{
    std::string all;
    for (int byte = 0; byte < 256; ++byte) {
        all += static_cast<char>(byte);
    }
    // Encoding turns each '%' into "%25", so "%41%" is stored as "%2541%25". That form ends in '5'
    // and is never taken as quoted, which is why these look-alikes still round-trip.
    for (const std::string& text : {all, "%"s, "%%"s, "%41%"s, "%\x01%"s}) {
        const std::string stored = EncodeValue(text);
        // No CR or LF may survive encoding, or a stored value would split into two lines on the
        // next load.
        EXPECT_EQ(stored.find_first_of("\r\n"), std::string::npos);
        EXPECT_EQ(DecodeValue(stored), text);
    }
}

// CR LF, a lone CR and a lone LF each end a line, and a final break adds no empty line. "a\n\r"
// gives "a" and then an empty line ended by the CR. A zero byte ends the text, so "d" is never
// read.
TEST(TOptionsList, SplitsLinesAtAnyBreakAndStopsAtZeroByte)
{
    const struct
    {
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\nb\rc\nd", {"a", "b", "c", "d"}},
        {"a\n\r", {"a", ""}},
        {"\r\n\r\n", {"", ""}},
        {"a=1\r\nb\0c\r\nd"s, {"a=1", "b"}},
    };
    for (const auto& c : cases) {
        TOptionsList options;
        options.SetText(c.text);
        std::vector<std::string> lines;
        for (int i = 0; i < options.Count(); ++i) {
            lines.push_back(options.GetLine(i));
        }
        EXPECT_EQ(lines, c.lines) << "text: " << c.text;
    }
    TOptionsList options;
    options.SetText("a\nb");
    // GetText writes CR LF after every line, the last one included.
    EXPECT_EQ(options.GetText(), "a\r\nb\r\n");
}

// The name is everything before the first '=', compared whole and without case. Trailing spaces
// count, so "Length " matches only "Length =13". The last matching line wins, lines without '='
// never match, and "=9" has the empty name.
TEST(TOptionsList, FindsLastLineWithNameInAnyCase)
{
    TOptionsList options;
    options.SetText("length=12\nLength =13\nNumber=5\nNUMBER=7\nno separator\n\xE9t\xE9=1\n=9\n");
    EXPECT_EQ(options.ReadString("Length"), "12");
    EXPECT_EQ(options.ReadString("Length "), "13");
    EXPECT_EQ(options.ReadString("Number"), "7");
    // Lower case e9 matches upper case C9, which shows that case folding also covers high bytes.
    EXPECT_EQ(options.ReadString("\xC9T\xC9"), "1");  // upper case of the single-byte code page
    EXPECT_EQ(options.ReadString("no separator"), "");
    EXPECT_EQ(options.ReadString("Missing"), "");
    EXPECT_EQ(options.ReadString(""), "9");
}

// WriteString replaces the value of the last matching line and rewrites its name in the given
// case, so "length=12" becomes "Length=20". Earlier duplicates stay. An empty value deletes the
// line, and when no line matches it does nothing. New names are appended in call order, with
// encoded values.
TEST(TOptionsList, WriteReplacesLastMatchKeepsOthersAndAppendsNew)
{
    TOptionsList options;
    options.SetText("# note\nlength=12\nNumber=5\nTheme=dark\nNumber=7\nChars=x");
    options.WriteString("Length", "20");
    options.WriteString("Number", "9");
    options.WriteString("Chars", "");  // an empty value removes the line
    options.WriteString("Missing", "");
    options.WriteBool("Readable", true);
    options.WriteString("Extra", "a=b%");
    EXPECT_EQ(options.GetText(),
              "# note\r\nLength=20\r\nNumber=5\r\nTheme=dark\r\nNumber=9\r\n"
              "Readable=TRUE\r\nExtra=a=b%25\r\n");
    EXPECT_EQ(options.ReadString("Extra"), "a=b%");
}

// Only the exact value "TRUE" reads as true. Lower case, mixed case, a trailing space and "1" all
// read as false, while the name itself still matches in any case.
TEST(TOptionsList, ReadBoolIsOnOnlyForExactTrue)
{
    TOptionsList options;
    for (const char* stored : {"true", "True", "TRUE ", "1", "FALSE", ""}) {
        options.SetText("Readable="s + stored);
        EXPECT_FALSE(options.ReadBool("Readable")) << stored;
    }
    options.SetText("readable=TRUE");
    EXPECT_TRUE(options.ReadBool("Readable"));
    options.WriteBool("Readable", false);
    // WriteBool replaces the line found case-insensitively and writes the name as it was passed.
    EXPECT_EQ(options.GetText(), "Readable=FALSE\r\n");
}

TEST_F(TOptionsFileTest, SavedFileLoadsBackByteForByte)
{
    const std::string bytes = "b=1\r\nA=%E9\r\n\r\nfree text\r\n";
    WriteFile(bytes);
    TOptionsList options;
    options.LoadFromFile(File);
    // The blank line and the line without '=' are kept as lines too, which is why the count is 4.
    EXPECT_EQ(options.Count(), 4);
    // Removing the file first shows that the save creates a new file rather than relying on the
    // old one.
    fs::remove(File);
    options.SaveToFile(File);
    EXPECT_EQ(ReadFile(), bytes);
    EXPECT_EQ(FolderEntries(), 1);  // no temporary file left behind
}

TEST_F(TOptionsFileTest, FailedLoadKeepsLines)
{
    TOptionsList options;
    options.SetText("a=1");
    // Both a missing path and a folder throw TOptionsError, and the lines set earlier stay as they
    // were.
    EXPECT_THROW(options.LoadFromFile(File), TOptionsError);
    EXPECT_THROW(options.LoadFromFile(Folder), TOptionsError);  // a folder is not readable text
    EXPECT_EQ(options.GetText(), "a=1\r\n");
}

TEST_F(TOptionsFileTest, FailedSaveLeavesNothingHalfWritten)
{
    TOptionsList options;
    options.SetText("a=1");
    // A missing parent folder fails before anything is created, and after both throws only the
    // folder made at File is left.
    EXPECT_THROW(options.SaveToFile(Folder / "missing" / "config.dat"), TOptionsError);
    fs::create_directory(File);  // the new file cannot replace a folder
    EXPECT_THROW(options.SaveToFile(File), TOptionsError);
    EXPECT_EQ(FolderEntries(), 1);
}

TEST_F(TOptionsFileTest, SaveKeepsAccessRightsAndLinks)
{
    const fs::path real = Folder / "real.dat";
    std::ofstream(real, std::ios::binary) << "old";
    fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write);
    fs::create_symlink(real, File);

    TOptionsList options;
    options.SetText("a=1");
    options.SaveToFile(File);

    // The save writes through the link: the link stays a link, the target gets the new text with
    // its owner-only rights, and only the two original entries remain.
    EXPECT_TRUE(fs::is_symlink(File));
    EXPECT_EQ(ReadFile(real), "a=1\r\n");
    EXPECT_EQ(fs::status(real).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(FolderEntries(), 2);
}

TEST_F(TOptionsFileTest, ReadOnlyOrUnreadableFileIsNotReplaced)
{
    // Permission bits do not stop the superuser, so these refusals could not be observed.
    if (::geteuid() == 0) {
        GTEST_SKIP() << "the superuser may write any file";
    }
    WriteFile("a=1\r\n");
    TOptionsList options;
    options.SetText("a=2");
    // Read-only: the user keeps it as it is. Write-only: its lines were never loaded.
    for (const fs::perms rights : {fs::perms::owner_read, fs::perms::owner_write}) {
        fs::permissions(File, rights);
        EXPECT_THROW(options.SaveToFile(File), TOptionsError);
        // Read permission is given back only so that the old contents can be compared. Either
        // right alone must make the save throw and leave the file and folder unchanged.
        fs::permissions(File, fs::perms::owner_read);
        EXPECT_EQ(ReadFile(), "a=1\r\n");
        EXPECT_EQ(FolderEntries(), 1);
    }
}

TEST_F(TOptionsFileTest, AnythingButARegularFileKeepsTheBuiltInSettings)
{
    // A FIFO stands for any special file: opening one for reading would wait for a writer, and
    // a save through a link once renamed a regular file over a device.
    const fs::path fifo = Folder / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path folder = Folder / "folder";
    fs::create_directory(folder);
    // Each special target is tried both by its own name and through the link at File. LoadOptions
    // must return false without touching settings, and SaveOptions must return false.
    for (const fs::path& target : {fifo, folder}) {
        for (const bool linked : {false, true}) {
            const fs::path name = linked ? File : target;
            if (linked) {
                fs::remove(File);
                fs::create_symlink(target, File);
            }
            TOptionsList options;
            TGenerateOptions settings{20, 30, "abc", true};
            EXPECT_FALSE(LoadOptions(options, name, settings)) << name;
            EXPECT_EQ(settings.Length, 20);
            EXPECT_EQ(settings.Chars, "abc");
            EXPECT_FALSE(SaveOptions(options, name, settings)) << name;
        }
    }
    // Afterwards the FIFO is still a FIFO, the folder is still empty, and File is still the link
    // left by the last pass.
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_TRUE(fs::is_empty(folder));
    EXPECT_EQ(fs::read_symlink(File), folder);
    EXPECT_EQ(FolderEntries(), 3);
}

TEST_F(TOptionsFileTest, OversizedFilesAndCharsAreLeftAlone)
{
    // Larger than any file the program writes: not read, and not replaced by a shorter one.
    const std::string huge = "Length=12\r\n" + std::string(kMaxOptionsFileSize, '#');
    WriteFile(huge);
    TOptionsList options;
    TGenerateOptions settings{20, 30, "abc", true};
    EXPECT_FALSE(LoadOptions(options, File, settings));
    EXPECT_EQ(settings.Length, 20);
    EXPECT_FALSE(SaveOptions(options, File, settings));
    EXPECT_EQ(ReadFile(), huge);

    const std::string longest(kMaxCharsLength, 'a');
    for (const std::string& chars : {longest, longest + "b"}) {
        WriteFile("Chars=" + chars + "\r\n");
        TOptionsList small;
        TGenerateOptions read{20, 30, "abc", true};
        EXPECT_TRUE(LoadOptions(small, File, read));
        // A Chars value of exactly kMaxCharsLength bytes is taken. One byte more is rejected, and
        // the value already held ("abc") stays.
        EXPECT_EQ(read.Chars, chars.size() <= kMaxCharsLength ? chars : "abc");
    }
    // Nor is such a text stored: the line keeps what a load can read back.
    WriteFile("Chars=xyz\r\n");
    TOptionsList kept;
    TGenerateOptions written;
    ASSERT_TRUE(LoadOptions(kept, File, written));
    written.Chars = longest + "b";
    EXPECT_TRUE(SaveOptions(kept, File, written));
    // A Chars value over the limit is not saved, and the existing "Chars=xyz" line stays in the
    // file.
    EXPECT_NE(ReadFile().find("Chars=xyz\r\n"), std::string::npos);
}

TEST_F(TOptionsFileTest, SaveRemovesWhatAKilledSaveLeft)
{
    WriteFile("a=1\r\n");
    // A stray file named after the options file with a ".tmp" suffix must be gone after the next
    // save.
    std::ofstream(Folder / "config.dat.tmp4321-7") << "a=";
    TOptionsList options;
    options.SetText("a=2");
    options.SaveToFile(File);
    EXPECT_EQ(ReadFile(), "a=2\r\n");
    EXPECT_EQ(FolderEntries(), 1);
}

TEST_F(TOptionsFileTest, FirstRunKeepsDefaultsAndWritesFourLines)
{
    TOptionsList options;
    TGenerateOptions settings;
    // With no file, LoadOptions returns false and settings keeps its defaults: 8, 10,
    // kDefaultChars and false.
    EXPECT_FALSE(LoadOptions(options, File, settings));
    EXPECT_EQ(settings.Length, 8);
    EXPECT_EQ(settings.Number, 10);
    EXPECT_EQ(settings.Chars, TGenerateOptions::kDefaultChars);
    EXPECT_FALSE(settings.Readable);

    EXPECT_TRUE(SaveOptions(options, File, settings));
    // A save on an empty list writes the four settings in this order, with Chars escaped.
    EXPECT_EQ(ReadFile(),
              "Length=8\r\nNumber=10\r\nChars=" + kEscapedDefaultChars + "\r\nReadable=FALSE\r\n");
}

TEST_F(TOptionsFileTest, EmptyFileAppliesDefaultsButKeepsChars)
{
    WriteFile("");
    TOptionsList options;
    TGenerateOptions settings{20, 30, "abc", true};
    // An empty file counts as loaded. Length, Number and Readable fall back to their defaults, but
    // Chars keeps "abc" because no Chars line exists.
    EXPECT_TRUE(LoadOptions(options, File, settings));
    EXPECT_EQ(settings.Length, 8);
    EXPECT_EQ(settings.Number, 10);
    EXPECT_EQ(settings.Chars, "abc");
    EXPECT_FALSE(settings.Readable);
}

TEST_F(TOptionsFileTest, ReadsEachSettingWithItsFallbackAndRange)
{
    const struct
    {
        const char* file;
        std::int32_t length;
        std::int32_t number;
        const char* chars;
        bool readable;
    } cases[] = {
        {"length=12\r\n", 12, 10, "keep", false},
        {"\xEF\xBB\xBFLength=12\r\n", 12, 10, "keep", false},  // saved as UTF-8 with BOM
        {"Length =12\r\n", 8, 10, "keep", false},
        {"Length=500\r\nNumber=5000", 100, 1000, "keep", false},
        {"Length=-4\r\nNumber=0", 3, 1, "keep", false},
        {"Length=abc\r\nNumber=12x", 8, 10, "keep", false},
        {"Length= 12\r\nNumber=99999999999", 8, 10, "keep", false},
        {"Length=+12\r\nNumber=+-5", 12, 10, "keep", false},
        {"Number=5\r\nNumber=7", 8, 7, "keep", false},
        {"Readable=true", 8, 10, "keep", false},
        {"Readable=TRUE", 8, 10, "keep", true},
        {"Chars=a%25b%0D%0A", 8, 10, "a%b\r\n", false},
        {"Chars=", 8, 10, "keep", false},
    };
    for (const auto& c : cases) {
        WriteFile(c.file);
        TOptionsList options;
        TGenerateOptions settings{50, 50, "keep", true};
        EXPECT_TRUE(LoadOptions(options, File, settings));
        EXPECT_EQ(settings.Length, c.length) << c.file;
        EXPECT_EQ(settings.Number, c.number) << c.file;
        EXPECT_EQ(settings.Chars, c.chars) << c.file;
        EXPECT_EQ(settings.Readable, c.readable) << c.file;
    }
}

TEST_F(TOptionsFileTest, SaveKeepsUnknownLinesInPlace)
{
    WriteFile("# note\r\nlength=12\r\nTheme=dark\r\nNumber=5\r\nNumber=7\r\nChars=x\r\n");
    TOptionsList options;
    TGenerateOptions settings;
    ASSERT_TRUE(LoadOptions(options, File, settings));
    settings.Length = 20;
    settings.Number = 99;
    // The last Number line takes the new value while "Number=5" stays. The "Chars=x" line is
    // removed and Readable is appended, after which a reload gives the default Chars.
    settings.Chars = "";  // an emptied field drops the line; the next start shows the default
    settings.Readable = true;
    ASSERT_TRUE(SaveOptions(options, File, settings));
    EXPECT_EQ(ReadFile(),
              "# note\r\nLength=20\r\nTheme=dark\r\nNumber=5\r\nNumber=99\r\nReadable=TRUE\r\n");

    TOptionsList again;
    TGenerateOptions restored;
    ASSERT_TRUE(LoadOptions(again, File, restored));
    EXPECT_EQ(restored.Chars, TGenerateOptions::kDefaultChars);
    EXPECT_EQ(restored.Number, 99);
}

TEST_F(TOptionsFileTest, AllowedCharsSurviveRoundTrip)
{
    TOptionsList options;
    TGenerateOptions settings;
    settings.Chars = "a%b\r\n\xE9\x01";
    ASSERT_TRUE(SaveOptions(options, File, settings));
    // Percent, CR LF, a high byte and a control byte are all stored as escapes on a single line.
    EXPECT_NE(ReadFile().find("\r\nChars=a%25b%0D%0A%E9%01\r\n"), std::string::npos);
    TOptionsList again;
    TGenerateOptions restored;
    ASSERT_TRUE(LoadOptions(again, File, restored));
    EXPECT_EQ(restored.Chars, settings.Chars);
}

TEST_F(TOptionsFileTest, LongestAllowedCharsSurviveRoundTripEscaped)
{
    // Every byte escaped: the longest stored form there is.
    TOptionsList options;
    TGenerateOptions settings;
    // Each 0xE9 is stored as the three bytes "%E9", so this line is about three times
    // kMaxCharsLength and must still load back.
    settings.Chars.assign(kMaxCharsLength, '\xE9');
    ASSERT_TRUE(SaveOptions(options, File, settings));
    TOptionsList again;
    TGenerateOptions restored;
    ASSERT_TRUE(LoadOptions(again, File, restored));
    EXPECT_EQ(restored.Chars, settings.Chars);
}

// The breach list chosen in the window is a setting too: it is not what gives way.
TEST_F(TOptionsFileTest, AFileNearTheBoundKeepsTheBreachList)
{
    std::string file = "BreachList=/data/pwned%20passwords.txt\n";
    // The loop stops once the file is within 30 bytes of kMaxOptionsFileSize. After load and save,
    // the kBreachListSetting line is still there and its "%20" decodes to a space.
    while (file.size() + 30 < static_cast<std::size_t>(kMaxOptionsFileSize)) {
        file += "Note=abcdefgh\n";
    }
    WriteFile(file);
    TOptionsList options;
    TGenerateOptions settings;
    ASSERT_TRUE(LoadOptions(options, File, settings));
    ASSERT_TRUE(SaveOptions(options, File, settings));
    TOptionsList again;
    again.LoadFromFile(File);
    EXPECT_EQ(again.ReadString(kBreachListSetting), "/data/pwned passwords.txt");
}

TEST_F(TOptionsFileTest, AFileNearTheBoundStillTakesTheSettings)
{
    // Bare LF breaks become CR LF, and a longer Chars needs room too: the other lines give way,
    // first ones first.
    std::string file = "Length=12\n";
    // Each LF turns into CR LF on save, one more byte per line, and the 1000 bytes of 0x01 grow to
    // 3000 once escaped. To stay within kMaxOptionsFileSize, the earliest Note lines are dropped.
    // The first line keeps its place with its new value, "Last=kept" is kept, and the missing
    // settings are appended after it.
    for (int line = 0; file.size() + 30 < static_cast<std::size_t>(kMaxOptionsFileSize); ++line) {
        file += "Note" + std::to_string(line % 10) + "=abcdefgh\n";
    }
    file += "Last=kept\n";
    ASSERT_LE(file.size(), static_cast<std::size_t>(kMaxOptionsFileSize));
    WriteFile(file);
    TOptionsList options;
    TGenerateOptions settings;
    ASSERT_TRUE(LoadOptions(options, File, settings));
    EXPECT_EQ(settings.Length, 12);
    settings.Length = 30;
    settings.Chars = std::string(1000, '\x01');
    ASSERT_TRUE(SaveOptions(options, File, settings));

    const std::string saved = ReadFile();
    EXPECT_LE(saved.size(), static_cast<std::size_t>(kMaxOptionsFileSize));
    EXPECT_TRUE(saved.starts_with("Length=30\r\nNote")) << saved.substr(0, 40);
    EXPECT_TRUE(saved.ends_with("\r\nLast=kept\r\nNumber=10\r\nChars=" +
                                EncodeValue(settings.Chars) + "\r\nReadable=FALSE\r\n"));
    TOptionsList again;
    TGenerateOptions restored;
    ASSERT_TRUE(LoadOptions(again, File, restored));
    EXPECT_EQ(restored.Length, 30);
    EXPECT_EQ(restored.Chars, settings.Chars);
}

}  // namespace
}  // namespace kestrix
