// Model arrays: ranks 1 to 4, 1-based in every dimension, first index fastest.
//
// An Array either owns its storage or is a view: a contiguous block of a
// parent array (the last index fixed or ranged) that shares the parent's
// storage. Both are the same type, so a routine that works on a layer by
// segment field takes a TOLD view of HYDQ or a slice of CONCOLD alike.
//
// Extents are max(0, count); the element count is computed in 64 bits with an
// overflow check; elements are value-initialised. Indices are checked only
// when VELDRA_BOUNDS_CHECK is defined (debug and sanitizer builds); in release
// an access is plain pointer arithmetic.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <string>

#include "core/fatal.hpp"

namespace veldra {

using index_t = std::int64_t;

namespace detail {
[[noreturn]] void array_index_error(int dim, index_t index, index_t extent);
// The byte count of the AllocationPlan in force, nullptr when none.
inline index_t* allocation_plan = nullptr;
}  // namespace detail

// While an AllocationPlan lives, Array::allocate creates nothing: it only
// adds the bytes the array would take to the plan (and leaves the array as it
// was), so that the memory of a set of arrays can be known before any of it
// is taken. A size that does not fit the size type makes the plan's count
// the largest value. Plans do not nest: the inner one counts alone.
class AllocationPlan {
 public:
  AllocationPlan() : saved_(detail::allocation_plan) { detail::allocation_plan = &bytes_; }
  ~AllocationPlan() { detail::allocation_plan = saved_; }
  AllocationPlan(const AllocationPlan&) = delete;
  AllocationPlan& operator=(const AllocationPlan&) = delete;
  index_t bytes() const { return bytes_; }

 private:
  index_t bytes_ = 0;
  index_t* saved_;
};

template <class T, int R>
class Array {
  static_assert(R >= 1 && R <= 4, "arrays have ranks 1 to 4");

 public:
  using value_type = T;
  static constexpr int rank = R;

  Array() = default;
  Array(const Array&) = delete;
  Array& operator=(const Array&) = delete;
  Array(Array&& o) noexcept { take(std::move(o)); }
  Array& operator=(Array&& o) noexcept {
    if (this != &o) take(std::move(o));
    return *this;
  }

  template <class... N>
    requires(sizeof...(N) == R)
  explicit Array(N... n) {
    allocate(n...);
  }

  // Creates the array with the given counts (negative counts give extent 0);
  // every element is value-initialised. Any earlier storage is released.
  template <class... N>
    requires(sizeof...(N) == R)
  void allocate(N... n) {
    std::array<index_t, R> e{static_cast<index_t>(n)...};
    index_t total = 1;
    bool overflow = false;
    for (int d = 0; d < R; ++d) {
      if (e[d] < 0) e[d] = 0;
      if (__builtin_mul_overflow(total, e[d], &total)) overflow = true;
    }
    index_t bytes = 0;
    if (!overflow && __builtin_mul_overflow(total, static_cast<index_t>(sizeof(T)), &bytes))
      overflow = true;
    if (index_t* plan = detail::allocation_plan) {
      if (overflow || __builtin_add_overflow(*plan, bytes, plan))
        *plan = std::numeric_limits<index_t>::max();
      return;
    }
    if (overflow) fatal_memory_size();
    std::unique_ptr<T[]> storage;
    if (total > 0) {
      try {
        storage.reset(new T[static_cast<std::size_t>(total)]());
      } catch (const std::bad_alloc&) {
        fatal_memory(std::to_string(bytes) + " bytes");
      }
    }
    own_ = std::move(storage);
    p_ = own_.get();
    ext_ = e;
    size_ = total;
    set_strides();
  }

  // Releases the storage (or the binding of a view); the array becomes empty.
  void release() {
    own_.reset();
    p_ = nullptr;
    ext_.fill(0);
    size_ = 0;
    set_strides();
  }

  template <class... I>
    requires(sizeof...(I) == R)
  T& operator()(I... i) const {
    return p_[offset(static_cast<index_t>(i)...)];
  }

  index_t extent(int dim) const { return ext_[dim - 1]; }
  index_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  bool owns() const { return static_cast<bool>(own_); }
  T* data() const { return p_; }
  T* begin() const { return p_; }
  T* end() const { return p_ + size_; }

  void fill(const T& v) const { std::fill(p_, p_ + size_, v); }

  // View of the block with the last index fixed at `last` (rank drops by one).
  Array<T, R - 1> slice(index_t last) const
    requires(R >= 2)
  {
    check(R, last);
    Array<T, R - 1> v;
    std::array<index_t, R - 1> e;
    for (int d = 0; d < R - 1; ++d) e[d] = ext_[d];
    v.bind_raw(p_ + (last - 1) * stride_[R - 1], e);
    return v;
  }

  // View of `count` consecutive positions of the last index from `first`.
  // A count of 0 (or less) gives an empty view.
  Array<T, R> range(index_t first, index_t count) const {
    if (count < 0) count = 0;
    if (count > 0) {
      check(R, first);
      check(R, first + count - 1);
    }
    Array<T, R> v;
    std::array<index_t, R> e = ext_;
    e[R - 1] = count;
    v.bind_raw(count > 0 ? p_ + (first - 1) * stride_[R - 1] : nullptr, e);
    return v;
  }

  // View of the whole array.
  Array<T, R> view() const {
    Array<T, R> v;
    v.bind_raw(p_, ext_);
    return v;
  }

  // Binds this array as a view of `count` elements at `p` with extents `e`.
  void bind_raw(T* p, const std::array<index_t, R>& e) {
    own_.reset();
    ext_ = e;
    size_ = 1;
    for (int d = 0; d < R; ++d) size_ *= ext_[d];
    p_ = size_ > 0 ? p : nullptr;
    set_strides();
  }

 private:
  void take(Array&& o) {
    own_ = std::move(o.own_);
    p_ = o.p_;
    ext_ = o.ext_;
    stride_ = o.stride_;
    size_ = o.size_;
    o.p_ = nullptr;
    o.ext_.fill(0);
    o.size_ = 0;
    o.set_strides();
  }

  void set_strides() {
    index_t s = 1;
    for (int d = 0; d < R; ++d) {
      stride_[d] = s;
      s *= ext_[d];
    }
  }

  [[noreturn]] static void fatal_memory_size() {
    fatal_memory("an array whose size does not fit in the size type");
  }

  void check([[maybe_unused]] int dim, [[maybe_unused]] index_t i) const {
#ifdef VELDRA_BOUNDS_CHECK
    if (i < 1 || i > ext_[dim - 1]) detail::array_index_error(dim, i, ext_[dim - 1]);
#endif
  }

  index_t offset(index_t i1) const {
    check(1, i1);
    return i1 - 1;
  }
  index_t offset(index_t i1, index_t i2) const {
    check(1, i1);
    check(2, i2);
    return (i1 - 1) + (i2 - 1) * stride_[1];
  }
  index_t offset(index_t i1, index_t i2, index_t i3) const {
    check(1, i1);
    check(2, i2);
    check(3, i3);
    return (i1 - 1) + (i2 - 1) * stride_[1] + (i3 - 1) * stride_[2];
  }
  index_t offset(index_t i1, index_t i2, index_t i3, index_t i4) const {
    check(1, i1);
    check(2, i2);
    check(3, i3);
    check(4, i4);
    return (i1 - 1) + (i2 - 1) * stride_[1] + (i3 - 1) * stride_[2] + (i4 - 1) * stride_[3];
  }

  std::unique_ptr<T[]> own_;
  T* p_ = nullptr;
  std::array<index_t, R> ext_{};
  std::array<index_t, R> stride_{};
  index_t size_ = 0;
};

}  // namespace veldra
