#pragma once

#include <algorithm>
#include <cstddef>
#include <type_traits>
#include <vector>

namespace kestrix {

// Makes room in items for at least extra more elements, doubling its capacity as push_back
// would, but moves the elements across one step at a time, calling askNow() after each: a
// vector of millions grows without a long stretch in which a rating cannot be told to give
// up. False, items unchanged, when askNow answered true.
template <typename T, typename TAskNow>
[[nodiscard]] bool ReserveStepwise(std::vector<T>& items, std::size_t extra, TAskNow&& askNow)
{
    static_assert(std::is_trivially_copyable_v<T>);
    if (items.capacity() - items.size() >= extra) {
        return true;
    }
    std::vector<T> bigger;
    // Reserving only maps the memory: its pages are first touched, a step at a time, below.
    bigger.reserve(std::max(2 * items.capacity(), items.size() + extra));
    for (const T& item : items) {
        bigger.push_back(item);
        if (askNow()) {
            return false;
        }
    }
    items.swap(bigger);
    return true;
}

}  // namespace kestrix
