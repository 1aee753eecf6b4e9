// Reads and writes on a descriptor that ride out interruptions.
#pragma once

#include <cstddef>

namespace vidmend {

// What one read() gives, retried on EINTR until a stop is asked for. 0 or
// the errno.
int ReadOnce(int fd, void* buffer, std::size_t capacity, std::size_t& count);

// Writes every byte, looping on short writes and on EINTR until a stop is
// asked for. 0 or the errno (ENOSPC where a write makes no progress).
int WriteAll(int fd, const void* data, std::size_t count);

}  // namespace vidmend
