// SPDX-License-Identifier: MIT
#include "AllocationFaults.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <stdexcept>

#ifdef _WIN32
#include <malloc.h>
#endif

namespace velmora::testing {
namespace {

// Replaces the global operator new and delete so that a test can make chosen allocations fail.
// Each form of new asks Fails first, then takes memory from malloc or an aligned allocator; a null
// result becomes std::bad_alloc, or is returned as it is by the nothrow forms. A
// ScopedAllocationFailure loads its plan into these atomics and arms them until its destructor
// runs. They are shared by all threads, so an allocation on any thread can use up the plan.
std::atomic<bool> armed{false};
std::atomic<std::size_t> failFrom{AllocationPlan::kNever};
std::atomic<std::size_t> countdown{AllocationPlan::kNever};
std::atomic<int> failureCount{0};

// True when an allocation of `size` bytes is to fail now.
bool Fails(std::size_t size) {
  if (!armed.load(std::memory_order_acquire)) return false;
  // The size limit holds for as long as the plan is armed, unlike the countdown, which fails one
  // allocation.
  bool fails = size >= failFrom.load(std::memory_order_relaxed);
  std::size_t left = countdown.load(std::memory_order_relaxed);
  // Takes one step per allocation, retrying if another thread changed the count first. A
  // successful exchange leaves the old value in left: with failAfter 2, three allocations see 2, 1
  // and 0, and the third fails and stores kNever, which ends the countdown.
  while (left != AllocationPlan::kNever &&
         !countdown.compare_exchange_weak(left, left == 0 ? AllocationPlan::kNever : left - 1)) {
  }
  if (left == 0) fails = true;
  if (fails) failureCount.fetch_add(1, std::memory_order_relaxed);
  return fails;
}

void* Allocate(std::size_t size) noexcept {
  if (Fails(size)) return nullptr;
  // malloc(0) may return null, which OrThrow would take for a failure.
  return std::malloc(size == 0 ? 1 : size);
}

// Memory for the aligned forms, which only types aligned beyond malloc's guarantee use. It is
// given back by FreeAligned only.
void* AllocateAligned(std::size_t size, std::align_val_t alignment) noexcept {
  if (Fails(size)) return nullptr;
  if (size == 0) size = 1;
#ifdef _WIN32
  return ::_aligned_malloc(size, static_cast<std::size_t>(alignment));
#else
  void* p = nullptr;
  // posix_memalign reports failure by its return value, not through p.
  return ::posix_memalign(&p, static_cast<std::size_t>(alignment), size) == 0 ? p : nullptr;
#endif
}

void FreeAligned(void* p) noexcept {
#ifdef _WIN32
  ::_aligned_free(p);
#else
  std::free(p);
#endif
}

void* OrThrow(void* p) {
  if (!p) throw std::bad_alloc();
  return p;
}

}  // namespace

ScopedAllocationFailure::ScopedAllocationFailure(AllocationPlan plan) {
  if (armed.load()) throw std::logic_error("allocation failures are already armed");
  failFrom = plan.failFrom;
  countdown = plan.failAfter;
  failureCount = 0;
  // Armed last: the release pairs with the acquire in Fails, so a thread that sees the flag also
  // sees the whole plan.
  armed.store(true, std::memory_order_release);
}

ScopedAllocationFailure::~ScopedAllocationFailure() {
  armed.store(false, std::memory_order_release);
  failFrom = AllocationPlan::kNever;
  countdown = AllocationPlan::kNever;
}

int ScopedAllocationFailure::failures() const { return failureCount.load(); }

}  // namespace velmora::testing

using velmora::testing::Allocate;
using velmora::testing::AllocateAligned;
using velmora::testing::FreeAligned;
using velmora::testing::OrThrow;

void* operator new(std::size_t size) { return OrThrow(Allocate(size)); }
void* operator new[](std::size_t size) { return OrThrow(Allocate(size)); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new(std::size_t size, std::align_val_t alignment) {
  return OrThrow(AllocateAligned(size, alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return OrThrow(AllocateAligned(size, alignment));
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return AllocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return AllocateAligned(size, alignment);
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
// The aligned forms need their own release, since on Windows memory from _aligned_malloc must not
// go to free.
void operator delete(void* p, std::align_val_t) noexcept { FreeAligned(p); }
void operator delete[](void* p, std::align_val_t) noexcept { FreeAligned(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { FreeAligned(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { FreeAligned(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { FreeAligned(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
  FreeAligned(p);
}
