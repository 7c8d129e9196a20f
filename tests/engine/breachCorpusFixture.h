#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/unitLeak.h"

namespace kestrix {

// A line of a breach corpus: a hash and how often it was seen.
struct TBreachEntry
{
    TSha1Digest Hash{};
    std::uint64_t Count = 0;
};

inline bool operator<(const TBreachEntry& one, const TBreachEntry& other)
{
    return one.Hash < other.Hash;
}

// The hash in hexadecimal digits, from the digit at from on.
inline std::string HexText(const TSha1Digest& hash, bool lower = false, std::size_t from = 0)
{
    std::string text;
    for (const std::uint8_t byte : hash) {
        char pair[3];
        std::snprintf(pair, sizeof pair, lower ? "%02x" : "%02X", byte);
        text += pair;
    }
    return text.substr(from);
}

// How a corpus is written: the case of its digits and its line endings.
struct TCorpusLayout
{
    bool Lower = false;
    bool CrLf = false;
    bool FinalLineFeed = true;
};

// The text of entries as "DIGITS:COUNT" lines, each hash from the digit at from on.
inline std::string CorpusText(const std::vector<TBreachEntry>& entries, const TCorpusLayout& layout,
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

inline void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// The range folder of entries as the downloader writes it: one "XXXXX.txt" per five-digit
// prefix holding the rest of each hash, in the case asked for.
inline void WriteRanges(const std::string& folder, const std::vector<TBreachEntry>& entries,
                        const TCorpusLayout& layout)
{
    std::map<std::string, std::vector<TBreachEntry>> ranges;
    for (const TBreachEntry& entry : entries) {
        ranges[HexText(entry.Hash, layout.Lower).substr(0, 5)].push_back(entry);
    }
    std::filesystem::create_directories(folder);
    for (const auto& [prefix, range] : ranges) {
        WriteText(folder + "/" + prefix + ".txt", CorpusText(range, layout, 5));
    }
}

// The SHA-1 of each password with its count, among a few hundred other hashes drawn from a
// fixed seed, ordered by hash.
inline std::vector<TBreachEntry> BreachEntries(
    const std::vector<std::pair<std::string, std::uint64_t>>& passwords)
{
    std::vector<TBreachEntry> entries;
    for (const auto& [password, count] : passwords) {
        entries.push_back({LeakHash(password), count});
    }
    std::mt19937 random(20240615);
    for (int index = 0; index < 300; ++index) {
        TBreachEntry entry;
        for (std::uint8_t& byte : entry.Hash) {
            byte = static_cast<std::uint8_t>(random());
        }
        entry.Count = 1 + random() % 1000;
        entries.push_back(entry);
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

// Writes a breach corpus as it is downloaded, a single file ordered by hash and ended by
// CR LF, of BreachEntries(passwords).
inline void WriteBreachCorpus(const std::string& path,
                              const std::vector<std::pair<std::string, std::uint64_t>>& passwords)
{
    WriteText(path, CorpusText(BreachEntries(passwords), {false, true, true}));
}

}  // namespace kestrix
