// Run at build time: decodes the pictures with the toolkit's own PNG reader and writes them
// out as a source file of TPictureData. makePictureData OUTPUT PICTURE.png...
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include <QByteArray>
#include <QColorSpace>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

namespace {

// Writes each byte as a decimal literal followed by a comma and breaks the line after every 24th
// byte. A comma after the last element is valid in a C++ array initializer, so the caller can
// close the brace right after.
void WriteBytes(std::ofstream& out, const unsigned char* bytes, qsizetype count)
{
    // Room for the longest text one byte can give, "255,", plus the terminating zero.
    char number[8];
    for (qsizetype at = 0; at < count; ++at) {
        std::snprintf(number, sizeof number, "%u,", static_cast<unsigned>(bytes[at]));
        out << number << (at % 24 == 23 ? "\n" : "");
    }
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc < 2) {
        std::cerr << "usage: makePictureData OUTPUT PICTURE.png...\n";
        return 2;
    }
    // Truncated so that a rerun replaces the whole file. If the open fails, the later writes do
    // nothing and the check after close() reports it.
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out << "// Made by makePictureData from the embedded pictures; not to be edited.\n"
           "#include \"app/unitPictureData.h\"\n\n"
           "namespace kestrix {\n\nnamespace {\n\n";
    // Gathers one initializer per picture, in argument order. They are written after all the
    // arrays, because each entry refers to its arrays by name.
    std::string table;
    for (int at = 2; at < argc; ++at) {
        const QString file = QString::fromLocal8Bit(argv[at]);
        // The PNG reader is forced, whatever the file's extension says.
        QImageReader reader(file, "png");
        const QImage image = reader.read();
        if (image.isNull()) {
            std::cerr << "makePictureData: cannot read " << argv[at] << ": "
                      << reader.errorString().toStdString() << '\n';
            return 1;
        }
        // Numbered from 0 by the picture's place on the command line: the first picture, argv[2],
        // gives kPixels0 and kColorSpace0.
        const std::string index = std::to_string(at - 2);
        // Aligned to four bytes, as QImage aligns its own scan lines.
        out << "alignas(4) const unsigned char kPixels" << index << "[] = {\n";
        // The raw scan lines, padding included, so the bytes-per-line value written to the table
        // describes this data.
        WriteBytes(out, image.constBits(), image.sizeInBytes());
        out << "};\n";
        // A picture with no valid color profile, or with no palette, gets nullptr and a count of
        // zero in its entry.
        std::string profile = "nullptr";
        const QByteArray icc =
            image.colorSpace().isValid() ? image.colorSpace().iccProfile() : QByteArray();
        if (!icc.isEmpty()) {
            profile = "kColorSpace" + index;
            out << "const unsigned char " << profile << "[] = {\n";
            WriteBytes(out, reinterpret_cast<const unsigned char*>(icc.constData()), icc.size());
            out << "};\n";
        }
        std::string colors = "nullptr";
        if (!image.colorTable().isEmpty()) {
            colors = "kColors" + index;
            out << "const unsigned int " << colors << "[] = {";
            for (const QRgb color : image.colorTable()) {
                out << color << "u,";
            }
            out << "};\n";
        }
        // Entry order: name, width, height, bytes per line, the QImage::Format number, palette and
        // its count, pixels, profile and its byte count. completeBaseName drops only the last
        // suffix, so "a.b.png" becomes "a.b".
        table += "    {\"" + QFileInfo(file).completeBaseName().toStdString() + "\", " +
                 std::to_string(image.width()) + ", " + std::to_string(image.height()) + ", " +
                 std::to_string(image.bytesPerLine()) + ", " +
                 std::to_string(static_cast<int>(image.format())) + ", " + colors + ", " +
                 std::to_string(image.colorTable().size()) + ", kPixels" + index + ", " + profile +
                 ", " + std::to_string(icc.size()) + "},\n";
    }
    // The generated lookup compares names in table order and returns the first match, or nullptr
    // when none matches.
    out << "\nconst TPictureData kPictures[] = {\n"
        << table
        << "};\n\n}  // namespace\n\n"
           "const TPictureData* FindPictureData(std::string_view name)\n{\n"
           "    for (const TPictureData& picture : kPictures) {\n"
           "        if (name == picture.Name) {\n"
           "            return &picture;\n"
           "        }\n"
           "    }\n"
           "    return nullptr;\n"
           "}\n\n}  // namespace kestrix\n";
    // Closing flushes the file, so a failed write shows in the stream state tested next.
    out.close();
    if (!out) {
        std::cerr << "makePictureData: cannot write " << argv[1] << '\n';
        return 1;
    }
    return 0;
}
