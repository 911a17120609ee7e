#pragma once
// The game's real arithmetic takes the time its compiled statements took on the machine: 6-byte
// software reals, computed by the run-time library on the processor. A procedure that computes
// says how many statements of each kind it ran.

namespace zoomling {

struct FloatWork {
  int additions = 0;  // adds and subtracts
  int multiplications = 0;
  int divisions = 0;
  int square_roots = 0;
  int comparisons = 0;
  int conversions = 0;  // roundings and truncations to an integer, integers taken as reals
};

void Compute(const FloatWork& work);

}  // namespace zoomling
