/*
 * Charges real-number work to the simulated PC's time. Each kind of operation in a FloatWork is
 * priced separately, and the sum is spent in one go.
 */
#include "shell/platform/arithmetic.h"

#include <cstdint>

#include "shell/platform/pc.h"

namespace zoomling {
namespace {

// A negative count becomes 0; cast directly, it would turn into an enormous one.
std::uint64_t Count(int operations) { return operations > 0 ? static_cast<std::uint64_t>(operations) : 0; }

}  // namespace

void Compute(const FloatWork& work) {
  Pc& pc = ThePc();
  pc.Spend_ns(pc.CostOf_ns(Cost::kRealAdd, Count(work.additions)) +
              pc.CostOf_ns(Cost::kRealMultiply, Count(work.multiplications)) +
              pc.CostOf_ns(Cost::kRealDivide, Count(work.divisions)) +
              pc.CostOf_ns(Cost::kRealRoot, Count(work.square_roots)) +
              pc.CostOf_ns(Cost::kRealCompare, Count(work.comparisons)) +
              pc.CostOf_ns(Cost::kRealConversion, Count(work.conversions)));
}

}  // namespace zoomling
