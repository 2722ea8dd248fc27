// An allocation that fails anywhere in an export ends it with -1 and a
// message: no exception leaves it, nothing is left open or running.
#include <cstdlib>
#include <new>
#include <set>
#include <string>

#include "export_fixture.h"

namespace {

// Counts down the allocations while armed; the one that reaches zero fails.
long g_allocations_left = -1;

// While the counter is non-negative, each call takes one from it, and the call that finds it at
// zero throws; afterwards it sits at -1 and stops counting, so only one allocation per run fails
// and the caller can tell that the failure was reached. A zero-byte request asks malloc for one
// byte, because malloc(0) may return null and would look like a failure.
void *allocate(size_t n) {
  // The comparison uses the value before the decrement: with 2 the calls see 2, 1 and then 0, so
  // the third allocation throws and leaves -1.
  if (g_allocations_left >= 0 && g_allocations_left-- == 0) throw std::bad_alloc();
  void *p = malloc(n != 0 ? n : 1);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

// The nothrow forms must not throw, so the counted failure becomes a null return.
void *allocate_or_null(size_t n) noexcept {
  try {
    return allocate(n);
  } catch (const std::bad_alloc &) {
    return nullptr;
  }
}

}  // namespace

// These replace the global operators, so every new in the process, the export's own included, goes
// through the counter.
void *operator new(size_t n) { return allocate(n); }
void *operator new[](size_t n) { return allocate(n); }
void *operator new(size_t n, const std::nothrow_t &) noexcept { return allocate_or_null(n); }
void *operator new[](size_t n, const std::nothrow_t &) noexcept { return allocate_or_null(n); }
// Memory comes from malloc, so every delete form must release it with free.
void operator delete(void *p) noexcept { free(p); }
void operator delete[](void *p) noexcept { free(p); }
void operator delete(void *p, size_t) noexcept { free(p); }
void operator delete[](void *p, size_t) noexcept { free(p); }
void operator delete(void *p, const std::nothrow_t &) noexcept { free(p); }
void operator delete[](void *p, const std::nothrow_t &) noexcept { free(p); }

namespace {

using export_testing::ExportTest;

TEST_F(ExportTest, EveryFailedAllocationEndsTheExportCleanly) {
  std::set<std::string> messages;
  // Each round fails one allocation later than the last, until an export finishes before the
  // counter runs out, so every allocation the export makes is made to fail once.
  for (long fail_at = 0;; ++fail_at) {
    SCOPED_TRACE(fail_at);
    // Each round gets a fresh root, so a repository half built by an earlier round cannot change
    // this one.
    root_ = tmp_ / ("wiki" + std::to_string(fail_at));
    store_ = new_store(root_);
    page(1, 0, "Edited");
    page(2, 0, "Untouched");
    revision(1, 1, "20240101000000", "Ann", "edit", "text");

    // The counter is armed only around the export, so the store set-up and the assertions allocate
    // normally. The null callback keeps the fixture's recorder, which itself allocates, out of the
    // count.
    g_allocations_left = fail_at;
    int rc = export_to(root_, nullptr);
    bool reached = g_allocations_left < 0;
    g_allocations_left = -1;
    // If the countdown was never reached, the export needed fewer allocations than fail_at and
    // must have succeeded.
    if (!reached) {
      EXPECT_EQ(rc, 0) << err_;
      break;
    }
    EXPECT_EQ(rc, -1);
    EXPECT_NE(err_[0], '\0');
    messages.insert(err_);
  }
  // Across all rounds, at least one failure must report this out-of-memory message.
  EXPECT_EQ(messages.count("Out of memory during the git export"), 1u);
}

}  // namespace
