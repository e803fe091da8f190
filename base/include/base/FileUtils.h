// Whole-buffer reads and writes on file descriptors: they keep going after
// short transfers and interrupted calls until everything has moved.
#pragma once

#include <sys/types.h>

#include <cstddef>

namespace quorvex::base {

// Reads exactly `byteCount` bytes. False on an error (errno set) or when the
// file ends first.
bool ReadFully(int fd, void* data, size_t byteCount);

// Same, from `offset` (positioned reads; the file offset is not moved).
bool ReadFullyAtOffset(int fd, void* data, size_t byteCount, off64_t offset);

// Writes exactly `byteCount` bytes. False on an error (errno set).
bool WriteFully(int fd, const void* data, size_t byteCount);

}  // namespace quorvex::base
