// Removal of temporary files when the process is ended by a signal: a
// program interrupted while it writes a replacement file (Ctrl-C, a build
// system's timeout) should not leave the half-written file behind.
//
// Paths are kept in a small fixed table that the signal handler can read
// without locks or allocation. The handler removes every registered file,
// then lets the signal end the process as it would have. Signals the process
// ignores (for example under nohup) stay ignored.
#pragma once

namespace tempfile_cleanup {

// Registers `path` for removal; returns the slot to pass to unregister(), or
// -1 when the table is full (the file is then simply not cleaned up).
int registerPath(const char* path);

// Forgets the path in `slot` (from registerPath); -1 is ignored.
void unregisterPath(int slot);

}  // namespace tempfile_cleanup
