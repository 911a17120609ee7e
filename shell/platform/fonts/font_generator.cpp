// Turns Debian's console fonts and Hershey fonts into the tables the game carries inside it,
// so that it runs with no font file beside it.
//
// font_generator OUTPUT TEXT_FONT TEXT_FALLBACK SMALL_FONT SMALL_FALLBACK TRIPLEX SMALL SANS_SERIF GOTHIC
//   TEXT_FONT, TEXT_FALLBACK: 8 x 16 PSF1 console fonts with a Unicode table (.psf.gz)
//   SMALL_FONT, SMALL_FALLBACK: 8 x 8 PSF1 console fonts with a Unicode table
//   TRIPLEX ... GOTHIC: Hershey fonts (.jhf), printable ASCII from the space on
//
// Each code page 437 byte takes the glyph its Unicode character has in the first font, then the
// fallback; the few that neither has are made from the nearest shape (see kStandIns, FindGlyph
// and DeriveSmallGlyph), and a stroked glyph without a box gets one (RepairBox). The output is
// written whole or not at all.

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/replacing_file.h"
#include "base/terminal_text.h"
#include "shell/platform/cp437.h"

namespace zoomling {
namespace {

constexpr int kGlyphCount = 256;
constexpr int kSmallHeight = 8;
constexpr int kTextHeight = 16;
constexpr int kFirstStrokeCode = 32;
constexpr int kStrokeGlyphCount = 95;
constexpr int kHersheyOrigin = 'R';  // Hershey coordinates are letters counted from R
constexpr int kCapTop = -12;
constexpr int kBaseline = 9;

using Glyph = std::vector<std::uint8_t>;  // one byte a row

struct ConsoleFont {
  int height = 0;
  std::vector<Glyph> glyphs;
  std::map<char32_t, std::size_t> glyph_of;  // Unicode character -> glyph index
};

std::vector<std::uint8_t> ReadGzipFile(const std::string& path) {
  gzFile file = gzopen(path.c_str(), "rb");
  if (file == nullptr) throw std::runtime_error(path + ": cannot open");
  std::vector<std::uint8_t> bytes;
  std::array<std::uint8_t, 65536> chunk{};
  int count = 0;
  while ((count = gzread(file, chunk.data(), chunk.size())) > 0)
    bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + count);
  const bool failed = count < 0;
  gzclose(file);
  if (failed) throw std::runtime_error(path + ": not a readable gzip file");
  return bytes;
}

ConsoleFont ReadConsoleFont(const std::string& path, int expected_height) {
  constexpr std::uint8_t kMagic0 = 0x36, kMagic1 = 0x04;
  constexpr std::uint8_t kMode512 = 0x01, kModeHasTable = 0x02, kModeHasSequences = 0x04;
  constexpr std::uint16_t kSeparator = 0xFFFF, kSequenceStart = 0xFFFE;
  const std::vector<std::uint8_t> bytes = ReadGzipFile(path);
  if (bytes.size() < 4 || bytes[0] != kMagic0 || bytes[1] != kMagic1) {
    throw std::runtime_error(path + ": not a PSF1 console font");
  }
  const std::uint8_t mode = bytes[2];
  ConsoleFont font;
  font.height = bytes[3];
  if (font.height != expected_height) {
    throw std::runtime_error(path + ": glyphs are " + std::to_string(font.height) + " rows, not " +
                             std::to_string(expected_height));
  }
  if ((mode & (kModeHasTable | kModeHasSequences)) == 0) throw std::runtime_error(path + ": no Unicode table");
  const std::size_t glyph_count = (mode & kMode512) ? 512 : 256;
  const auto glyph_height = static_cast<std::size_t>(font.height);
  std::size_t at = 4;
  if (bytes.size() < at + glyph_count * glyph_height) throw std::runtime_error(path + ": cut short");
  for (std::size_t i = 0; i < glyph_count; ++i, at += glyph_height) {
    font.glyphs.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                             bytes.begin() + static_cast<std::ptrdiff_t>(at + glyph_height));
  }
  std::size_t glyph = 0;
  bool in_sequence = false;
  while (glyph < glyph_count && at + 1 < bytes.size()) {
    const auto entry = static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
    at += 2;
    if (entry == kSeparator) {
      ++glyph;
      in_sequence = false;
    } else if (entry == kSequenceStart) {
      in_sequence = true;  // combining sequences name no single character
    } else if (!in_sequence) {
      font.glyph_of.emplace(entry, glyph);
    }
  }
  return font;
}

std::optional<Glyph> Lookup(const std::vector<const ConsoleFont*>& fonts, char32_t character) {
  for (const ConsoleFont* font : fonts) {
    if (auto found = font->glyph_of.find(character); found != font->glyph_of.end()) {
      return font->glyphs[found->second];
    }
  }
  return std::nullopt;
}

// Characters the fonts lack, drawn by a near twin: the PC's pointers by the fonts' triangles.
constexpr std::array<std::pair<char32_t, char32_t>, 2> kStandIns = {{
    {U'\u25BA', U'\u25B6'},  // black right-pointing pointer: black right-pointing triangle
    {U'\u25C4', U'\u25C0'},  // black left-pointing pointer: black left-pointing triangle
}};

std::optional<Glyph> FindGlyph(const std::vector<const ConsoleFont*>& fonts, char32_t character) {
  if (auto glyph = Lookup(fonts, character)) return glyph;
  for (const auto& [wanted, stand_in] : kStandIns) {
    if (wanted == character) return Lookup(fonts, stand_in);
  }
  if (character == U'\u2310') {  // reversed not sign: the not sign, mirrored
    if (auto glyph = Lookup(fonts, U'\u00AC')) {
      for (std::uint8_t& row : *glyph) {
        std::uint8_t mirrored = 0;
        for (int bit = 0; bit < 8; ++bit)
          mirrored = static_cast<std::uint8_t>(mirrored | ((row >> bit) & 1) << (7 - bit));
        row = mirrored;
      }
      return glyph;
    }
  }
  return std::nullopt;
}

// An 8 x 8 glyph from the 8 x 16 one: each pair of rows merged, so thin strokes survive.
Glyph DeriveSmallGlyph(const Glyph& text_glyph) {
  Glyph small(kSmallHeight);
  for (std::size_t row = 0; row < small.size(); ++row) small[row] = text_glyph[2 * row] | text_glyph[2 * row + 1];
  return small;
}

struct StrokeGlyph {
  int left = 0;
  int right = 0;
  struct Point {
    int x = 0;
    int y = 0;
    bool pen_down = false;
  };
  std::vector<Point> points;
};

// Triplex J comes with an empty box (left = right), which would print it on top of the next
// letter. Such a glyph gets the box of its strokes with the two units of room its neighbours have.
void RepairBox(StrokeGlyph& glyph) {
  constexpr int kSideRoom = 2;
  if (glyph.right > glyph.left || glyph.points.empty()) return;
  glyph.left = glyph.points.front().x;
  glyph.right = glyph.points.front().x;
  for (const auto& point : glyph.points) {
    glyph.left = std::min(glyph.left, point.x);
    glyph.right = std::max(glyph.right, point.x);
  }
  glyph.left -= kSideRoom;
  glyph.right += kSideRoom;
}

std::vector<StrokeGlyph> ReadHersheyFont(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path + ": cannot open");
  std::vector<StrokeGlyph> glyphs;
  std::string line;
  int line_number = 0;
  while (static_cast<int>(glyphs.size()) < kStrokeGlyphCount && std::getline(in, line)) {
    ++line_number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_not_of(' ') == std::string::npos) continue;
    constexpr std::size_t kCountAt = 5, kCountWidth = 3;
    if (line.size() < kCountAt + kCountWidth + 2) {
      throw std::runtime_error(path + ":" + std::to_string(line_number) + ": not a Hershey glyph line");
    }
    const int pairs = std::stoi(line.substr(kCountAt, kCountWidth));
    std::string data = line.substr(kCountAt + kCountWidth);
    // A long glyph goes on over the following lines.
    while (static_cast<int>(data.size()) < 2 * pairs && std::getline(in, line)) {
      ++line_number;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      data += line;
    }
    if (pairs < 1 || static_cast<int>(data.size()) < 2 * pairs) {
      throw std::runtime_error(path + ":" + std::to_string(line_number) + ": glyph cut short");
    }
    StrokeGlyph glyph;
    glyph.left = data[0] - kHersheyOrigin;
    glyph.right = data[1] - kHersheyOrigin;
    bool pen_down = false;
    for (int pair = 1; pair < pairs; ++pair) {
      const char x = data[2 * static_cast<std::size_t>(pair)];
      const char y = data[2 * static_cast<std::size_t>(pair) + 1];
      if (x == ' ' && y == 'R') {
        pen_down = false;
        continue;
      }
      glyph.points.push_back({x - kHersheyOrigin, y - kHersheyOrigin, pen_down});
      pen_down = true;
    }
    RepairBox(glyph);
    glyphs.push_back(std::move(glyph));
  }
  if (static_cast<int>(glyphs.size()) < kStrokeGlyphCount) {
    throw std::runtime_error(path + ": fewer than " + std::to_string(kStrokeGlyphCount) + " glyphs");
  }
  // The drawing code places capitals by the shared grid; a font on another grid would sit wrong.
  const StrokeGlyph& capital_h = glyphs['H' - kFirstStrokeCode];
  int top = 0, bottom = 0;
  for (const auto& point : capital_h.points) {
    top = std::min(top, point.y);
    bottom = std::max(bottom, point.y);
  }
  if (top != kCapTop || bottom != kBaseline) throw std::runtime_error(path + ": capitals not on the usual grid");
  return glyphs;
}

void WriteRows(std::ostream& out, const std::vector<Glyph>& glyphs) {
  out << "{{\n";
  for (const Glyph& glyph : glyphs) {
    out << "    {{";
    for (std::size_t row = 0; row < glyph.size(); ++row) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "0x%02X", glyph[row]);
      out << (row ? ", " : "") << hex;
    }
    out << "}},\n";
  }
  out << "}};\n";
}

std::string Generate(const std::vector<std::string>& paths) {
  const ConsoleFont text_font = ReadConsoleFont(paths[0], kTextHeight);
  const ConsoleFont text_fallback = ReadConsoleFont(paths[1], kTextHeight);
  const ConsoleFont small_font = ReadConsoleFont(paths[2], kSmallHeight);
  const ConsoleFont small_fallback = ReadConsoleFont(paths[3], kSmallHeight);

  std::vector<Glyph> text_glyphs, small_glyphs;
  for (int code = 0; code < kGlyphCount; ++code) {
    const char32_t character = Cp437ToUnicode(static_cast<std::uint8_t>(code));
    std::optional<Glyph> text_glyph = FindGlyph({&text_font, &text_fallback}, character);
    if (!text_glyph) throw std::runtime_error("no 8 x 16 glyph for code page 437 byte " + std::to_string(code));
    std::optional<Glyph> small_glyph = FindGlyph({&small_font, &small_fallback}, character);
    small_glyphs.push_back(small_glyph ? *small_glyph : DeriveSmallGlyph(*text_glyph));
    text_glyphs.push_back(*text_glyph);
  }

  std::ostringstream out;
  out << "// Written by the font generator from Debian's console and Hershey fonts.\n"
         "#include \"shell/platform/fonts/font_data.h\"\n\n"
         "namespace zoomling::font_data {\n\n";
  out << "const std::array<std::array<std::uint8_t, kSmallGlyphHeight>, kGlyphCount> kSmallGlyphs = ";
  WriteRows(out, small_glyphs);
  out << "\nconst std::array<std::array<std::uint8_t, kTextGlyphHeight>, kGlyphCount> kTextGlyphs = ";
  WriteRows(out, text_glyphs);

  std::ostringstream points, entries;
  std::size_t point_count = 0;
  for (std::size_t font = 4; font < paths.size(); ++font) {
    entries << "    {{\n";
    for (const StrokeGlyph& glyph : ReadHersheyFont(paths[font])) {
      entries << "        {" << glyph.left << ", " << glyph.right << ", " << point_count << ", " << glyph.points.size()
              << "},\n";
      for (const auto& point : glyph.points) {
        points << "    {" << point.x << ", " << point.y << ", " << (point.pen_down ? "true" : "false") << "},\n";
      }
      point_count += glyph.points.size();
    }
    entries << "    }},\n";
  }
  out << "\nconst std::array<std::array<StrokeGlyphEntry, kStrokeGlyphCount>, kStrokeFontCount> kStrokeGlyphs = {{\n"
      << entries.str() << "}};\n\n";
  out << "namespace {\nconstexpr std::array<StrokePoint, " << point_count << "> kPoints = {{\n"
      << points.str() << "}};\n}  // namespace\n\n";
  out << "const std::span<const StrokePoint> kStrokePoints = kPoints;\n\n}  // namespace zoomling::font_data\n";
  return out.str();
}

}  // namespace
}  // namespace zoomling

int main(int argc, char** argv) {
  constexpr int kArgumentCount = 10;
  if (argc != kArgumentCount) {
    zoomling::SayOnStderr("usage: ", argv[0],
                          " OUTPUT TEXT_FONT TEXT_FALLBACK SMALL_FONT SMALL_FALLBACK TRIPLEX SMALL SANS_SERIF GOTHIC");
    return 2;
  }
  try {
    const std::vector<std::string> inputs(argv + 2, argv + argc);
    if (std::string error; !zoomling::ReplaceFile(argv[1], zoomling::Generate(inputs), error)) {
      throw std::runtime_error(std::string(argv[1]) + ": " + error);
    }
  } catch (const std::exception& error) {
    zoomling::SayOnStderr("font generator: ", error.what());
    return 1;
  }
  return 0;
}
