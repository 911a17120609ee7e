#pragma once
// The logo's two drawing helpers. Its drawing units live in the logo's own drawing, not in the
// world state: ShowLogo keeps them in a local and hands them over.

#include <cstdint>

namespace zoomling {

struct LogoUnits {
  std::int16_t ux = 0;  // GetMaxX div 50
  std::int16_t uy = 0;
};

// A full ellipse centred at (x, y) with radii round(ux * scale) and round(uy * scale).
void LogoEllipse(const LogoUnits& units, std::int16_t x, std::int16_t y, double scale);
// The same ellipse's arc from start_deg to end_deg, counter-clockwise, 0 degrees pointing right.
void LogoArc(const LogoUnits& units, std::int16_t x, std::int16_t y, int start_deg, int end_deg, double scale);

}  // namespace zoomling
