// Draws the game's icons: the logo is shown by the game's own code on the headless host until its
// colours settle, and its emblem (the rings round the rosette) is cut out of the picture and scaled
// to each size asked for, outside the rings transparent. So the icon is what the game shows.
//
//   emblem_icons DIRECTORY SIZE...   writes DIRECTORY/emblem-SIZE.png for each SIZE

#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/terminal_text.h"
#include "present/logo.h"
#include "shell/graphics_startup.h"
#include "shell/platform/graphics.h"
#include "shell/platform/host.h"
#include "shell/platform/pc.h"
#include "shell/platform/screen_image.h"
#include "shell/state/world_state.h"

namespace zoomling {
namespace {

constexpr int kBytesPerRgb = 3;
constexpr int kBytesPerRgba = 4;
constexpr int kLargestIcon_px = 1024;
constexpr int kFewestSamplesPerSide = 4;
constexpr double kFullAlpha = 255.0;

struct Box {
  int left = 0;
  int top = 0;
  int right = 0;  // inclusive
  int bottom = 0;
};

bool Lit(const RgbImage& picture, int x, int y) {
  const std::size_t at =
      (static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width) + static_cast<std::size_t>(x)) *
      kBytesPerRgb;
  return picture.rgb[at] != 0 || picture.rgb[at + 1] != 0 || picture.rgb[at + 2] != 0;
}

// The emblem is the lit shape that the topmost lit pixel belongs to: its outer ring holds the
// rosette, and the maker's name beside it does not touch it.
Box FindEmblem(const RgbImage& picture) {
  std::vector<bool> seen(static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height));
  auto index = [&](int x, int y) {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width) + static_cast<std::size_t>(x);
  };
  std::vector<std::array<int, 2>> pending;
  for (int y = 0; y < picture.height && pending.empty(); ++y) {
    for (int x = 0; x < picture.width && pending.empty(); ++x) {
      if (Lit(picture, x, y)) pending.push_back({x, y});
    }
  }
  if (pending.empty()) return {};
  Box box{pending[0][0], pending[0][1], pending[0][0], pending[0][1]};
  seen[index(pending[0][0], pending[0][1])] = true;
  while (!pending.empty()) {
    const auto [x, y] = pending.back();
    pending.pop_back();
    box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x), std::max(box.bottom, y)};
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        const int nx = x + dx;
        const int ny = y + dy;
        if (nx < 0 || ny < 0 || nx >= picture.width || ny >= picture.height || seen[index(nx, ny)]) continue;
        if (!Lit(picture, nx, ny)) continue;
        seen[index(nx, ny)] = true;
        pending.push_back({nx, ny});
      }
    }
  }
  return box;
}

// Each icon pixel averages a grid of samples over the part of the emblem it covers; a sample outside
// the round emblem is transparent. Colours are averaged weighted by their coverage.
std::vector<std::uint8_t> ScaleEmblem(const RgbImage& picture, const Box& box, int size_px) {
  const double width = box.right - box.left + 1;
  const double height = box.bottom - box.top + 1;
  const double side = std::max(width, height);
  const double centre_x = box.left + width / 2;
  const double centre_y = box.top + height / 2;
  const int samples = std::max(kFewestSamplesPerSide, 2 * static_cast<int>(std::ceil(side / size_px)));
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(size_px) * static_cast<std::size_t>(size_px) * kBytesPerRgba);
  for (int y = 0; y < size_px; ++y) {
    for (int x = 0; x < size_px; ++x) {
      std::array<double, 3> sum{};
      int inside = 0;
      for (int sy = 0; sy < samples; ++sy) {
        for (int sx = 0; sx < samples; ++sx) {
          // Offsets from the emblem's centre, in emblem widths and heights.
          const double u = (x + (sx + 0.5) / samples) / size_px - 0.5;
          const double v = (y + (sy + 0.5) / samples) / size_px - 0.5;
          const double across = u * side / width;
          const double down = v * side / height;
          if (across * across + down * down > 0.25) continue;
          const int px = std::clamp(static_cast<int>(std::floor(centre_x + u * side)), box.left, box.right);
          const int py = std::clamp(static_cast<int>(std::floor(centre_y + v * side)), box.top, box.bottom);
          const std::size_t at =
              (static_cast<std::size_t>(py) * static_cast<std::size_t>(picture.width) + static_cast<std::size_t>(px)) *
              kBytesPerRgb;
          for (std::size_t c = 0; c < 3; ++c) sum[c] += picture.rgb[at + c];
          ++inside;
        }
      }
      const std::size_t out =
          (static_cast<std::size_t>(y) * static_cast<std::size_t>(size_px) + static_cast<std::size_t>(x)) *
          kBytesPerRgba;
      for (std::size_t c = 0; c < 3; ++c) {
        rgba[out + c] = inside == 0 ? 0 : static_cast<std::uint8_t>(std::lround(sum[c] / inside));
      }
      rgba[out + 3] = static_cast<std::uint8_t>(std::lround(kFullAlpha * inside / (samples * samples)));
    }
  }
  return rgba;
}

bool WriteRgbaPng(const std::vector<std::uint8_t>& rgba, int size_px, const std::filesystem::path& path) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(size_px);
  png.height = static_cast<png_uint_32>(size_px);
  png.format = PNG_FORMAT_RGBA;
  const bool written = png_image_write_to_file(&png, path.c_str(), 0, rgba.data(), 0, nullptr) != 0;
  png_image_free(&png);
  if (!written) std::filesystem::remove(path);
  return written;
}

std::filesystem::path output_directory;
std::vector<int> icon_sizes_px;
int icons_status = 1;

void DrawIcons() {
  world.graphDriver = kDetect;
  RegisterDrivers();
  StartGraphics();
  ShowLogo();
  const RgbImage picture = ComposeScreen(ThePc(), ThePc().now_us);
  const Box emblem = FindEmblem(picture);
  if (emblem.right <= emblem.left || emblem.bottom <= emblem.top) {
    SayOnStderr("emblem_icons: the logo showed no emblem");
    return;
  }
  icons_status = 0;
  for (const int size_px : icon_sizes_px) {
    const std::filesystem::path path = output_directory / ("emblem-" + std::to_string(size_px) + ".png");
    if (!WriteRgbaPng(ScaleEmblem(picture, emblem, size_px), size_px, path)) {
      SayOnStderr("emblem_icons: cannot write ", path.string());
      icons_status = 1;
    }
  }
}

}  // namespace
}  // namespace zoomling

int main(int argc, char** argv) {
  using namespace zoomling;
  if (argc < 3) {
    SayOnStderr("usage: emblem_icons DIRECTORY SIZE...");
    return 2;
  }
  output_directory = argv[1];
  for (int i = 2; i < argc; ++i) {
    const int size_px = std::atoi(argv[i]);
    if (size_px < 1 || size_px > kLargestIcon_px) {
      SayOnStderr("emblem_icons: ", argv[i], " is not a size from 1 to ", kLargestIcon_px);
      return 2;
    }
    icon_sizes_px.push_back(size_px);
  }
  const int status = RunOnHost(1, argv, DrawIcons);
  return status != 0 ? status : icons_status;
}
