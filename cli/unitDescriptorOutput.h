#pragma once

#include <streambuf>
#include <vector>

namespace kestrix {

// A buffered output stream buffer over a file descriptor that keeps the reason of the first
// failed write, which a standard stream forgets: a script is told why its results are missing.
class TDescriptorOutput final : public std::streambuf
{
public:
    explicit TDescriptorOutput(int descriptor);
    ~TDescriptorOutput() override;
    TDescriptorOutput(const TDescriptorOutput&) = delete;
    TDescriptorOutput& operator=(const TDescriptorOutput&) = delete;

    // The errno of the first write that failed; 0 while all went out.
    [[nodiscard]] int Error() const { return FirstError; }

protected:
    int_type overflow(int_type ch) override;
    // A block larger than the buffer goes straight to the descriptor, not through the buffer.
    std::streamsize xsputn(const char_type* text, std::streamsize count) override;
    int sync() override;

private:
    int Descriptor;
    std::vector<char> Buffer;
    int FirstError = 0;

    // Writes size bytes at data, all of them unless a write fails.
    bool WriteAll(const char* data, std::size_t size);
    bool WriteOut();
    void Empty();
};

}  // namespace kestrix
