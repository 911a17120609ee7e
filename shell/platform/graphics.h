#pragma once
// Graphics services of the emulated PC, under the names the game has always used.
// Coordinates are pixels from the top left; drawing outside the screen is clipped.

#include <cstdint>
#include <string>
#include <string_view>

namespace zoomling {

// Driver numbers, as detection reports them in the driver variable.
inline constexpr std::int16_t kDetect = 0;
inline constexpr std::int16_t kCgaDriver = 1;
inline constexpr std::int16_t kEgaDriver = 3;
inline constexpr std::int16_t kHercMonoDriver = 7;
inline constexpr std::int16_t kAtt400Driver = 8;
inline constexpr std::int16_t kVgaDriver = 9;
inline constexpr std::int16_t kPc3270Driver = 10;

// Result codes.
inline constexpr int kGrOk = 0;
inline constexpr int kGrNoInitGraph = -1;
inline constexpr int kGrNotDetected = -2;
inline constexpr int kGrInvalidDriver = -4;
inline constexpr int kGrInvalidMode = -10;
inline constexpr int kGrError = -11;
inline constexpr int kGrInvalidFont = -13;

// Fonts, directions, justification and fill patterns.
inline constexpr int kDefaultFont = 0;
inline constexpr int kTriplexFont = 1;
inline constexpr int kSmallFont = 2;
inline constexpr int kSansSerifFont = 3;
inline constexpr int kGothicFont = 4;
inline constexpr int kHorizDir = 0;
inline constexpr int kLeftText = 0;
inline constexpr int kCenterText = 1;
inline constexpr int kRightText = 2;
inline constexpr int kBottomText = 0;
inline constexpr int kTopText = 2;
inline constexpr int kEmptyFill = 0;
inline constexpr int kSolidFill = 1;

// What can be registered with the graphics layer before InitGraph.
enum class BgiDriver { kCga, kEgaVga, kHerc, kAtt, kPc3270 };
enum class BgiFont { kTriplex, kSmall, kSansSerif, kGothic };

int RegisterBGIdriver(BgiDriver driver);  // negative when the driver cannot be had
int RegisterBGIfont(BgiFont font);        // negative when the font cannot be had

void InitGraph(std::int16_t& driver, std::int16_t& mode, std::string_view path);
int GraphResult();  // last error code; reading it clears it
std::string GraphErrorMsg(int code);
void SetGraphMode(int mode);  // clears the screen and restores every default
void RestoreCrtMode();        // text mode until the next SetGraphMode
void CloseGraph();            // text mode for good

int GetMaxX();
int GetMaxY();
int GetMaxColor();

void SetColor(int color);  // only the low 8 bits count
int GetColor();
void PutPixel(int x, int y, int color);
int GetPixel(int x, int y);  // 0 outside the screen

void MoveTo(int x, int y);
void LineTo(int x, int y);
void Line(int x1, int y1, int x2, int y2);
void SetFillStyle(int pattern, int color);
void Bar(int x1, int y1, int x2, int y2);  // corners in either order
void Circle(int x, int y, int radius);     // radius corrected for the pixel shape
void Ellipse(int x, int y, int start_deg, int end_deg, int x_radius, int y_radius);
void FillEllipse(int x, int y, int x_radius, int y_radius);
void PieSlice(int x, int y, int start_deg, int end_deg, int radius);
void FloodFill(int x, int y, int border_color);

void SetPalette(int entry, int color_register);
void SetRGBPalette(int color_register, int red, int green, int blue);  // 6-bit components
inline constexpr int kFullIntensity = 63;                              // a 6-bit component at full strength

void SetTextStyle(int font, int direction, int size);
void SetTextJustify(int horizontal, int vertical);
void OutTextXY(int x, int y, std::string_view text);  // code page 437 bytes
int TextWidth(std::string_view text);
int TextHeight(std::string_view text);

// Waits for the start of the next vertical retrace, at the mode's refresh rate (60 a second in
// the VGA's 480 lines, 70 in text and in the older cards' modes, 50 on the Hercules card), as a PC
// program pacing a colour animation would.
void WaitRetrace();

}  // namespace zoomling
