#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/unitPasswordRoutines.h"

namespace kestrix {

struct TFoundRun
{
    std::int32_t Length;
    std::string Run;
    bool operator==(const TFoundRun&) const = default;
};

// The run search done the plain way: FindSequence over the whole text again after every run,
// until it finds none, the last answer (0 or 1) included. The one-pass search must answer
// exactly what this answers, and blank the text alike.
inline std::vector<TFoundRun> RescanFindRuns(std::string& text, std::string_view reference)
{
    std::vector<TFoundRun> found;
    for (;;) {
        TFoundRun next;
        next.Length = FindSequence(text, reference, next.Run);
        found.push_back(next);
        if (next.Length <= 1) {
            return found;
        }
    }
}

}  // namespace kestrix
