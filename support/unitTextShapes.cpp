#include "support/unitTextShapes.h"

#include <cstddef>

namespace kestrix {

namespace {

// The number of the placeholder at text[at], or 0 where none starts there.
int PlaceholderAt(std::string_view text, std::size_t at)
{
    if (text[at] != '%' || at + 1 >= text.size() || text[at + 1] < '1' || text[at + 1] > '9') {
        return 0;
    }
    return text[at + 1] - '0';
}

}  // namespace

std::string FillPlaceholders(std::string_view text, std::span<const std::string> parts)
{
    // Room for every part at once: the parts may quote a password, and a buffer that grew would
    // leave a copy of them behind.
    std::size_t size = text.size();
    for (const std::string& part : parts) {
        size += part.size();
    }
    std::string result;
    result.reserve(size);
    for (std::size_t at = 0; at < text.size(); ++at) {
        const int number = PlaceholderAt(text, at);
        if (number == 0 || static_cast<std::size_t>(number) > parts.size()) {
            result += text[at];
            continue;
        }
        result += parts[static_cast<std::size_t>(number) - 1];
        ++at;
    }
    return result;
}

std::optional<std::vector<std::string>> MatchShape(std::string_view shape, std::string_view line)
{
    // Most shapes part from the line in their first words: turned away before any other work,
    // as a rating's lines are matched against a whole table of shapes each.
    if (!line.starts_with(shape.substr(0, shape.find('%')))) {
        return std::nullopt;
    }
    // The shape as literal pieces with a placeholder between each two.
    std::vector<std::string_view> pieces;
    std::vector<int> numbers;
    std::size_t from = 0;
    for (std::size_t at = 0; at < shape.size(); ++at) {
        if (const int number = PlaceholderAt(shape, at); number != 0) {
            pieces.push_back(shape.substr(from, at - from));
            numbers.push_back(number);
            from = at + 2;
            ++at;
        }
    }
    pieces.push_back(shape.substr(from));

    const std::string_view first = pieces.front();
    const std::string_view last = pieces.back();
    if (numbers.empty()) {
        return line == shape ? std::optional<std::vector<std::string>>(std::vector<std::string>{})
                             : std::nullopt;
    }
    if (line.size() < first.size() + last.size() || !line.starts_with(first) ||
        !line.ends_with(last)) {
        return std::nullopt;
    }
    // Between the fixed ends, each inner piece is taken at its last place that leaves room for
    // the pieces after it: the parts before it then hold as much as they can.
    std::vector<std::string_view> found(numbers.size());
    std::size_t end = line.size() - last.size();
    for (std::size_t piece = pieces.size() - 2; piece > 0; --piece) {
        const std::string_view middle = line.substr(first.size(), end - first.size());
        const std::size_t place = middle.rfind(pieces[piece]);
        if (place == std::string_view::npos) {
            return std::nullopt;
        }
        const std::size_t start = first.size() + place;
        found[piece] =
            line.substr(start + pieces[piece].size(), end - start - pieces[piece].size());
        end = start;
    }
    found[0] = line.substr(first.size(), end - first.size());

    std::vector<std::string> parts(numbers.size());
    for (std::size_t index = 0; index < numbers.size(); ++index) {
        const auto number = static_cast<std::size_t>(numbers[index]);
        if (number > parts.size()) {
            return std::nullopt;
        }
        parts[number - 1] = std::string(found[index]);
    }
    return parts;
}

}  // namespace kestrix
