/*
 * Runs the game from start-up through one match to the goodbye. The description file is checked
 * while the screen is still in text mode; then come graphics, settings, logo, title and match
 * set-up, and a frame loop that runs at least once. The steps pass little to each other and share
 * the global world instead: keys change the delay, precision, sound and difficulty there, and the
 * gauges, tones and end test read speeds and thrusts from it. The settings in force at the end go
 * into a batch file in the order ReadCommandLine takes them.
 */
#include "shell/main_program.h"

#include <cmath>
#include <string>

#include "present/help.h"
#include "present/logo.h"
#include "present/title.h"
#include "render/arena.h"
#include "render/figures.h"
#include "shell/description_check.h"
#include "shell/graphics_startup.h"
#include "shell/platform/arithmetic.h"
#include "shell/platform/clock.h"
#include "shell/platform/console.h"
#include "shell/platform/dos.h"
#include "shell/platform/graphics.h"
#include "shell/platform/keyboard.h"
#include "shell/platform/number_text.h"
#include "shell/platform/speaker.h"
#include "shell/settings.h"
#include "shell/state/messages.h"
#include "shell/state/round.h"
#include "shell/state/world_state.h"
#include "sim/bout_announcement.h"
#include "sim/collision.h"
#include "sim/match_end.h"
#include "sim/motion.h"
#include "sim/orb_steering.h"
#include "sim/placement.h"
#include "sim/player_controls.h"

namespace zoomling {
namespace {

constexpr std::int16_t kDefaultDelay_ms = 50;
constexpr double kDefaultPrecision = 2.0;
constexpr std::int16_t kDelayStep_ms = 10;
constexpr double kSmallestPrecision = 0.03125;
// Far finer than anyone plays, still finite, and written by the batch file as "10000.00", which
// reads back as the same value.
constexpr double kLargestPrecision = 10000.0;
// About five seconds at 18.2 ticks a second.
constexpr std::uint32_t kLongestLogoWait_ticks = 91;
constexpr double kStartThrust = 1.0;
constexpr int kPlayerFasterTone_hz = 50;  // per unit of speed difference
constexpr int kOrbFasterTone_hz = 25;
constexpr int kTuneFirst = 500;
constexpr int kTuneLast = 1000;
constexpr std::uint16_t kTuneStep_ms = 5;
constexpr std::uint16_t kTieTuneRiseStep_ms = 3;
constexpr std::uint16_t kTieTuneFallStep_ms = 2;
constexpr std::uint16_t kBatchFileWait_ms = 1000;
constexpr int kResultColor = 3;                 // cyan
constexpr int kBatchNoticeColor = 14 + kBlink;  // blinking yellow
constexpr std::uint8_t kHelpKey = '?';
constexpr char kSquared[] = "\xFD";  // code page 437's superscript two

// A precision of 0 or less, an endless one or a negative delay never reaches a motion step or a
// pause.
void ApplySettingLimits() {
  // Only zero and below is replaced: a small positive value such as 0.01 stays as it is.
  if (world.precision <= 0.0) world.precision = kSmallestPrecision;
  if (world.precision > kLargestPrecision) world.precision = kLargestPrecision;
  if (world.delayMs < 0) world.delayMs = 0;
}

void ReadCommandLine() {
  world.precision = kDefaultPrecision;
  world.delayMs = kDefaultDelay_ms;
  // Both settings or none: with one argument or three, the defaults of 50 ms and 2.0 stay.
  if (ParamCount() == 2) {
    world.delayMs = ParseInt(ParamStr(1));
    world.precision = ParseReal(ParamStr(2));
  }
  ApplySettingLimits();
}

void ShowLogoAndTitle() {
  ShowLogo();
  world.logoStartTick = ReadTicks();
  do {
    // KeyPressed only looks at the queue, so the key that ends the wait is not consumed by this
    // loop. Delay(0) still costs a BIOS call, so every pass moves the clock on.
    Delay(0);
  } while (!KeyPressed() && TicksBetween(world.logoStartTick, ReadTicks()) < kLongestLogoWait_ticks);
  FadeLogo();
  SetGraphMode(world.graphMode);
  ShowTitle();
  if (KeyPressed() && ReadKey() == kHelpKey) ShowHelp();
}

void SetUpMatch() {
  world.demoMode = false;
  // One key left over from the title is taken and dropped, and lastKey then starts the match as
  // neutral.
  if (KeyPressed()) world.lastKey = ReadKey();
  world.lastKey = kNeutralKey;
  // About 0.7071, the sine and cosine of 45 degrees.
  world.diagonalFactor = std::sqrt(0.5);
  world.playerThrust = kStartThrust;
  world.orbThrust = kStartThrust;
  world.soundOn = true;
  PlaceBodiesApart();
  AnnounceBout();
  world.playerSpeed = 0.0;
  world.orbSpeed = 0.0;
}

// Only the last key of a frame acts; scan codes left by the controls match like characters.
void ActOnLastKey() {
  switch (world.lastKey) {
    case 0:
      HandleExtendedKey();
      break;
    case '[':
      world.delayMs = static_cast<std::int16_t>(world.delayMs - kDelayStep_ms);
      break;
    case ']':
      world.delayMs = static_cast<std::int16_t>(world.delayMs + kDelayStep_ms);
      break;
    case ',':
      // The keys work in pairs that undo each other: from 2.0, ',' gives 1.5 and '.' brings back
      // 2.0, while '-' gives 1.75 and '+' brings back 2.0.
      world.precision = (world.precision * 3) / 4;
      break;
    case '.':
      world.precision = (world.precision * 4) / 3;
      break;
    case '-':
      world.precision = (world.precision * 7) / 8;
      break;
    case '+':
      world.precision = (world.precision * 8) / 7;
      break;
    case 's':
      world.soundOn = !world.soundOn;
      break;
    case 'p':
      // Flipped before the announcement, which reads proMode to choose its text.
      world.proMode = !world.proMode;
      AnnounceDifficulty();
      break;
    case kHelpKey:
      ShowHelp();
      ResetScreen();
      break;
    default:
      break;
  }
}

// The tone wraps at 16 bits, as the speaker's divisor register does.
std::uint16_t SpeedDifferenceTone(double faster_speed, double slower_speed, int hz_per_unit) {
  // Speeds of 12 and 7 differ by 5, which gives 250 Hz when the player is faster and 125 Hz when
  // the orb is. A difference of 1400 at 50 Hz per unit makes 70000 and wraps to 4464.
  const auto difference = static_cast<unsigned>(Round(faster_speed - slower_speed));
  return static_cast<std::uint16_t>(difference * static_cast<unsigned>(hz_per_unit));
}

// Equal speeds leave the speaker as it is, so a bounce tone of the motion step keeps sounding.
void SoundSpeedDifference() {
  if (!world.soundOn) {
    NoSound();
  } else if (world.playerSpeed > world.orbSpeed) {
    Sound(SpeedDifferenceTone(world.playerSpeed, world.orbSpeed, kPlayerFasterTone_hz));
  } else if (world.orbSpeed > world.playerSpeed) {
    Sound(SpeedDifferenceTone(world.orbSpeed, world.playerSpeed, kOrbFasterTone_hz));
  }
}

// The highest colour number also serves as a length in pixels here: with 15 colours above 0, a
// speed of 0 lies on row 7 and a speed of 12 on row 19.
int GaugeRow(double speed) { return GetMaxColor() / 2 + Round(speed); }

void EraseGaugeMarkers() {
  const int c = GetMaxColor();
  const int right = GetMaxX();
  SetColor(0);
  const int player_row = GaugeRow(world.playerSpeed);
  Line(c / 4 + 1, player_row, (3 * c) / 4 - 1, player_row);
  const int orb_row = GaugeRow(world.orbSpeed);
  Line(right - c / 4 - 1, orb_row, right - (3 * c) / 4 + 1, orb_row);
}

void DrawGaugesAndFigures() {
  const int c = GetMaxColor();
  const int right = GetMaxX();
  const int player_row = GaugeRow(world.playerSpeed);
  SetFillStyle(kSolidFill, 0);
  // Blanks the player's gauge between row c and the new marker row, that row included, so the
  // marker must be drawn after it.
  Bar(c / 4, c, (3 * c) / 4, player_row);
  SetColor(FigureColor(world.playerSpeed, c));
  DrawPlayer();
  Line(c / 4, player_row, (3 * c) / 4, player_row);
  const int orb_row = GaugeRow(world.orbSpeed);
  SetColor(FigureColor(world.orbSpeed, c));
  DrawOrb();
  Line(right - c / 4, orb_row, right - (3 * c) / 4, orb_row);
}

void RunFrame() {
  Delay(static_cast<std::uint16_t>(world.delayMs));
  Randomize();
  // Erasing comes before the keys and the motion, because the marker rows are worked out from the
  // current speeds; once those change, the old markers could no longer be found.
  ErasePlayer();
  EraseOrb();
  EraseGaugeMarkers();
  world.lastKey = 0;
  // Empties the whole queue each frame, so keys held down do not pile up and act late. A 0
  // announces an extended key, which is handled at once even when more keys follow.
  while (KeyPressed()) {
    world.lastKey = ReadKey();
    if (world.lastKey == 0) HandleExtendedKey();
  }
  ActOnLastKey();
  ApplySettingLimits();
  MovePlayer();
  MoveOrb();
  SteerOrb();
  CheckCollision();
  SoundSpeedDifference();
  DrawGaugesAndFigures();
  // Ends the tone of this frame, so it lasts only while the gauges and figures are drawn and the
  // pause of the next frame is silent.
  NoSound();
}

bool MatchIsOver() {
  // Esc counts only as the last key of the frame; one followed by another key in the same frame is
  // passed over.
  return world.lastKey == kEscKey || world.playerThrust >= kWinningThrust || world.orbThrust >= kWinningThrust;
}

std::string OneDecimal(double value) { return FixedText(value, 0, 1); }

// The squares wrap around 65536 many times, which gives the tunes their warble.
void PlayTuneStep(int step, std::uint16_t duration_ms) {
  // 500 squared is 250000 and sounds as 53392; 1000 squared is 1000000 and sounds as 16960. The
  // tone stays on after the step until the next one or NoSound.
  Sound(static_cast<std::uint16_t>(step * step));
  Delay(duration_ms);
}

void ShowResult() {
  const std::string squared = std::string("m/s") + kSquared;
  // A match left with Esc is judged by the same comparison, so leaving with equal thrusts is a
  // tie.
  if (world.playerThrust > world.orbThrust) {
    WriteLn("You win!  Your " + squared + " = " + OneDecimal(world.playerThrust) + "!  Orb's " + squared + " = " +
            OneDecimal(world.orbThrust) + "!");
    for (int step = kTuneFirst; step <= kTuneLast; ++step) PlayTuneStep(step, kTuneStep_ms);
  } else if (world.orbThrust > world.playerThrust) {
    WriteLn("Orb wins!  Its " + squared + " = " + OneDecimal(world.orbThrust) + "!  Your " + squared + " = " +
            OneDecimal(world.playerThrust) + "!");
    for (int step = kTuneLast; step >= kTuneFirst; --step) PlayTuneStep(step, kTuneStep_ms);
  } else {
    WriteLn("It's a tie!  Both " + squared + " = " + OneDecimal(world.playerThrust) + "!");
    // Rise and fall take 501 steps each, at 3 and 2 ms, so the tie tune lasts 2505 ms, as long as
    // a winner's 501 steps at 5 ms.
    for (int step = kTuneFirst; step <= kTuneLast; ++step) PlayTuneStep(step, kTieTuneRiseStep_ms);
    for (int step = kTuneLast; step >= kTuneFirst; --step) PlayTuneStep(step, kTieTuneFallStep_ms);
  }
}

// Not checked: a batch file that cannot be written is not shown, and the goodbye follows (the
// platform notes it, and the run ends as one that lost an output).
void WriteSettingsBatchFile() {
  world.textFile.Rewrite("zom.bat");
  world.textFile.Write("zoomer ");
  // Delay first, then precision, as ReadCommandLine expects: the defaults give "zoomer 50 2.00".
  world.textFile.Write(IntegerText(world.delayMs));
  world.textFile.Write(" ");
  world.textFile.WriteLn(FixedText(world.precision, 2, 2));
  Delay(kBatchFileWait_ms);
  world.textFile.Close();
}

void SayGoodbye() {
  TextBackground(0);
  // Text mode must be back before the console calls below. ClrScr fills the screen with the
  // current attribute, so the black background is set ahead of it.
  CloseGraph();
  ClrScr();
  TextColor(kResultColor);
  ShowResult();
  WriteLn();
  // The tunes end with their last tone still sounding.
  NoSound();
  TextColor(kBatchNoticeColor);
  WriteLn("Writing ZOM.BAT...  (Run to automatically optimize Zling)");
  WriteSettingsBatchFile();
  WriteLn();
  ShowAlert("Goodbye, and thanks for playing Zoomling, (C) Quasar Games 1995!");
  TextBackground(kPromptBackground);
  world.lastKey = AskKey("Press any key to return to your operating system... (a PC statement!)");
  TextBackground(0);
  NoSound();
  WriteLn();
}

}  // namespace

int FigureColor(double speed, int max_color) {
  Compute({.square_roots = 1, .conversions = 1});
  // The root is cut to its low byte before the limits are applied. With max_color 15, speed 100
  // gives 10, while 196 gives 14, which is above 13 and becomes 15, so 14 is never returned.
  int color = Round(std::sqrt(speed)) & 0xFF;
  if (color > max_color - 2) color = max_color;
  // Colour 0 is what erasing draws in, so a figure at rest takes 1 to stay visible.
  if (color == 0) color = 1;
  return color;
}

void AnnounceDifficulty() {
  ResetScreen();
  SetTextJustify(kCenterText, kCenterText);
  SetColor(15);
  OutTextXY(GetMaxX() / 2, GetMaxY() / 2, world.proMode ? "Now in PRO mode!" : "Now in EASY mode!");
  // The point messages drawn later stand where they are placed, not centred on it.
  SetTextJustify(kLeftText, kTopText);
}

void RunMainProgram() {
  RegisterDrivers();
  Randomize();
  NoSound();
  world.soundOn = true;
  world.proMode = false;
  world.graphDriver = kDetect;
  ClrScr();
  // Does not return when the file is bad, so graphics mode is never entered in that case.
  CheckDescriptionFile();
  StartGraphics();
  ReadCommandLine();
  ShowLogoAndTitle();
  SetUpMatch();
  do {
    RunFrame();
  } while (!MatchIsOver());
  SayGoodbye();
}

}  // namespace zoomling
