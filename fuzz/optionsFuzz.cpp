// Settings files come from outside: every byte sequence must read as a settings file and as
// a stored value without a fault, and what the program writes must read back as written.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "model/unitOptions.h"

namespace {

void Expect(bool condition)
{
    if (!condition) {
        std::abort();  // the fuzzer and the replay both report an abort as a fault
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace kestrix;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    const std::string decoded = DecodeValue(bytes);
    Expect(decoded.size() <= bytes.size());
    const std::string stored = EncodeValue(bytes);
    Expect(stored.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos);
    Expect(DecodeValue(stored) == bytes);

    TOptionsList options;
    options.SetText(bytes);
    const int count = options.Count();
    for (const char* name : {"Length", "Number", "Chars", "Readable"}) {
        const int index = options.IndexOfName(name);
        Expect(index >= -1 && index < count);
        Expect(index >= 0 || options.ReadString(name).empty());
        (void)options.ReadBool(name);
    }
    options.WriteString("Length", "12");
    options.WriteString("Chars", bytes);
    options.WriteBool("Readable", true);

    const std::string text = options.GetText();
    TOptionsList again;
    again.SetText(text);
    Expect(again.GetText() == text);
    Expect(again.ReadString("Length") == "12");
    Expect(again.ReadString("Chars") == bytes);
    Expect(again.ReadBool("Readable"));
    return 0;
}
