#include "support/unitVersion.h"

namespace kestrix {
namespace {

// Function-local, so the texts exist whenever they are first touched, whatever the order in
// which the program's files are initialised.
std::string& VersionText()
{
    static std::string text;
    return text;
}

std::string& BuildText()
{
    static std::string text;
    return text;
}

}  // namespace

std::string ExtractField(std::string_view text, int index, char separator)
{
    if (index < 0) {
        return {};
    }
    std::size_t start = 0;
    for (int field = 0; field < index; ++field) {
        const std::size_t end = text.find(separator, start);
        if (end == std::string_view::npos) {
            return {};
        }
        start = end + 1;
    }
    const std::size_t end = text.find(separator, start);
    return std::string(text.substr(start, end == std::string_view::npos ? end : end - start));
}

std::string_view FileVersion()
{
    return KESTRIX_FILE_VERSION;
}

void ReadApplicationVersion() noexcept
{
    ReadApplicationVersion(FileVersion());
}

void ReadApplicationVersion(std::string_view fileVersion) noexcept
{
    try {
        BuildText().clear();
        if (fileVersion.empty()) {
            return;  // no usable version: the About box shows empty texts
        }
        VersionText() = ExtractField(fileVersion, 0, '.') + "." + ExtractField(fileVersion, 1, '.');
        BuildText() = ExtractField(fileVersion, 3, '.');
    } catch (...) {
        // Only memory can fail here; the program starts without the texts.
    }
}

void ClearApplicationVersion() noexcept
{
    VersionText().clear();
    BuildText().clear();
}

const std::string& ApplicationVersion()
{
    return VersionText();
}

const std::string& ApplicationBuild()
{
    return BuildText();
}

}  // namespace kestrix
