#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/unitLeak.h"

namespace kestrix {

// Writes a breach corpus as it is downloaded, a single file of "HEX40:COUNT" lines ordered by
// hash and ended by CR LF: the SHA-1 of each password with its count, among a few hundred
// other hashes drawn from a fixed seed.
inline void WriteBreachCorpus(const std::string& path,
                              const std::vector<std::pair<std::string, std::uint64_t>>& passwords)
{
    const auto line = [](const TSha1Digest& hash, std::uint64_t count) {
        std::string text;
        for (const std::uint8_t byte : hash) {
            char pair[3];
            std::snprintf(pair, sizeof pair, "%02X", byte);
            text += pair;
        }
        return text + ":" + std::to_string(count) + "\r\n";
    };
    std::vector<std::string> lines;
    for (const auto& [password, count] : passwords) {
        lines.push_back(line(LeakHash(password), count));
    }
    std::mt19937 random(20240615);
    for (int index = 0; index < 300; ++index) {
        TSha1Digest hash{};
        for (std::uint8_t& byte : hash) {
            byte = static_cast<std::uint8_t>(random());
        }
        lines.push_back(line(hash, 1 + random() % 1000));
    }
    std::sort(lines.begin(), lines.end());
    std::ofstream file(path, std::ios::binary);
    for (const std::string& text : lines) {
        file << text;
    }
}

}  // namespace kestrix
