#pragma once
// The settings menu drawn over a copy of the machine's picture, never into its frame buffer: the
// picture brought to 640 x 480 (as every picture is shown at 4:3), and a box of text in the PC's
// 8 x 16 font, white on blue with the chosen line in reverse, like a setup screen of its time.

#include <vector>

#include "hosts/menu/settings_menu.h"
#include "shell/platform/screen_image.h"

namespace zoomling {

inline constexpr int kMenuPictureWidth = 640;
inline constexpr int kMenuPictureHeight = 480;

RgbImage MenuPicture(const RgbImage& picture, const std::vector<MenuLine>& lines);

}  // namespace zoomling
