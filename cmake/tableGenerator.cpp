// Build-time tool: turns a list the program carries into a C++ source of read-only arrays
// that defines the function handing out its ready-made form, so that the program never
// builds it: the word index (SharedWordIndex) or the common-password list
// (SharedCommonPasswordList).
// Usage: tableGenerator word-index|common-passwords LIST OUTPUT

#include <cstdint>
#include <fstream>
#include <iostream>
#include <iterator>
#include <span>
#include <sstream>
#include <string>
#include <string_view>

#include "engine/unitCommonPasswordList.h"
#include "engine/unitWordIndex.h"

namespace {

using kestrix::TCommonPasswordList;
using kestrix::TWordIndex;

// Writes an array with one element more than values (the last a zero), so that an empty
// table still makes a valid array.
template <typename TValue>
void WriteArray(std::ostream& out, const char* type, const char* name,
                std::span<const TValue> values)
{
    // The declared length counts the trailing zero: three values give [4].
    out << "constexpr " << type << ' ' << name << '[' << values.size() + 1 << "] = {";
    std::size_t column = 0;
    for (const TValue value : values) {
        // Sixteen values go on each line. The unary plus promotes unsigned char and std::uint8_t
        // to int, so bytes print as numbers and not as characters.
        out << (column++ % 16 == 0 ? "\n    " : " ") << +value << ',';
    }
    out << "\n    0};\n";
}

void WriteText(std::ostream& out, const char* name, std::string_view text)
{
    // Reading the text as unsigned bytes makes every byte print as 0 to 255, even where char is
    // signed and bytes above 7F hex would otherwise be negative.
    const std::span<const unsigned char> bytes(reinterpret_cast<const unsigned char*>(text.data()),
                                               text.size());
    WriteArray(out, "unsigned char", name, bytes);
}

void WriteWordIndex(std::ostream& out, std::string_view list)
{
    // The index is built here, at build time, and its tables are written out, so the generated
    // SharedWordIndex only wraps the arrays.
    const TWordIndex index(list);
    const TWordIndex::TTables& tables = index.GetTables();
    out << "#include \"engine/unitWordIndex.h\"\n\n"
           "namespace kestrix {\nnamespace {\n\n";
    WriteText(out, "kWords", tables.Words);
    WriteArray(out, "std::uint32_t", "kWordStarts", tables.WordStarts);
    WriteArray(out, "std::uint8_t", "kSymbols", tables.Symbols);
    WriteArray(out, "std::uint32_t", "kFirstEdge", tables.FirstEdge);
    WriteArray(out, "std::uint8_t", "kEdgeSymbols", tables.EdgeSymbols);
    WriteArray(out, "std::int32_t", "kNodeEntries", tables.NodeEntries);
    WriteArray(out, "std::int32_t", "kRootChildren", tables.RootChildren);
    WriteArray(out, "std::uint32_t", "kSteps", tables.Steps);
    WriteArray(out, "std::int32_t", "kPairChildren", tables.PairChildren);
    // Each span is given the table's own size and not the array's, so the trailing zero that
    // WriteArray adds stays outside it.
    out << "\n}  // namespace\n\n"
           "const TWordIndex& SharedWordIndex()\n{\n"
           "    static const TWordIndex index(TWordIndex::TTables{\n"
           "        std::string_view(reinterpret_cast<const char*>(kWords), "
        << tables.Words.size() << "),\n        {kWordStarts, " << tables.WordStarts.size()
        << "},\n        {kSymbols, " << tables.Symbols.size() << "},\n        {kFirstEdge, "
        << tables.FirstEdge.size() << "},\n        {kEdgeSymbols, " << tables.EdgeSymbols.size()
        << "},\n        {kNodeEntries, " << tables.NodeEntries.size()
        << "},\n        {kRootChildren, " << tables.RootChildren.size() << "},\n        {kSteps, "
        << tables.Steps.size() << "},\n        {kPairChildren, " << tables.PairChildren.size()
        << "},\n    });\n    return index;\n}\n\n}  // namespace kestrix\n";
}

void WriteCommonPasswordList(std::ostream& out, std::string_view list)
{
    // The list is parsed here and only its finished tables are written, so the generated
    // SharedCommonPasswordList only wraps the arrays.
    const TCommonPasswordList passwords(list);
    const TCommonPasswordList::TTables& tables = passwords.GetTables();
    out << "#include \"engine/unitCommonPasswordList.h\"\n\n"
           "namespace kestrix {\nnamespace {\n\n";
    WriteText(out, "kEntries", tables.Entries);
    WriteArray(out, "std::uint32_t", "kEntryStarts", tables.EntryStarts);
    WriteArray(out, "std::uint32_t", "kRanks", tables.Ranks);
    out << "\n}  // namespace\n\n"
           "const TCommonPasswordList& SharedCommonPasswordList()\n{\n"
           "    static const TCommonPasswordList list(TCommonPasswordList::TTables{\n"
           "        std::string_view(reinterpret_cast<const char*>(kEntries), "
        << tables.Entries.size() << "),\n        {kEntryStarts, " << tables.EntryStarts.size()
        << "},\n        {kRanks, " << tables.Ranks.size()
        << "},\n    });\n    return list;\n}\n\n}  // namespace kestrix\n";
}

}  // namespace

int main(int argc, char** argv)
{
    // With any argument count other than four, argv[1] is never read: kind stays empty and the
    // usage message follows.
    const std::string_view kind = argc == 4 ? argv[1] : "";
    if (kind != "word-index" && kind != "common-passwords") {
        std::cerr << "usage: tableGenerator word-index|common-passwords LIST OUTPUT\n";
        return 2;
    }
    std::ifstream in(argv[2], std::ios::binary);
    // The whole list is read as bytes. Reading to the end sets the end-of-file flag, so an error
    // is reported only when the stream failed without reaching the end, as when the file cannot be
    // opened.
    const std::string list((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
        std::cerr << "tableGenerator: Cannot read " << argv[2] << '\n';
        return 1;
    }

    std::ostringstream out;
    // Only the part after the last slash is kept: "data/words.txt" gives "words.txt". Without a
    // slash, rfind gives npos, npos + 1 wraps to 0, and the whole name is kept.
    out << "// Made from "
        << std::string_view(argv[2]).substr(std::string_view(argv[2]).rfind('/') + 1)
        << " by tableGenerator when the program was built.\n\n"
           "#include <cstdint>\n#include <string_view>\n\n";
    if (kind == "word-index") {
        WriteWordIndex(out, list);
    } else {
        WriteCommonPasswordList(out, list);
    }

    // Written only when it changed, so that an unchanged list recompiles nothing.
    std::ifstream previous(argv[3], std::ios::binary);
    // A missing output file leaves old empty. The generated text is never empty, so the file is
    // then always written.
    const std::string old((std::istreambuf_iterator<char>(previous)),
                          std::istreambuf_iterator<char>());
    if (old == out.str()) {
        return 0;
    }
    std::ofstream file(argv[3], std::ios::binary | std::ios::trunc);
    file << out.str();
    // Closing before the check makes a failure while flushing the written bytes show in the
    // stream's state and be reported.
    file.close();
    if (!file) {
        std::cerr << "tableGenerator: Cannot write " << argv[3] << '\n';
        return 1;
    }
    return 0;
}
