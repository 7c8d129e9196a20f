#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/unitBreachCorpus.h"
#include "engine/unitBreachFilter.h"
#include "engine/unitBreachList.h"
#include "tests/engine/breachCorpusFixture.h"
#include "tests/model/tempFolder.h"

namespace kestrix {
namespace {

// Hashes of real passwords, so that the lookups run on real SHA-1 values, and their counts.
std::vector<TBreachEntry> PasswordEntries(int number)
{
    std::vector<TBreachEntry> entries;
    for (int index = 0; index < number; ++index) {
        entries.push_back({LeakHash("password" + std::to_string(index)),
                           static_cast<std::uint64_t>(index * 7 + 1)});
    }
    entries.push_back({LeakHash("P@ssw0rd2024!"), 52256});
    std::sort(entries.begin(), entries.end());
    return entries;
}

// Seeded random hashes, some sharing their first five digits, so that range files hold
// several lines.
std::vector<TBreachEntry> RandomEntries(int number, std::uint32_t seed)
{
    std::mt19937_64 random(seed);
    std::vector<TBreachEntry> entries(static_cast<std::size_t>(number));
    for (TBreachEntry& entry : entries) {
        for (std::uint8_t& byte : entry.Hash) {
            byte = static_cast<std::uint8_t>(random());
        }
        entry.Count = 1 + random() % 1000;
    }
    std::sort(entries.begin(), entries.end());
    return entries;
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
// The answers to entries' hashes, looked up as one batch.
std::vector<std::optional<TLeak>> FindAll(const TBreachList& list,
                                          const std::vector<TBreachEntry>& entries)
{
    std::vector<TSha1Digest> hashes;
    hashes.reserve(entries.size());
    for (const TBreachEntry& entry : entries) {
        hashes.push_back(entry.Hash);
    }
    std::vector<std::optional<TLeak>> found(hashes.size());
    list.FindEach(hashes, found);
    return found;
}

void ExpectFindsExactly(const TBreachList& list, const std::vector<TBreachEntry>& entries,
                        TLeakSource source)
{
    for (const TBreachEntry& entry : entries) {
        const std::optional<TLeak> leak = list.Find(entry.Hash);
        ASSERT_TRUE(leak.has_value()) << HexText(entry.Hash, false);
        EXPECT_EQ(leak->Source, source);
        EXPECT_EQ(leak->Count, source == TLeakSource::Corpus
                                   ? std::optional<std::uint64_t>(entry.Count)
                                   : std::nullopt);
    }
    // A batch in no order, with hashes twice and the ends of the hash range, gets the
    // answers of lookups one by one.
    TSha1Digest below{};
    TSha1Digest top;
    top.fill(0xFF);
    std::vector<TSha1Digest> batch = {below, top, top};
    for (const TBreachEntry& entry : entries) {
        batch.push_back(entry.Hash);
        batch.push_back(Above(entry.Hash));
    }
    batch.push_back(entries.front().Hash);
    std::shuffle(batch.begin(), batch.end(), std::mt19937(7));
    std::vector<std::optional<TLeak>> found(batch.size());
    list.FindEach(batch, found);
    for (std::size_t index = 0; index < batch.size(); ++index) {
        const std::optional<TLeak> alone = list.Find(batch[index]);
        ASSERT_EQ(found[index].has_value(), alone.has_value()) << HexText(batch[index], false);
        if (alone) {
            EXPECT_EQ(found[index]->Source, alone->Source);
            EXPECT_EQ(found[index]->Count, alone->Count);
        }
    }
    if (source != TLeakSource::Corpus) {
        return;  // a filter may find an absent hash now and then: measured apart
    }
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
    const std::vector<TBreachEntry> entries = PasswordEntries(3000);
    const TCorpusLayout layouts[] = {
        {false, false, true}, {true, false, true},  {false, true, true},
        {true, true, true},   {false, true, false}, {true, false, false},
    };
    for (const TCorpusLayout& layout : layouts) {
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
    const std::vector<TBreachEntry> entries = {{LeakHash("password"), 9659365}};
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
    std::vector<TBreachEntry> entries = PasswordEntries(3000);
    std::reverse(entries.begin(), entries.end());
    const std::string path = folder.File("reversed.txt");
    WriteText(path, CorpusText(entries, {}));
    const std::unique_ptr<TBreachList> list = OpenBreachList(path);
    int refused = 0;
    for (const TBreachEntry& entry : entries) {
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
    std::vector<TSha1Digest> batch;
    for (const TBreachEntry& entry : entries) {
        batch.push_back(entry.Hash);
    }
    std::vector<std::optional<TLeak>> found(batch.size());
    EXPECT_EQ(ErrorOf([&] { list->FindEach(batch, found); }),
              "The breach list " + path + " is not ordered by hash.");
}

// Lines in runs that share their first ten digits, as neighbours in a corpus of a billion
// lines do: nothing about their first digits may make a batch call the file unordered.
TEST(OpenBreachList, ABatchFindsNeighboursThatShareTheirFirstDigits)
{
    const TTempFolder folder;
    std::vector<TBreachEntry> entries;
    std::mt19937_64 random(11);
    for (const TBreachEntry& leader : RandomEntries(300, 12)) {
        for (int index = 0; index < 20; ++index) {
            TBreachEntry entry = leader;
            for (std::size_t byte = 5; byte < entry.Hash.size(); ++byte) {
                entry.Hash[byte] = static_cast<std::uint8_t>(random());
            }
            entries.push_back(entry);
        }
    }
    std::sort(entries.begin(), entries.end());
    entries.erase(std::unique(entries.begin(), entries.end(),
                              [](const TBreachEntry& one, const TBreachEntry& other) {
                                  return one.Hash == other.Hash;
                              }),
                  entries.end());
    const std::string path = folder.File("corpus.txt");
    WriteText(path, CorpusText(entries, {}));
    ExpectFindsExactly(*OpenBreachList(path), entries, TLeakSource::Corpus);
}

// Hashes far from uniformly spread, as in no real corpus: where guesses from the spread go
// wrong, halving still finds every line.
TEST(OpenBreachList, FindsEveryEntryOfAFileNotSpreadAsHashesAre)
{
    const TTempFolder folder;
    std::vector<TBreachEntry> entries = RandomEntries(3000, 5);
    for (std::size_t index = 0; index + 3 < entries.size(); ++index) {
        entries[index].Hash[0] = entries[index].Hash[1] = entries[index].Hash[2] = 0;
    }
    std::sort(entries.begin(), entries.end());
    const std::string path = folder.File("corpus.txt");
    WriteText(path, CorpusText(entries, {}));
    ExpectFindsExactly(*OpenBreachList(path), entries, TLeakSource::Corpus);
}

// Cut short by another program while in use (a download or a build started again over it):
// a batch and a single lookup say so rather than answer from what is left or fault on pages
// no longer there.
TEST(OpenBreachList, LookupsTellAFileCutShortWhileInUse)
{
    const TTempFolder folder;
    const std::vector<TBreachEntry> entries = PasswordEntries(3000);
    const std::string corpus = folder.File("corpus.txt");
    WriteText(corpus, CorpusText(entries, {}));
    const std::string filter = folder.File("corpus.filter");
    BuildBreachFilter(corpus, filter, {});
    const struct
    {
        std::string path;
        std::string subject;
    } cases[] = {{corpus, "The breach list "}, {filter, "The breach filter "}};
    for (const auto& c : cases) {
        const std::unique_ptr<TBreachList> list = OpenBreachList(c.path);
        // What is left of the filter holds none of its fingerprints.
        std::filesystem::resize_file(
            c.path, c.path == filter ? 64 : std::filesystem::file_size(c.path) / 2);
        const std::string error =
            c.subject + c.path + " is truncated: it was cut short while in use.";
        EXPECT_EQ(ErrorOf([&] { (void)FindAll(*list, entries); }), error);
        EXPECT_EQ(ErrorOf([&] { (void)list->Find(entries.back().Hash); }), error);
    }
}

TEST(OpenBreachList, FindsEveryEntryOfARangeFolderInEitherCase)
{
    const TTempFolder folder;
    // Three prefixes hold many entries each, as in a real download; the rest one or two.
    std::vector<TBreachEntry> entries = RandomEntries(600, 7);
    for (std::size_t index = 0; index < 300; ++index) {
        const std::uint8_t prefixes[][3] = {
            {0x00, 0x00, 0x0F}, {0xAB, 0xCD, 0xEF}, {0xFF, 0xFF, 0xFF}};
        const auto& prefix = prefixes[index % 3];
        entries[index].Hash[0] = prefix[0];
        entries[index].Hash[1] = prefix[1];
        entries[index].Hash[2] =
            static_cast<std::uint8_t>((prefix[2] & 0xF0) | (entries[index].Hash[2] & 0x0F));
    }
    std::sort(entries.begin(), entries.end());
    for (const TCorpusLayout& layout :
         {TCorpusLayout{false, true, true}, TCorpusLayout{true, false, false}}) {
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
    const std::vector<TBreachEntry> entries = RandomEntries(kEntries, 2026);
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
    const std::vector<std::optional<TLeak>> answers = FindAll(*list, RandomEntries(1000000, 99));
    const auto found =
        std::count_if(answers.begin(), answers.end(),
                      [](const std::optional<TLeak>& leak) { return leak.has_value(); });
    EXPECT_LE(found, 40);
    EXPECT_GE(found, 1);  // zero would mean the fingerprints are not the ones looked up
}

// Keys split by their leading bits, some partitions left without any: every key is found in
// its own partition, and an empty partition finds nothing.
TEST(TBreachFilterWriter, FindsEveryKeyInItsOwnPartition)
{
    const TTempFolder folder;
    std::vector<TBreachEntry> entries = RandomEntries(40000, 11);
    // Leading digits 3 to B stay empty.
    std::erase_if(entries, [](const TBreachEntry& entry) {
        return entry.Hash[0] >= 0x30 && entry.Hash[0] < 0xC0;
    });
    const std::string filter = folder.File("partitioned.filter");
    // An estimate of 64 million entries makes 16 partitions.
    TBreachFilterWriter writer(filter, std::uint64_t{1} << 26);
    for (const TBreachEntry& entry : entries) {
        writer.Add(LeadingKey(entry.Hash));
    }
    writer.Write();
    EXPECT_EQ(writer.Entries(), entries.size());
    const std::unique_ptr<TBreachList> list = OpenBreachList(filter);
    ExpectFindsExactly(*list, entries, TLeakSource::Filter);
    int inEmpty = 0;
    int elsewhere = 0;
    const std::vector<TBreachEntry> absent = RandomEntries(400000, 12);
    const std::vector<std::optional<TLeak>> answers = FindAll(*list, absent);
    for (std::size_t index = 0; index < absent.size(); ++index) {
        const bool empty = absent[index].Hash[0] >= 0x30 && absent[index].Hash[0] < 0xC0;
        (empty ? inEmpty : elsewhere) += answers[index].has_value();
    }
    EXPECT_EQ(inEmpty, 0);
    // Small partitions peel with room to spare, but the rate stays that of the fingerprints:
    // about 3 of the 175,000 absent hashes outside the empty ones.
    EXPECT_LE(elsewhere, 20);
}

// Nothing is written from a corpus that turns out broken while it is read.
TEST(BuildBreachFilter, RefusesABrokenCorpusWritingNothing)
{
    const TTempFolder folder;
    const std::string ranges = folder.File("ranges");
    WriteRanges(ranges, RandomEntries(200, 5), {});
    std::vector<TBreachEntry> entries = PasswordEntries(300);
    std::reverse(entries.begin() + 100, entries.begin() + 200);
    const std::string unordered = folder.File("unordered.txt");
    WriteText(unordered, CorpusText(entries, {}));
    // Range files are read in the order of their prefixes: 00000.txt, here out of order.
    const std::string unorderedRanges = folder.File("unordered-ranges");
    std::filesystem::create_directories(unorderedRanges);
    WriteText(unorderedRanges + "/00000.txt",
              std::string(35, 'B') + ":1\r\n" + std::string(35, 'A') + ":1\r\n");
    const struct
    {
        std::string source;
        std::string start;
        std::string end;
    } cases[] = {
        {ranges, "Cannot open the range file " + ranges + "/", ".txt: No such file or directory"},
        {unordered, "The breach list " + unordered + " is not ordered by hash.", ""},
        {unorderedRanges,
         "The range file " + unorderedRanges + "/00000.txt is not ordered by hash.", ""},
    };
    for (const auto& c : cases) {
        const std::string filter = folder.File("broken.filter");
        const std::string error = ErrorOf([&] { BuildBreachFilter(c.source, filter, {}); });
        EXPECT_TRUE(error.starts_with(c.start)) << error;
        EXPECT_TRUE(error.ends_with(c.end)) << error;
        EXPECT_FALSE(std::filesystem::exists(filter));
    }
}

// Cut short by another program while the build reads it: the build says so and writes nothing,
// where reading through a mapping ended the program on pages no longer there.
TEST(BuildBreachFilter, TellsASourceCutShortDuringTheBuild)
{
    const TTempFolder folder;
    const std::string corpus = folder.File("corpus.txt");
    const std::string text = CorpusText(RandomEntries(200000, 3), {});
    ASSERT_GT(text.size(), std::size_t{8} << 20);  // read in more than one piece
    WriteText(corpus, text);
    const std::string filter = folder.File("corpus.filter");
    // In the middle of a line well past what has been read.
    const std::size_t cut = text.find('\n', text.size() * 3 / 4) + 10;
    bool cutShort = false;
    const std::string error = ErrorOf([&] {
        BuildBreachFilter(corpus, filter, [&](std::uint64_t, std::uint64_t) {
            if (!cutShort) {
                std::filesystem::resize_file(corpus, cut);
                cutShort = true;
            }
        });
    });
    EXPECT_TRUE(cutShort);
    EXPECT_EQ(error, "The breach list " + corpus + " is truncated: its last line is incomplete.");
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
        {"the older format", whole.substr(0, 8) + "\x01" + whole.substr(9),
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
    const std::vector<TBreachEntry> entries = PasswordEntries(2000);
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
                for (const TBreachEntry& entry : entries) {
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
