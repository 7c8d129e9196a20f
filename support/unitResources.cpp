/*
 * Resolves resource names to byte arrays linked into the program; only DIC is known.
 */
#include "support/unitResources.h"

#include <cstddef>
#include <stdexcept>

namespace kestrix {

extern const unsigned char kResourceDIC[];
extern const std::size_t kResourceDICSize;

std::string_view GetRawResource(std::string_view name)
{
    if (name == "DIC") {
        // A view of the array itself, with nothing copied.
        return {reinterpret_cast<const char*>(kResourceDIC), kResourceDICSize};
    }
    throw std::runtime_error("Resource not found");
}

}  // namespace kestrix
