// SPDX-License-Identifier: MIT
#include "FaultInjection.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace velmora::testing {
namespace {

using ReadFn = ssize_t (*)(int, void*, std::size_t);
using WriteFn = ssize_t (*)(int, const void*, std::size_t);
using PwriteFn = ssize_t (*)(int, const void*, std::size_t, off_t);
using FallocateFn = int (*)(int, int, off_t, off_t);
using CloseFn = int (*)(int);
using SyncFn = int (*)(int);
using OpenFn = int (*)(const char*, int, ...);

// Finds the next definition of `name` after this program's own in the dynamic linker's search
// order. A hook that called the plain name would only reach itself again. The size check is there
// because dlsym hands back a void* that is cast to a function pointer.
template <typename Fn>
Fn Next(const char* name) {
  static_assert(sizeof(Fn) == sizeof(void*));
  void* symbol = ::dlsym(RTLD_NEXT, name);
  if (!symbol) std::abort();  // no C library behind the hooks: nothing can work
  return reinterpret_cast<Fn>(symbol);
}

// The lookup runs once, on the first call, so it also works when a hook is entered before main.
ReadFn RealRead() {
  static const ReadFn fn = Next<ReadFn>("read");
  return fn;
}
WriteFn RealWrite() {
  static const WriteFn fn = Next<WriteFn>("write");
  return fn;
}
// `large` keeps the caller's entry point: a pwrite64 is passed on to pwrite64. Both symbols are
// looked up on the first call, whichever is asked for.
PwriteFn RealPwrite(bool large) {
  static const PwriteFn fn = Next<PwriteFn>("pwrite");
  static const PwriteFn fn64 = Next<PwriteFn>("pwrite64");
  return large ? fn64 : fn;
}
FallocateFn RealFallocate(bool large) {
  static const FallocateFn fn = Next<FallocateFn>("fallocate");
  static const FallocateFn fn64 = Next<FallocateFn>("fallocate64");
  return large ? fn64 : fn;
}
CloseFn RealClose() {
  static const CloseFn fn = Next<CloseFn>("close");
  return fn;
}
SyncFn RealSync() {
  static const SyncFn fn = Next<SyncFn>("fsync");
  return fn;
}
OpenFn RealOpen(bool large) {
  static const OpenFn fn = Next<OpenFn>("open");
  static const OpenFn fn64 = Next<OpenFn>("open64");
  return large ? fn64 : fn;
}

// The state behind one ScopedFaults: which file is meant, what to do to it, and what has happened
// so far. The hooks change `counts` and `calls` in place.
struct Armed {
  dev_t device;
  ino_t inode;
  FaultPlan plan;
  FaultCounts counts;
  int calls = 0;  // reads and writes, for interruptEvery
};

// Null means nothing is armed. It is initialized at compile time, so hooks called during static
// initialization already find a valid null.
std::atomic<Armed*> armed{nullptr};

// The armed plan when `fd` is a descriptor of its file, else null.
Armed* ArmedFor(int fd) {
  // Acquire pairs with the exchange in the ScopedFaults constructor, so a hook that sees the
  // pointer also sees the filled-in plan.
  Armed* a = armed.load(std::memory_order_acquire);
  if (!a) return nullptr;
  struct stat st {};
  // A descriptor that fstat rejects counts as not armed; the real call then reports the error
  // itself.
  if (::fstat(fd, &st) != 0 || st.st_dev != a->device || st.st_ino != a->inode) return nullptr;
  return a;
}

// The armed plan when `path` names its file, else null.
Armed* ArmedFor(const char* path) {
  Armed* a = armed.load(std::memory_order_acquire);
  if (!a) return nullptr;
  struct stat st {};
  // stat follows symbolic links, so a link to the target matches too. A path that no longer exists
  // matches nothing.
  if (::stat(path, &st) != 0 || st.st_dev != a->device || st.st_ino != a->inode) return nullptr;
  return a;
}

// Opens as the C library does; tells an armed plan when its file failed to open.
int WatchedOpen(bool large, const char* path, int flags, mode_t mode) {
  int fd = RealOpen(large)(path, flags, mode);
  if (fd < 0) {
    // Saved first, because the stat in ArmedFor and the callback may both change errno, and the
    // caller must see the one that open set.
    const int err = errno;
    Armed* a = ArmedFor(path);
    if (a && a->plan.afterFailedOpen) a->plan.afterFailedOpen(err);
    errno = err;
  }
  return fd;
}

// Fails the call with EINTR when it is an n-th one.
bool Interrupt(Armed& a) {
  // Reads and writes share one counter. With interruptEvery 3, calls 1 and 2 go on and call 3
  // fails, then call 6; with 1, every call fails. At 0 or below the counter does not move.
  if (a.plan.interruptEvery <= 0 || ++a.calls % a.plan.interruptEvery != 0) return false;
  ++a.counts.interrupts;
  errno = EINTR;
  return true;
}

}  // namespace

ScopedFaults::ScopedFaults(const std::filesystem::path& target, FaultPlan plan) {
  struct stat st {};
  // The target must exist now, since its device and inode are taken here. A file that later
  // replaces it under the same path has another inode and is not armed.
  if (::stat(target.c_str(), &st) != 0)
    throw std::runtime_error("no file to arm: " + target.string());
  auto* a = new Armed{st.st_dev, st.st_ino, std::move(plan), {}};
  Armed* expected = nullptr;
  // Succeeds only while nothing is armed. Otherwise the earlier plan stays in force and the new
  // one is deleted here, as the destructor does not run for a constructor that throws.
  if (!armed.compare_exchange_strong(expected, a)) {
    delete a;
    throw std::logic_error("faults are already armed");
  }
}

// The pointer is cleared before the plan is freed, so later calls go straight through. No call on
// the target may still be using the plan at this point.
ScopedFaults::~ScopedFaults() { delete armed.exchange(nullptr); }

// The reference points into the armed plan and ends with this object; copy the counts to keep them
// longer.
const FaultCounts& ScopedFaults::counts() const { return armed.load()->counts; }

// Tries the hooks on a temporary file of its own. It arms a plan itself, so it throws
// std::logic_error when called while another ScopedFaults is alive.
bool FaultHooksActive() {
  char name[] = "/tmp/velmora-hooks-XXXXXX";
  int fd = ::mkstemp(name);
  if (fd < 0) return false;
  bool active = false;
  {
    FaultPlan plan;
    // With a limit of 0 the very first read fails. The file is empty, so a read that missed the
    // hook would return 0 instead of -1.
    plan.readFailsAfter = 0;
    plan.readErrno = EIO;
    ScopedFaults faults(name, plan);
    char byte;
    // Through the symbol that the dynamic linker hands out, which is what every caller
    // outside this program's own objects calls.
    auto call = reinterpret_cast<ReadFn>(::dlsym(RTLD_DEFAULT, "read"));
    active = call && call(fd, &byte, 1) < 0 && errno == EIO && faults.counts().failures == 1;
  }
  ::unlink(name);
  RealClose()(fd);
  return active;
}

}  // namespace velmora::testing

using velmora::testing::Armed;
using velmora::testing::ArmedFor;

namespace {
mode_t ModeArgument(int flags, va_list args) {
  // The mode may be taken from the arguments only when the flags promise one; reading a missing
  // argument is undefined. O_TMPFILE is made of several bits, O_DIRECTORY among them, so the whole
  // mask is compared: a plain O_DIRECTORY open passes no mode.
  return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(args, mode_t) : 0;
}
}  // namespace

extern "C" int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  mode_t mode = ModeArgument(flags, args);
  va_end(args);
  return velmora::testing::WatchedOpen(false, path, flags, mode);
}

extern "C" int open64(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  mode_t mode = ModeArgument(flags, args);
  va_end(args);
  return velmora::testing::WatchedOpen(true, path, flags, mode);
}

// Built with _FORTIFY_SOURCE (as Debian builds the package and runs its tests), a call to open
// whose flags the compiler cannot see and that passes no mode goes to these checked entries
// instead: the same open, once the flags are known to need no mode.
extern "C" int __open_2(const char* path, int flags) {
  return velmora::testing::WatchedOpen(false, path, flags, 0);
}

extern "C" int __open64_2(const char* path, int flags) {
  return velmora::testing::WatchedOpen(true, path, flags, 0);
}

extern "C" ssize_t read(int fd, void* buffer, std::size_t size) {
  Armed* a = ArmedFor(fd);
  if (!a) return velmora::testing::RealRead()(fd, buffer, size);
  ++a->counts.reads;
  // Comes before the limit check: an interrupted call counts as a read and an interrupt, not as a
  // failure, and moves no bytes.
  if (Interrupt(*a)) return -1;
  if (a->plan.readErrno != 0 && a->counts.bytesRead >= a->plan.readFailsAfter) {
    ++a->counts.failures;
    errno = a->plan.readErrno;
    return -1;
  }
  size = std::min(size, a->plan.largestTransfer);
  // Stops at the limit: with readFailsAfter 10 and 8 bytes read, a request for 4 becomes 2, and
  // the next read fails. The subtraction cannot wrap, as the check above returned once the limit
  // was reached.
  if (a->plan.readErrno != 0) size = std::min(size, a->plan.readFailsAfter - a->counts.bytesRead);
  ssize_t got = velmora::testing::RealRead()(fd, buffer, size);
  // End of file (0) and real errors (-1) leave the byte count alone and do not reach afterRead.
  if (got > 0) {
    a->counts.bytesRead += static_cast<std::size_t>(got);
    if (a->plan.afterRead) a->plan.afterRead(a->counts.bytesRead);
  }
  return got;
}

namespace velmora::testing {
namespace {

// A write or pwrite of the armed file under the plan; `put` does the real call with the size
// it is given.
template <typename Put>
ssize_t PlannedWrite(Armed& a, std::size_t size, Put put) {
  ++a.counts.writes;
  if (Interrupt(a)) return -1;
  // bytesWritten adds up the bytes moved by write, pwrite and pwrite64 together, wherever they
  // land, so writing the same range twice counts twice.
  if (a.plan.writeErrno != 0 && a.counts.bytesWritten >= a.plan.writeFailsAfter) {
    ++a.counts.failures;
    errno = a.plan.writeErrno;
    return -1;
  }
  size = std::min(size, a.plan.largestTransfer);
  // With writeFailsAfter 100 and 90 bytes written, a request for 50 writes 10 and returns 10; the
  // next write fails.
  if (a.plan.writeErrno != 0) size = std::min(size, a.plan.writeFailsAfter - a.counts.bytesWritten);
  ssize_t done = put(size);
  if (done > 0) a.counts.bytesWritten += static_cast<std::size_t>(done);
  return done;
}

int PlannedFallocate(bool large, int fd, int mode, off_t offset, off_t length) {
  Armed* a = ArmedFor(fd);
  if (!a) return RealFallocate(large)(fd, mode, offset, length);
  ++a->counts.reserves;
  if (a->plan.reserveErrno != 0) {
    ++a->counts.failures;
    errno = a->plan.reserveErrno;
    return -1;
  }
  return RealFallocate(large)(fd, mode, offset, length);
}

}  // namespace
}  // namespace velmora::testing

extern "C" ssize_t write(int fd, const void* data, std::size_t size) {
  Armed* a = ArmedFor(fd);
  if (!a) return velmora::testing::RealWrite()(fd, data, size);
  return velmora::testing::PlannedWrite(
      *a, size, [&](std::size_t n) { return velmora::testing::RealWrite()(fd, data, n); });
}

extern "C" ssize_t pwrite(int fd, const void* data, std::size_t size, off_t offset) {
  Armed* a = ArmedFor(fd);
  if (!a) return velmora::testing::RealPwrite(false)(fd, data, size, offset);
  // Only the size is cut, never the offset, so a short write still starts where the caller asked.
  return velmora::testing::PlannedWrite(*a, size, [&](std::size_t n) {
    return velmora::testing::RealPwrite(false)(fd, data, n, offset);
  });
}

extern "C" ssize_t pwrite64(int fd, const void* data, std::size_t size, off_t offset) {
  Armed* a = ArmedFor(fd);
  if (!a) return velmora::testing::RealPwrite(true)(fd, data, size, offset);
  return velmora::testing::PlannedWrite(*a, size, [&](std::size_t n) {
    return velmora::testing::RealPwrite(true)(fd, data, n, offset);
  });
}

extern "C" int fallocate(int fd, int mode, off_t offset, off_t length) {
  return velmora::testing::PlannedFallocate(false, fd, mode, offset, length);
}

extern "C" int fallocate64(int fd, int mode, off_t offset, off_t length) {
  return velmora::testing::PlannedFallocate(true, fd, mode, offset, length);
}

extern "C" int fsync(int fd) {
  Armed* a = ArmedFor(fd);
  if (!a) return velmora::testing::RealSync()(fd);
  ++a->counts.syncs;
  if (a->plan.syncErrno != 0) {
    ++a->counts.failures;
    errno = a->plan.syncErrno;
    return -1;
  }
  return velmora::testing::RealSync()(fd);
}

extern "C" int close(int fd) {
  // Must come before the real close: afterwards the descriptor no longer leads to the file, and
  // its number may already belong to another one.
  Armed* a = ArmedFor(fd);
  int result = velmora::testing::RealClose()(fd);
  if (!a) return result;
  ++a->counts.closes;
  // A real failure keeps its own errno and is not counted. On the planned one the descriptor is
  // already gone, so the caller must not close it again.
  if (result == 0 && a->plan.closeErrno != 0) {
    ++a->counts.failures;
    errno = a->plan.closeErrno;
    return -1;
  }
  return result;
}
