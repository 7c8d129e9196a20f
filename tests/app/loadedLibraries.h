/*
 * Tells whether a library is loaded by walking every object mapped into the process with
 * dl_iterate_phdr and looking for part in each object's path.
 */
#pragma once

#include <link.h>

#include <string_view>

namespace kestrix {

// Whether a library whose path contains part is loaded into this process.
[[nodiscard]] inline bool LibraryLoaded(std::string_view part)
{
    struct TSearch
    {
        std::string_view Part;
        bool Found = false;
    } search{part};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto& search = *static_cast<TSearch*>(data);
            search.Found = search.Found || (info->dlpi_name != nullptr &&
                                            std::string_view(info->dlpi_name).find(search.Part) !=
                                                std::string_view::npos);
            // Returning 0 lets the walk go on over all objects; once Found is true it stays true,
            // and an object with a null name is passed over.
            return 0;
        },
        &search);
    return search.Found;
}

}  // namespace kestrix
