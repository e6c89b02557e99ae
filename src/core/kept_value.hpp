// A value kept with the arguments it was computed from, so that a computation asked
// again with the same arguments (the same bits) costs a comparison instead of the
// computation. The value returned is always the one the computation itself gives for
// those arguments: a kept value is never an approximation, only a repeat saved.
//
// For a power of a grid length that does not change from step to step, an exponential of
// a clamped argument that many cells share, or a weather function that every segment of
// a step computes with the same inputs. The computation must depend on nothing but its
// arguments.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

namespace veldra {

template <class V, int N = 1>
class Kept {
  static_assert(N >= 1, "a kept value has at least one argument");

 public:
  // The kept value when x... are its arguments, else compute(x...) kept with them.
  template <class F, class... X>
    requires(sizeof...(X) == N)
  const V& operator()(F&& compute, X... x) {
    const std::array<std::uint64_t, N> bits{
        std::bit_cast<std::uint64_t>(static_cast<double>(x))...};
    if (!kept_ || bits != bits_) {
      value_ = compute(x...);
      bits_ = bits;
      kept_ = true;
    }
    return value_;
  }

 private:
  std::array<std::uint64_t, N> bits_{};
  V value_{};
  bool kept_ = false;
};

// A real function of one real argument.
using KeptValue = Kept<double, 1>;

}  // namespace veldra
