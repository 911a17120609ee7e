#pragma once
// The 80 x 25 text screen. Columns and rows count from 1.

#include <cstdint>
#include <string_view>

namespace zoomling {

inline constexpr int kBlink = 128;

void ClrScr();  // fills with the current background; cursor to the top left
void GotoXY(int column, int row);
int WhereX();
int WhereY();
void TextColor(int color);          // 0..15, +128 blinks
void TextBackground(int color);     // 0..7
void Write(std::string_view text);  // code page 437 bytes at the cursor, wrapping and scrolling
void WriteLn(std::string_view text = {});
void WriteInt(std::int32_t value, int width = 0);
void WriteReal(double value, int width, int decimals);  // fixed notation

}  // namespace zoomling
