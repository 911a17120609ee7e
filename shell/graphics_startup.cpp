/*
 * Registers the linked-in drivers and fonts, then enters graphics mode with the driver and mode
 * held in the world state. RegisterDrivers has to run before StartGraphics, and graphDriver must
 * hold kDetect by then for the adapter to be detected. A failed registration only raises an alert,
 * while a failed start ends the program.
 */
#include "shell/graphics_startup.h"

#include <array>
#include <string>
#include <string_view>
#include <variant>

#include "shell/platform/console.h"
#include "shell/platform/dos.h"
#include "shell/platform/exit_status.h"
#include "shell/platform/graphics.h"
#include "shell/state/messages.h"
#include "shell/state/world_state.h"

namespace zoomling {
namespace {

// The variant lets drivers and fonts share one table; Register picks the call by the type held.
struct LinkedItem {
  std::variant<BgiDriver, BgiFont> item;
  std::string_view alert_text;
};

// In the order of registration; a failure is reported and the next item tried.
constexpr std::array<LinkedItem, 9> kLinkedItems = {{
    {BgiDriver::kCga, "CGA"},
    {BgiDriver::kEgaVga, "EGA/VGA"},
    {BgiDriver::kHerc, "Herc"},
    {BgiDriver::kAtt, "AT&T"},
    {BgiDriver::kPc3270, "PC 3270"},
    {BgiFont::kGothic, "Gothic"},
    {BgiFont::kSansSerif, "SansSerif"},
    {BgiFont::kSmall, "Small"},
    {BgiFont::kTriplex, "Triplex"},
}};

int Register(const std::variant<BgiDriver, BgiFont>& item) {
  if (const BgiDriver* driver = std::get_if<BgiDriver>(&item)) return RegisterBGIdriver(*driver);
  return RegisterBGIfont(std::get<BgiFont>(item));
}

}  // namespace

void RegisterDrivers() {
  for (const LinkedItem& linked : kLinkedItems) {
    if (Register(linked.item) < 0) DriverAlert(linked.alert_text);
  }
}

void StartGraphics() {
  InitGraph(world.graphDriver, world.graphMode, "");
  // Reading the BGI result also clears it, so the code is kept for both the test and the message.
  const int result = GraphResult();
  if (result != kGrOk) {
    CloseGraph();
    TextBackground(0);
    ClrScr();
    ShowAlert("Graphics error: " + GraphErrorMsg(result));
    TextBackground(kPromptBackground);
    world.lastKey = AskKey("Press any key to return to your operating system...");
    Halt(kGraphicsStartupFailedStatus);
  }
  SetGraphMode(world.graphMode);
}

}  // namespace zoomling
