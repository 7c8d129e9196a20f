#pragma once

#include <cstddef>
#include <string_view>

namespace kestrix {

// One of the pictures, decoded when the program was built, exactly as the toolkit's PNG reader
// gives it: reading a PNG at start costs the first paint the reader's set-up (a look through
// every image plugin's description) and the decoding of each picture shown.
struct TPictureData
{
    const char* Name;  // the file name without ".png"
    int Width;
    int Height;
    int BytesPerLine;
    int Format;                  // a QImage::Format
    const unsigned int* Colors;  // ARGB; indexed pictures only, else null
    int ColorCount;
    const unsigned char* Pixels;
    const unsigned char* ColorSpace;  // an ICC profile where the file names a colour space
    int ColorSpaceSize;
};

// Null when no picture has that name.
[[nodiscard]] const TPictureData* FindPictureData(std::string_view name);

}  // namespace kestrix
