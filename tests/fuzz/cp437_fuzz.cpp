// Code page 437 and UTF-8: every byte string survives the trip to UTF-8 and back, and the UTF-8
// reader takes from any bytes only well-formed characters, one byte at a time where it refuses.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "shell/platform/cp437.h"

namespace {

// The shortest UTF-8 form, which is the only one the reader may accept.
std::string Utf8Of(char32_t code_point) {
  std::string bytes;
  const auto byte = [&](std::uint32_t value) { bytes += static_cast<char>(static_cast<std::uint8_t>(value)); };
  const std::uint32_t c = code_point;
  if (c < 0x80) {
    byte(c);
  } else if (c < 0x800) {
    byte(0xC0 | (c >> 6));
    byte(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    byte(0xE0 | (c >> 12));
    byte(0x80 | ((c >> 6) & 0x3F));
    byte(0x80 | (c & 0x3F));
  } else {
    byte(0xF0 | (c >> 18));
    byte(0x80 | ((c >> 12) & 0x3F));
    byte(0x80 | ((c >> 6) & 0x3F));
    byte(0x80 | (c & 0x3F));
  }
  return bytes;
}

void Require(bool holds) {
  if (!holds) std::abort();
}

std::string ShownBytes(std::string_view bytes) {
  std::string shown(bytes);
  for (char& byte : shown) {
    if (byte == '\0') byte = ' ';
  }
  return shown;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  std::string_view utf8 = bytes;
  while (!utf8.empty()) {
    const std::size_t before = utf8.size();
    const std::string_view rest = utf8;
    const auto code_point = zoomling::TakeUtf8Character(utf8);
    const std::size_t taken = before - utf8.size();
    if (!code_point) {
      Require(taken == 1);
      continue;
    }
    Require(*code_point <= 0x10FFFF && (*code_point < 0xD800 || *code_point > 0xDFFF));
    Require(rest.substr(0, taken) == Utf8Of(*code_point));
    if (const auto code = zoomling::UnicodeToCp437(*code_point)) {
      Require(zoomling::Cp437ToUnicode(*code) == *code_point);
    }
  }

  // The bytes as code page 437 text: to UTF-8 and back gives them again, but for NUL, which shows
  // as a blank.
  const std::string converted = zoomling::Cp437ToUtf8(bytes);
  std::string_view back = converted;
  std::string again;
  while (!back.empty()) {
    const auto code_point = zoomling::TakeUtf8Character(back);
    Require(code_point.has_value());
    const auto code = zoomling::UnicodeToCp437(*code_point);
    Require(code.has_value());
    again += static_cast<char>(*code);
  }
  Require(again == ShownBytes(bytes));
  return 0;
}
