#include "hosts/menu/sound_cue.h"

#include <algorithm>
#include <cmath>

namespace zoomling {
namespace {

// The speaker's tones in the game lie within these; the bar never vanishes for a sounding tone.
constexpr double kLowestHz = 20.0;
constexpr double kHighestHz = 10000.0;
constexpr double kShortestLevel = 0.05;

}  // namespace

double CueLevelOf(std::uint16_t speaker_hz) {
  if (speaker_hz == 0) return 0.0;
  const double octaves = std::log2(std::clamp(static_cast<double>(speaker_hz), kLowestHz, kHighestHz) / kLowestHz);
  return std::max(kShortestLevel, octaves / std::log2(kHighestHz / kLowestHz));
}

}  // namespace zoomling
