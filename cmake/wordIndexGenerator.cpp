// Build-time tool: builds the word index over a word list and writes it as a C++ source of
// read-only arrays that defines SharedWordIndex(), so that the program never builds it.
// Usage: wordIndexGenerator LIST OUTPUT

#include <cstdint>
#include <fstream>
#include <iostream>
#include <iterator>
#include <span>
#include <sstream>
#include <string>

#include "engine/unitWordIndex.h"

namespace {

using kestrix::TWordIndex;

// Writes an array with one element more than values (the last a zero), so that an empty
// table still makes a valid array.
template <typename TValue>
void WriteArray(std::ostream& out, const char* type, const char* name,
                std::span<const TValue> values)
{
    out << "constexpr " << type << ' ' << name << '[' << values.size() + 1 << "] = {";
    std::size_t column = 0;
    for (const TValue value : values) {
        out << (column++ % 16 == 0 ? "\n    " : " ") << +value << ',';
    }
    out << "\n    0};\n";
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: wordIndexGenerator LIST OUTPUT\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::string list((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
        std::cerr << "wordIndexGenerator: Cannot read " << argv[1] << '\n';
        return 1;
    }
    const TWordIndex index(list);
    const TWordIndex::TTables& tables = index.GetTables();

    std::ostringstream out;
    out << "// Made from the word list by wordIndexGenerator when the program was built.\n\n"
           "#include <cstdint>\n#include <string_view>\n\n"
           "#include \"engine/unitWordIndex.h\"\n\n"
           "namespace kestrix {\nnamespace {\n\n";
    const std::span<const unsigned char> words(
        reinterpret_cast<const unsigned char*>(tables.Words.data()), tables.Words.size());
    WriteArray(out, "unsigned char", "kWords", words);
    WriteArray(out, "std::uint32_t", "kWordStarts", tables.WordStarts);
    WriteArray(out, "std::uint8_t", "kSymbols", tables.Symbols);
    WriteArray(out, "std::uint32_t", "kFirstEdge", tables.FirstEdge);
    WriteArray(out, "std::uint8_t", "kEdgeSymbols", tables.EdgeSymbols);
    WriteArray(out, "std::int32_t", "kNodeEntries", tables.NodeEntries);
    WriteArray(out, "std::int32_t", "kRootChildren", tables.RootChildren);
    out << "\n}  // namespace\n\n"
           "const TWordIndex& SharedWordIndex()\n{\n"
           "    static const TWordIndex index(TWordIndex::TTables{\n"
           "        std::string_view(reinterpret_cast<const char*>(kWords), "
        << tables.Words.size() << "),\n        {kWordStarts, " << tables.WordStarts.size()
        << "},\n        {kSymbols, " << tables.Symbols.size() << "},\n        {kFirstEdge, "
        << tables.FirstEdge.size() << "},\n        {kEdgeSymbols, " << tables.EdgeSymbols.size()
        << "},\n        {kNodeEntries, " << tables.NodeEntries.size()
        << "},\n        {kRootChildren, " << tables.RootChildren.size()
        << "},\n    });\n    return index;\n}\n\n}  // namespace kestrix\n";

    // Written only when it changed, so that an unchanged list recompiles nothing.
    std::ifstream previous(argv[2], std::ios::binary);
    const std::string old((std::istreambuf_iterator<char>(previous)),
                          std::istreambuf_iterator<char>());
    if (old == out.str()) {
        return 0;
    }
    std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
    file << out.str();
    file.close();
    if (!file) {
        std::cerr << "wordIndexGenerator: Cannot write " << argv[2] << '\n';
        return 1;
    }
    return 0;
}
