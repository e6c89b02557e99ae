// Counting of heap allocations in tests: the test program replaces the global operator new
// (every form without an alignment argument) with one that forwards to malloc and, while an
// AllocationCounter of the calling thread is alive, counts the calls.
//
//   AllocationCounter counter;
//   run_the_pass();
//   EXPECT_EQ(counter.count(), 0);
#pragma once

namespace veldra::test {

class AllocationCounter {
 public:
  AllocationCounter();
  ~AllocationCounter();
  AllocationCounter(const AllocationCounter&) = delete;
  AllocationCounter& operator=(const AllocationCounter&) = delete;

  // Calls of operator new by this thread since the counter was created.
  long count() const;

 private:
  long start_;
};

}  // namespace veldra::test
