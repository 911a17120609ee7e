#include "shell/state/messages.h"

#include <algorithm>

#include "shell/platform/clock.h"
#include "shell/platform/console.h"
#include "shell/platform/keyboard.h"
#include "shell/platform/speaker.h"

namespace zoomling {
namespace {

constexpr int kAlertRow = 23;
constexpr int kPromptRow = 22;
constexpr int kAlertForeground = 14;  // yellow
constexpr int kAlertBackground = 4;   // red
constexpr int kPromptForeground = 1;  // blue
constexpr int kBeepLow_hz = 220;
constexpr int kBeepHigh_hz = 440;
constexpr std::uint16_t kBeepStep_ms = 5;
constexpr std::uint16_t kAlertPause_ms = 500;

// The text stands one to one and a half columns left of the exact centre.
void GotoCentredColumn(std::string_view text, int row) {
  const int length = static_cast<int>(text.size());
  GotoXY(std::max(1, (80 - length) / 2), row);
}

}  // namespace

void ShowAlert(std::string_view text) {
  TextColor(kAlertForeground);
  TextBackground(kAlertBackground);
  GotoCentredColumn(text, kAlertRow);
  Write(text);
  for (int frequency_hz = kBeepLow_hz; frequency_hz <= kBeepHigh_hz; ++frequency_hz) {
    Sound(static_cast<std::uint16_t>(frequency_hz));
    Delay(kBeepStep_ms);
  }
  NoSound();
  Delay(kAlertPause_ms);
}

void DriverAlert(std::string_view text) { ShowAlert(text); }

// For an extended key the scan code, which is waiting at once behind the 0, is the one kept.
std::uint8_t AskKey(std::string_view prompt) {
  GotoCentredColumn(prompt, kPromptRow);
  TextColor(kPromptForeground);
  Write(prompt);
  std::uint8_t key = ReadKey();
  if (KeyPressed()) key = ReadKey();
  return key;
}

std::uint32_t ReadTicks() { return BiosTickCount(); }

std::uint32_t TicksBetween(std::uint32_t earlier_ticks, std::uint32_t later_ticks) {
  return (later_ticks + kTicksPerDay - earlier_ticks) % kTicksPerDay;
}

}  // namespace zoomling
