// SPDX-License-Identifier: MIT
// Memory that runs out: the test program's own operator new and delete (every form) stand in
// front of the C++ library's, take their memory from malloc and, while a ScopedAllocationFailure
// is alive, fail as an allocation does when memory is used up (std::bad_alloc, or a null
// pointer from the nothrow forms). Outside that scope every allocation goes through.
//
// Link AllocationFaults.cpp into a test program of its own: it changes how every allocation of
// that program is made (the sanitizers still see them all, through malloc and free).
#pragma once

#include <cstddef>
#include <limits>

namespace velmora::testing {

struct AllocationPlan {
  static constexpr std::size_t kNever = std::numeric_limits<std::size_t>::max();

  // Every allocation of at least this many bytes fails.
  std::size_t failFrom = kNever;
  // The allocation after this many more fails, once (kNever: none).
  std::size_t failAfter = kNever;
};

// Arms `plan` until destroyed. One at a time.
class ScopedAllocationFailure {
 public:
  explicit ScopedAllocationFailure(AllocationPlan plan);
  ~ScopedAllocationFailure();
  ScopedAllocationFailure(const ScopedAllocationFailure&) = delete;
  ScopedAllocationFailure& operator=(const ScopedAllocationFailure&) = delete;

  // How many allocations failed so far.
  int failures() const;
};

}  // namespace velmora::testing
