#include "hosts/input/key_map.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zoomling {
namespace {

TEST(KeyMap, TextBecomesCodePage437) {
  const struct {
    std::string utf8;
    std::vector<std::uint8_t> codes;
  } cases[] = {
      {"y", {'y'}},
      {"Y?[ ", {'Y', '?', '[', ' '}},
      {"\xC3\xA9", {0x82}},                // é
      {"\xC3\x9F\xC2\xB0", {0xE1, 0xF8}},  // ß °
      {"\xE2\x82\xAC", {}},                // the euro sign has no code
      {"\xF0\x9F\x98\x80"
       "a",
       {'a'}},  // an emoji neither
      {"\xC3"
       "a",
       {'a'}},                       // a cut sequence drops, the next character stays
      {"\xFF\x80z", {'z'}},          // stray bytes
      {"\xC0\xAF\xED\xA0\x80", {}},  // an overlong '/' and a surrogate
  };
  for (const auto& text_case : cases) {
    SCOPED_TRACE(text_case.utf8);
    std::vector<std::uint8_t> codes;
    for (const Keystroke keystroke : KeystrokesOfText(text_case.utf8)) {
      EXPECT_FALSE(keystroke.extended);
      codes.push_back(keystroke.code);
    }
    EXPECT_EQ(codes, text_case.codes);
  }
}

}  // namespace
}  // namespace zoomling
