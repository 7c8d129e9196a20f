#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace kestrix {

// One piece of a file to read: Length bytes from Offset into Buffer.
struct TPositionedRead
{
    std::uint64_t Offset = 0;
    std::size_t Length = 0;
    char* Buffer = nullptr;
    std::size_t Done = 0;  // bytes read: fewer than Length only at the end of the file
};

// Reads many pieces of one file at once. Through the kernel's submission queue, a read of a
// page already in memory costs a fraction of a system call of its own, and far less than
// reaching a new page of a large mapping; where the kernel offers no such queue (it may be
// turned off, or refused by a sandbox), each piece is read with a call of its own.
class TPositionedReads final
{
public:
    // queued false reads one piece a call even where the kernel has a queue.
    explicit TPositionedReads(bool queued = true);
    ~TPositionedReads();
    TPositionedReads(const TPositionedReads&) = delete;
    TPositionedReads& operator=(const TPositionedReads&) = delete;

    // Reads every piece; returns 0, or the errno of the first read that failed.
    [[nodiscard]] int ReadAll(int file, std::span<TPositionedRead> reads);

private:
    struct TQueue;
    std::unique_ptr<TQueue> Queue;  // none where the kernel refused one
};

}  // namespace kestrix
