#include "engine/unitPositionedReads.h"

#include <liburing.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace kestrix {

namespace {

// Reads in flight at once: enough to keep the kernel busy for one wait, small enough that
// the queue's memory stays a few pages.
constexpr unsigned kQueueDepth = 256;

// Finishes a piece that came back short or not at all, one call at a time.
int ReadRest(int file, TPositionedRead& read)
{
    while (read.Done < read.Length) {
        const ssize_t count = ::pread(file, read.Buffer + read.Done, read.Length - read.Done,
                                      static_cast<off_t>(read.Offset + read.Done));
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            return errno;
        }
        if (count == 0) {
            break;  // the end of the file
        }
        read.Done += static_cast<std::size_t>(count);
    }
    return 0;
}

}  // namespace

struct TPositionedReads::TQueue
{
    io_uring Ring{};
};

TPositionedReads::TPositionedReads(bool queued)
{
    if (!queued) {
        return;
    }
    auto queue = std::make_unique<TQueue>();
    if (::io_uring_queue_init(kQueueDepth, &queue->Ring, 0) == 0) {
        Queue = std::move(queue);
    }
}

TPositionedReads::~TPositionedReads()
{
    if (Queue) {
        ::io_uring_queue_exit(&Queue->Ring);
    }
}

int TPositionedReads::ReadAll(int file, std::span<TPositionedRead> reads)
{
    for (TPositionedRead& read : reads) {
        read.Done = 0;
    }
    if (Queue) {
        for (std::size_t first = 0; first < reads.size(); first += kQueueDepth) {
            const std::size_t count = std::min<std::size_t>(kQueueDepth, reads.size() - first);
            for (std::size_t index = first; index < first + count; ++index) {
                io_uring_sqe* entry = ::io_uring_get_sqe(&Queue->Ring);
                ::io_uring_prep_read(entry, file, reads[index].Buffer,
                                     static_cast<unsigned>(reads[index].Length),
                                     reads[index].Offset);
                ::io_uring_sqe_set_data64(entry, index);
            }
            int submitted = ::io_uring_submit_and_wait(&Queue->Ring, static_cast<unsigned>(count));
            while (submitted == -EINTR) {
                submitted = ::io_uring_submit_and_wait(&Queue->Ring, 0);
            }
            std::size_t waiting = submitted < 0 ? 0 : static_cast<std::size_t>(submitted);
            while (waiting > 0) {
                io_uring_cqe* completion = nullptr;
                const int status = ::io_uring_wait_cqe(&Queue->Ring, &completion);
                if (status == -EINTR) {
                    continue;
                }
                if (status < 0) {
                    break;
                }
                TPositionedRead& read = reads[::io_uring_cqe_get_data64(completion)];
                if (completion->res > 0) {
                    read.Done = static_cast<std::size_t>(completion->res);
                }
                ::io_uring_cqe_seen(&Queue->Ring, completion);
                --waiting;
            }
            if (waiting > 0 || submitted != static_cast<int>(count)) {
                // A queue that fails once is given up: entries left in it must never be
                // sent later, and the rest is read one by one below.
                ::io_uring_queue_exit(&Queue->Ring);
                Queue.reset();
                break;
            }
        }
    }
    for (TPositionedRead& read : reads) {
        if (const int error = ReadRest(file, read); error != 0) {
            return error;
        }
    }
    return 0;
}

}  // namespace kestrix
