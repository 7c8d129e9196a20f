# Script mode: writes OUTPUT, a C++ source holding the bytes of INPUT as the array
# kestrix::kResource<NAME> and its size kestrix::kResource<NAME>Size.
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" hexLength)
math(EXPR size "${hexLength} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)"
       "\\1\n" bytes "${bytes}")
file(WRITE ${OUTPUT}
"#include <cstddef>\n\n"
"namespace kestrix {\n"
"// One byte more than the data, so an empty file still makes a valid array.\n"
"extern const unsigned char kResource${NAME}[${size} + 1] = {\n${bytes}0};\n"
"extern const std::size_t kResource${NAME}Size = ${size};\n"
"}  // namespace kestrix\n")
