/*
 * Turns the floating-point operations a procedure reports into time spent on the emulated machine,
 * priced by kind of operation; a zero or negative count adds nothing.
 */
#include "shell/platform/fpu.h"

#include <cstdint>

#include "shell/platform/pc.h"

namespace zoomling {
namespace {

std::uint64_t Count(int operations) { return operations > 0 ? static_cast<std::uint64_t>(operations) : 0; }

}  // namespace

void Compute(const FloatWork& work) {
  Pc& pc = ThePc();
  pc.Spend_ns(pc.CostOf_ns(Cost::kFloatAdd, Count(work.additions)) +
              pc.CostOf_ns(Cost::kFloatMultiply, Count(work.multiplications)) +
              pc.CostOf_ns(Cost::kFloatDivide, Count(work.divisions)) +
              pc.CostOf_ns(Cost::kFloatRoot, Count(work.square_roots)));
}

}  // namespace zoomling
