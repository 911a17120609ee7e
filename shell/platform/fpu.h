#pragma once
// The maths coprocessor: the game's floating-point arithmetic takes its time on the machine's FPU.
// A procedure that computes says how much it computed, counted by kind of operation.

namespace zoomling {

struct FloatWork {
  int additions = 0;  // adds, subtracts, compares and roundings
  int multiplications = 0;
  int divisions = 0;
  int square_roots = 0;
};

void Compute(const FloatWork& work);

}  // namespace zoomling
