// SPDX-License-Identifier: MIT
// Faults injected into the system calls that reach one file: the test program's own read,
// write, pwrite, fallocate, fsync and close (and open, which is only watched) stand in front of
// the C library's (found with dlsym(RTLD_NEXT)) and, while a ScopedFaults is alive, make the
// calls on descriptors of its file fail, stop short or be interrupted as a real device or file
// system can. Calls on every other descriptor, and all calls while no ScopedFaults is alive, go
// straight through.
//
// Link FaultInjection.cpp into a test program to use it; it changes nothing else there.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <limits>

namespace velmora::testing {

struct FaultPlan {
  static constexpr std::size_t kNever = std::numeric_limits<std::size_t>::max();

  // Reads: after this many bytes have been read from the file, every further read fails
  // with readErrno (0: reads never fail).
  std::size_t readFailsAfter = kNever;
  int readErrno = 0;
  // Writes: after this many bytes have been written to the file, every further write fails
  // with writeErrno (0: writes never fail). A write that would cross the limit writes the
  // bytes up to it and returns that shorter count, as a filling disk does. pwrite counts as a
  // write.
  std::size_t writeFailsAfter = kNever;
  int writeErrno = 0;
  // fallocate() reports this errno without reserving anything (0: fallocate goes through), as
  // a file system that cannot reserve (EOPNOTSUPP) or has no room (ENOSPC) does.
  int reserveErrno = 0;
  // Every call moves at most this many bytes (short reads and writes).
  std::size_t largestTransfer = kNever;
  // Every n-th read or write call fails with EINTR before doing anything (0: never).
  int interruptEvery = 0;
  // close() closes the descriptor and then reports this errno (0: close succeeds).
  int closeErrno = 0;
  // fsync() reports this errno without flushing (0: fsync succeeds), as when the device
  // fails to store what was written.
  int syncErrno = 0;
  // Called after each successful read of the file, with the bytes read so far.
  std::function<void(std::size_t readSoFar)> afterRead;
  // Called when opening the file failed (opens are watched, never changed), with the errno.
  std::function<void(int err)> afterFailedOpen;
};

// What the hooks saw of the file while the plan was armed.
struct FaultCounts {
  int reads = 0;
  int writes = 0;
  int closes = 0;
  int syncs = 0;
  int reserves = 0;    // fallocate calls
  int interrupts = 0;  // calls failed with EINTR
  int failures = 0;    // calls failed with the plan's errno
  std::size_t bytesRead = 0;
  std::size_t bytesWritten = 0;
};

// Arms `plan` for the file `target` (matched by device and inode, so every descriptor of the
// file counts, whatever path opened it) until destroyed. One at a time.
class ScopedFaults {
 public:
  ScopedFaults(const std::filesystem::path& target, FaultPlan plan);
  ~ScopedFaults();
  ScopedFaults(const ScopedFaults&) = delete;
  ScopedFaults& operator=(const ScopedFaults&) = delete;

  const FaultCounts& counts() const;
};

// True when the hooks are in front of the C library in this program (a call on a descriptor
// of an armed file reaches them). Tests skip, naming the reason, when they are not.
bool FaultHooksActive();

}  // namespace velmora::testing
