// Reads and writes on a descriptor that ride out interruptions.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

namespace vidmend {

// What one read() gives, retried on EINTR until a stop is asked for. 0 or
// the errno.
int ReadOnce(int fd, void* buffer, std::size_t capacity, std::size_t& count);

// What one pread() at offset gives, by the same rule.
int ReadOnceAt(int fd, std::uint64_t offset, void* buffer, std::size_t capacity,
               std::size_t& count);

// One write(); tests put a failing one in its place.
using WriteCall = ssize_t (*)(int fd, const void* data, std::size_t count);

// Writes every byte, looping on short writes and on EINTR until a stop is
// asked for. 0 or the errno (ENOSPC where a write makes no progress).
int WriteAll(int fd, const void* data, std::size_t count, WriteCall write = ::write);

}  // namespace vidmend
