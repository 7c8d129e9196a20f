#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kestrix {

// Failures of the streams themselves (sizes, whole-stream copies, files).
class TStreamError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A whole-buffer read moved fewer bytes than asked: "Stream read error".
class TStreamReadError : public TStreamError
{
public:
    TStreamReadError() : TStreamError("Stream read error") {}
};

// A whole-buffer write moved fewer bytes than asked: "Stream write error".
class TStreamWriteError : public TStreamError
{
public:
    TStreamWriteError() : TStreamError("Stream write error") {}
};

// A file could not be opened or created.
class TFileOpenError : public TStreamError
{
public:
    using TStreamError::TStreamError;
};

inline constexpr int kSeekFromBeginning = 0;
inline constexpr int kSeekFromCurrent = 1;
inline constexpr int kSeekFromEnd = 2;

// A byte stream with a position. Counts are bytes; a count of 0 or less moves nothing.
class TStream
{
public:
    TStream() = default;
    virtual ~TStream() = default;
    TStream(const TStream&) = delete;
    TStream& operator=(const TStream&) = delete;

    // Both return the number of bytes moved, which may be fewer than asked.
    virtual std::int32_t Read(void* buffer, std::int32_t count) = 0;
    virtual std::int32_t Write(const void* buffer, std::int32_t count) = 0;
    // Origin is one of kSeekFrom...; returns the new position, or -1 when refused.
    virtual std::int64_t Seek(std::int64_t offset, int origin) = 0;
    [[nodiscard]] virtual std::int64_t GetSize() = 0;
    virtual void SetSize(std::int64_t size) = 0;

    [[nodiscard]] std::int64_t GetPosition() { return Seek(0, kSeekFromCurrent); }
    // All or nothing: TStreamReadError / TStreamWriteError when fewer bytes move.
    void ReadBuffer(void* buffer, std::int32_t count);
    void WriteBuffer(const void* buffer, std::int32_t count);
};

// A file on disk, for reading. Files are written whole by SaveBytesToFile instead, which
// replaces them only once the new bytes are complete, so a reader never sees a file being
// written and no failed save destroys what was there.
class TFileStream final : public TStream
{
public:
    // TFileOpenError when the file cannot be opened, is no regular file (a FIFO or device in
    // its place is not opened at all, so it cannot block) or lies behind another user's link.
    explicit TFileStream(const std::string& fileName);
    ~TFileStream() override;

    std::int32_t Read(void* buffer, std::int32_t count) override;
    std::int32_t Write(const void* buffer, std::int32_t count) override;
    std::int64_t Seek(std::int64_t offset, int origin) override;
    [[nodiscard]] std::int64_t GetSize() override;
    void SetSize(std::int64_t size) override;

private:
    int Handle = -1;
};

// Replaces the file by bytes, or creates it: a regular file of this user only, through a
// complete new file that is renamed over it. TFileOpenError saying why when it was not
// replaced; the old file is then untouched.
void SaveBytesToFile(const std::string& fileName, std::string_view bytes);

// A growable buffer in memory. Sizes and positions stay below 2 GiB; the buffer never shrinks.
class TMemoryStream final : public TStream
{
public:
    static constexpr std::int32_t kMaxCapacity = std::numeric_limits<std::int32_t>::max();

    // A negative initial capacity or maximum counts as 0; the initial capacity is reserved now.
    // growBy: 0 automatic (half the needed end, at least 8192), positive a fixed step,
    // negative no growth at all. maxCapacity: 0 for no bound.
    explicit TMemoryStream(std::int32_t initialCapacity = 0, std::int32_t growBy = 0,
                           std::int32_t maxCapacity = 0);
    // The bytes may be records holding passwords: wiped, as on every growth.
    ~TMemoryStream() override;

    std::int32_t Read(void* buffer, std::int32_t count) override;
    std::int32_t Write(const void* buffer, std::int32_t count) override;
    std::int64_t Seek(std::int64_t offset, int origin) override;
    [[nodiscard]] std::int64_t GetSize() override { return Size; }
    // TStreamError "Error setting stream size" when the bytes cannot be reserved.
    void SetSize(std::int64_t size) override;

    // Whether the full request was met; a shortfall keeps the old buffer.
    bool SetCapacity(std::int32_t capacity);

    // Replaces the contents by the whole of source; Position goes to 0.
    void LoadFromStream(TStream& source);
    void LoadFromFile(const std::string& fileName);
    // Writes all Size bytes, wherever Position is.
    void SaveToStream(TStream& destination) const;
    void SaveToFile(const std::string& fileName) const;

    // Null until the first reservation.
    [[nodiscard]] const std::uint8_t* GetMemory() const { return Memory.get(); }
    [[nodiscard]] std::int32_t GetCapacity() const { return Capacity; }

    std::int32_t GrowBy = 0;
    std::int32_t MaxCapacity = 0;

private:
    std::unique_ptr<std::uint8_t[]> Memory;
    std::int32_t Size = 0;
    std::int32_t Position = 0;  // may lie beyond Size after a seek
    std::int32_t Capacity = 0;
};

}  // namespace kestrix
