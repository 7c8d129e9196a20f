#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <thread>

#include "engine/unitPasswordAnalyser.h"
#include "engine/unitPasswordRoutines.h"
#include "engine/unitWordIndex.h"

namespace kestrix {

// The dictionary search done the plain way: every entry in stored order, a substring test
// each, the processor yielded after every entry and the predicate asked at most every
// 100 ms. The index must answer exactly what this answers. The yield changes no answer, and
// on a busy machine it costs a few microseconds per entry, so bulk comparisons leave it out.
inline std::string_view LinearFindDictionaryWord(std::string_view text, const TWordIndex& words,
                                                 const TAbortPredicate& isAborted = {},
                                                 bool yield = true)
{
    using TClock = std::chrono::steady_clock;
    const std::string lowered = LowerCaseAscii(text);
    std::string_view result;
    std::size_t bestLength = 0;
    TClock::time_point lastCheck = TClock::now();
    for (int index = 0; index < words.Count(); ++index) {
        if (TClock::now() - lastCheck > std::chrono::milliseconds(100)) {
            if (isAborted && isAborted()) {
                return result;
            }
            lastCheck = TClock::now();
        }
        const std::string_view word = words.GetWord(index);
        if (word == lowered) {
            return word;
        }
        if (word.size() > bestLength && lowered.find(word) != std::string::npos) {
            result = word;
            bestLength = word.size();
        }
        if (yield) {
            std::this_thread::yield();
        }
    }
    return result;
}

}  // namespace kestrix
