#pragma once

#include <cstddef>
#include <string_view>

namespace kestrix {

// One of the embedded pictures, decoded when the program was built, exactly as the toolkit's
// PNG reader gave it: reading a PNG at run time makes the toolkit load every image plugin it
// has before it turns to its own reader.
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
