#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "../model/tempFolder.h"
#include "engine/unitBreachList.h"

namespace kestrix {
namespace {

struct TEntry
{
    TSha1Digest Hash{};
    std::uint64_t Count = 0;
};

std::string HexText(const TSha1Digest& hash, bool lower, std::size_t from = 0)
{
    std::string text;
    for (const std::uint8_t byte : hash) {
        char pair[3];
        std::snprintf(pair, sizeof pair, lower ? "%02x" : "%02X", byte);
        text += pair;
    }
    return text.substr(from);
}

// Hashes of real passwords, so that the lookups run on real SHA-1 values, and their counts.
std::vector<TEntry> PasswordEntries(int number)
{
    std::vector<TEntry> entries;
    for (int index = 0; index < number; ++index) {
        entries.push_back({LeakHash("password" + std::to_string(index)),
                           static_cast<std::uint64_t>(index * 7 + 1)});
    }
    entries.push_back({LeakHash("P@ssw0rd2024!"), 52256});
    std::sort(entries.begin(), entries.end(),
              [](const TEntry& a, const TEntry& b) { return a.Hash < b.Hash; });
    return entries;
}

// Seeded random hashes, some sharing their first five digits, so that range files hold
// several lines.
std::vector<TEntry> RandomEntries(int number, std::uint32_t seed)
{
    std::mt19937_64 random(seed);
    std::vector<TEntry> entries(static_cast<std::size_t>(number));
    for (TEntry& entry : entries) {
        for (std::uint8_t& byte : entry.Hash) {
            byte = static_cast<std::uint8_t>(random());
        }
        entry.Count = 1 + random() % 1000;
    }
    std::sort(entries.begin(), entries.end(),
              [](const TEntry& a, const TEntry& b) { return a.Hash < b.Hash; });
    return entries;
}

struct TLayout
{
    bool Lower = false;
    bool CrLf = false;
    bool FinalLineFeed = true;
};

std::string CorpusText(const std::vector<TEntry>& entries, const TLayout& layout,
                       std::size_t from = 0)
{
    std::string text;
    for (std::size_t index = 0; index < entries.size(); ++index) {
        text += HexText(entries[index].Hash, layout.Lower, from) + ":" +
                std::to_string(entries[index].Count);
        if (index + 1 < entries.size() || layout.FinalLineFeed) {
            text += layout.CrLf ? "\r\n" : "\n";
        }
    }
    return text;
}

void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// The range folder of entries: one file per prefix, in the case asked for.
void WriteRanges(const std::string& folder, const std::vector<TEntry>& entries,
                 const TLayout& layout)
{
    std::map<std::string, std::vector<TEntry>> ranges;
    for (const TEntry& entry : entries) {
        ranges[HexText(entry.Hash, layout.Lower).substr(0, 5)].push_back(entry);
    }
    std::filesystem::create_directories(folder);
    for (const auto& [prefix, range] : ranges) {
        WriteText(folder + "/" + prefix + ".txt", CorpusText(range, layout, 5));
    }
}

// A hash just above entry's: absent when the next entry is not that hash itself.
TSha1Digest Above(TSha1Digest hash)
{
    for (std::size_t index = hash.size(); index-- > 0;) {
        if (++hash[index] != 0) {
            break;
        }
    }
    return hash;
}

// Every entry found with its count, and the hashes around entries not found.
void ExpectFindsExactly(const TBreachList& list, const std::vector<TEntry>& entries,
                        TLeakSource source)
{
    for (const TEntry& entry : entries) {
        const std::optional<TLeak> leak = list.Find(entry.Hash);
        ASSERT_TRUE(leak.has_value()) << HexText(entry.Hash, false);
        EXPECT_EQ(leak->Source, source);
        EXPECT_EQ(leak->Count, source == TLeakSource::Corpus
                                   ? std::optional<std::uint64_t>(entry.Count)
                                   : std::nullopt);
    }
    if (source != TLeakSource::Corpus) {
        return;  // a filter may find an absent hash now and then: measured apart
    }
    TSha1Digest below{};
    TSha1Digest top;
    top.fill(0xFF);
    EXPECT_FALSE(list.Find(below).has_value());
    EXPECT_FALSE(list.Find(top).has_value());
    for (std::size_t index = 0; index + 1 < entries.size(); ++index) {
        const TSha1Digest between = Above(entries[index].Hash);
        if (between != entries[index + 1].Hash) {
            EXPECT_FALSE(list.Find(between).has_value()) << HexText(between, false);
        }
    }
}

std::string ErrorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const TBreachListError& error) {
        return error.what();
    }
    return "no error";
}

TEST(OpenBreachList, FindsEveryEntryOfASingleFileWrittenAnyWay)
{
    const TTempFolder folder;
    const std::vector<TEntry> entries = PasswordEntries(3000);
    const TLayout layouts[] = {
        {false, false, true}, {true, false, true},  {false, true, true},
        {true, true, true},   {false, true, false}, {true, false, false},
    };
    for (const TLayout& layout : layouts) {
        SCOPED_TRACE(testing::Message() << "lower " << layout.Lower << ", CR LF " << layout.CrLf
                                        << ", final line feed " << layout.FinalLineFeed);
        const std::string path = folder.File("corpus.txt");
        WriteText(path, CorpusText(entries, layout));
        const std::unique_ptr<TBreachList> list = OpenBreachList(path);
        ExpectFindsExactly(*list, entries, TLeakSource::Corpus);
        EXPECT_EQ(list->Find(LeakHash("P@ssw0rd2024!"))->Count, 52256U);
    }
}

TEST(OpenBreachList, FindsTheOnlyEntryOfAOneLineFile)
{
    const TTempFolder folder;
    const std::vector<TEntry> entries = {{LeakHash("password"), 9659365}};
    const std::string path = folder.File("one.txt");
    WriteText(path, CorpusText(entries, {}));
    ExpectFindsExactly(*OpenBreachList(path), entries, TLeakSource::Corpus);
}

TEST(OpenBreachList, RefusesBrokenFilesAtOnceNamingThem)
{
    const TTempFolder folder;
    const std::string hash = HexText(LeakHash("password"), false);
    const std::string next = HexText(LeakHash("password1"), false);
    const std::string path = folder.File("list.txt");
    const struct
    {
        const char* name;
        std::string text;
        std::string error;
    } cases[] = {
        {"empty", "", "The breach list " + path + " is empty."},
        {"wrong format", "hello\nworld\n",
         "The breach list " + path +
             " is not a breach list: its first line is not a SHA-1 hash and a count."},
        {"a range file", hash.substr(5) + ":3\r\n",
         "The breach list " + path +
             " is not a breach list: its first line is not a SHA-1 hash and a count."},
        {"last line without count", hash + ":3\n" + next + ":",
         "The breach list " + path + " is truncated: its last line is incomplete."},
        {"last hash cut short", hash + ":3\r\n" + next.substr(0, 17),
         "The breach list " + path + " is truncated: its last line is incomplete."},
        {"blank last line", hash + ":3\n\n",
         "The breach list " + path + " has a malformed line at byte " +
             std::to_string(hash.size() + 3) + "."},
    };
    for (const auto& c : cases) {
        WriteText(path, c.text);
        EXPECT_EQ(ErrorOf([&] { (void)OpenBreachList(path); }), c.error) << c.name;
    }
    const std::string missing = folder.File("missing.txt");
    EXPECT_EQ(ErrorOf([&] { (void)OpenBreachList(missing); }),
              "Cannot open the breach list " + missing + ": No such file or directory");
    const std::string fifo = folder.File("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(ErrorOf([&] { (void)OpenBreachList(fifo); }),
              "Cannot read the breach list " + fifo + ": not a regular file or a folder");
}

TEST(OpenBreachList, ALookupThatMeetsDisorderSaysSo)
{
    const TTempFolder folder;
    std::vector<TEntry> entries = PasswordEntries(3000);
    std::reverse(entries.begin(), entries.end());
    const std::string path = folder.File("reversed.txt");
    WriteText(path, CorpusText(entries, {}));
    const std::unique_ptr<TBreachList> list = OpenBreachList(path);
    int refused = 0;
    for (const TEntry& entry : entries) {
        // Never a wrong answer: the count of the entry, or the refusal.
        const std::string error = ErrorOf([&] {
            const std::optional<TLeak> leak = list->Find(entry.Hash);
            if (leak.has_value()) {
                EXPECT_EQ(leak->Count, entry.Count);
            }
        });
        if (error != "no error") {
            EXPECT_EQ(error, "The breach list " + path + " is not ordered by hash.");
            ++refused;
        }
    }
    EXPECT_GT(refused, 2900);
}

TEST(OpenBreachList, FindsEveryEntryOfARangeFolderInEitherCase)
{
    const TTempFolder folder;
    // Three prefixes hold many entries each, as in a real download; the rest one or two.
    std::vector<TEntry> entries = RandomEntries(600, 7);
    for (std::size_t index = 0; index < 300; ++index) {
        const std::uint8_t prefixes[][3] = {
            {0x00, 0x00, 0x0F}, {0xAB, 0xCD, 0xEF}, {0xFF, 0xFF, 0xFF}};
        const auto& prefix = prefixes[index % 3];
        entries[index].Hash[0] = prefix[0];
        entries[index].Hash[1] = prefix[1];
        entries[index].Hash[2] =
            static_cast<std::uint8_t>((prefix[2] & 0xF0) | (entries[index].Hash[2] & 0x0F));
    }
    std::sort(entries.begin(), entries.end(),
              [](const TEntry& a, const TEntry& b) { return a.Hash < b.Hash; });
    for (const TLayout& layout : {TLayout{false, true, true}, TLayout{true, false, false}}) {
        SCOPED_TRACE(layout.Lower ? "lower case" : "upper case");
        const std::string path = folder.File(layout.Lower ? "lower" : "upper");
        WriteRanges(path, entries, layout);
        const std::unique_ptr<TBreachList> list = OpenBreachList(path);
        ExpectFindsExactly(*list, entries, TLeakSource::Corpus);
        // A prefix without a file is a broken download, not an absent password.
        TSha1Digest absent{};
        absent[0] = 0x12;
        absent[1] = 0x34;
        absent[2] = 0x50;
        const std::string range = path + "/12345.txt";
        EXPECT_EQ(ErrorOf([&] { (void)list->Find(absent); }),
                  "Cannot open the range file " + range + ": No such file or directory");
    }
}

TEST(OpenBreachList, RangeFilesTellPaddingTruncationAndEmptyFolders)
{
    const TTempFolder folder;
    const std::string path = folder.File("ranges");
    const TSha1Digest hash = LeakHash("password");  // 5BAA6...
    const std::string suffix = HexText(hash, false, 5);
    std::filesystem::create_directories(path);
    EXPECT_EQ(
        ErrorOf([&] { (void)OpenBreachList(path); }),
        "The folder " + path + " is not a breach list: it holds no range files such as 00000.txt.");
    // A count of 0 pads a range: no entry.
    WriteText(path + "/5BAA6.txt", suffix + ":0\r\n");
    EXPECT_FALSE(OpenBreachList(path)->Find(hash).has_value());
    WriteText(path + "/5BAA6.txt", suffix + ":12\r\n" + suffix.substr(0, 20));
    EXPECT_EQ(ErrorOf([&] { (void)OpenBreachList(path)->Find(hash); }),
              "The range file " + path + "/5BAA6.txt is truncated: its last line is incomplete.");
}

TEST(BuildBreachFilter, FindsEveryEntryAndFewOthers)
{
    const TTempFolder folder;
    constexpr int kEntries = 100000;
    const std::vector<TEntry> entries = RandomEntries(kEntries, 2026);
    const std::string corpus = folder.File("corpus.txt");
    WriteText(corpus, CorpusText(entries, {false, true, true}));
    const std::string filter = folder.File("corpus.filter");
    std::uint64_t lastDone = 0;
    std::uint64_t lastTotal = 0;
    BuildBreachFilter(corpus, filter, [&](std::uint64_t done, std::uint64_t total) {
        EXPECT_GE(done, lastDone);
        lastDone = done;
        lastTotal = total;
    });
    EXPECT_EQ(lastDone, static_cast<std::uint64_t>(kEntries));
    EXPECT_EQ(lastTotal, static_cast<std::uint64_t>(kEntries));
    const double bytesPerEntry = static_cast<double>(std::filesystem::file_size(filter)) / kEntries;
    EXPECT_LT(bytesPerEntry, 2.5);

    const std::unique_ptr<TBreachList> list = OpenBreachList(filter);
    ExpectFindsExactly(*list, entries, TLeakSource::Filter);
    // 1/65,536 of absent hashes found: about 15 of a million. More than 40 would happen by
    // chance about once in a hundred million runs.
    const std::vector<TEntry> absent = RandomEntries(1000000, 99);
    const auto found = std::count_if(absent.begin(), absent.end(), [&](const TEntry& entry) {
        return list->Find(entry.Hash).has_value();
    });
    EXPECT_LE(found, 40);
    EXPECT_GE(found, 1);  // zero would mean the fingerprints are not the ones looked up
}

TEST(BuildBreachFilter, RefusesARangeFolderWithAMissingRangeFile)
{
    const TTempFolder folder;
    const std::string ranges = folder.File("ranges");
    WriteRanges(ranges, RandomEntries(200, 5), {});
    const std::string filter = folder.File("ranges.filter");
    const std::string error = ErrorOf([&] { BuildBreachFilter(ranges, filter, {}); });
    EXPECT_TRUE(error.starts_with("Cannot open the range file " + ranges + "/")) << error;
    EXPECT_TRUE(error.ends_with(".txt: No such file or directory")) << error;
    EXPECT_FALSE(std::filesystem::exists(filter));
}

TEST(OpenBreachList, RefusesATruncatedOrDamagedFilter)
{
    const TTempFolder folder;
    const std::string corpus = folder.File("corpus.txt");
    WriteText(corpus, CorpusText(PasswordEntries(500), {}));
    const std::string filter = folder.File("filter");
    BuildBreachFilter(corpus, filter, {});
    std::ifstream file(filter, std::ios::binary);
    const std::string whole{std::istreambuf_iterator<char>(file), {}};
    const struct
    {
        const char* name;
        std::string bytes;
        const char* error;
    } cases[] = {
        {"cut in the header", whole.substr(0, 40), " is truncated."},
        {"cut in the fingerprints", whole.substr(0, whole.size() - 1), " is truncated."},
        {"header changed", whole.substr(0, 30) + "\x7F" + whole.substr(31), " is damaged."},
        {"bytes after the end", whole + "x", " is damaged."},
        {"another version", whole.substr(0, 8) + "\x02" + whole.substr(9),
         " was made by another version of Kestrix."},
    };
    for (const auto& c : cases) {
        const std::string path = folder.File("broken");
        WriteText(path, c.bytes);
        EXPECT_EQ(ErrorOf([&] { (void)OpenBreachList(path); }),
                  "The breach filter " + path + c.error)
            << c.name;
    }
}

TEST(TBreachList, AnswersLookupsFromSeveralThreadsAtOnce)
{
    const TTempFolder folder;
    const std::vector<TEntry> entries = PasswordEntries(2000);
    const std::string corpus = folder.File("corpus.txt");
    WriteText(corpus, CorpusText(entries, {true, true, true}));
    const std::string ranges = folder.File("ranges");
    WriteRanges(ranges, entries, {});
    const std::string filter = folder.File("filter");
    BuildBreachFilter(corpus, filter, {});
    for (const std::string& path : {corpus, ranges, filter}) {
        const std::unique_ptr<TBreachList> list = OpenBreachList(path);
        std::vector<int> found(4);
        std::vector<std::thread> threads;
        for (std::size_t thread = 0; thread < found.size(); ++thread) {
            threads.emplace_back([&, thread] {
                for (const TEntry& entry : entries) {
                    found[thread] += list->Find(entry.Hash).has_value();
                }
            });
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
        EXPECT_EQ(found, std::vector<int>(4, static_cast<int>(entries.size()))) << path;
    }
}

}  // namespace
}  // namespace kestrix
