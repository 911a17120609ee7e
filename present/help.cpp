/*
 * Shows the paged help in text mode and returns to graphics mode when the reader leaves it.
 * ShowHelp runs the loop: it clears the screen, writes header and body, waits for a key and moves
 * the page number, which it then brings back into range. The bodies are fixed tables of lines,
 * except for the system page, which is put together from the graphics mode and the settings in
 * world. That page has to visit graphics mode for its figures, so it clears the screen and draws
 * its header a second time.
 */
#include "present/help.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "shell/platform/console.h"
#include "shell/platform/dos.h"
#include "shell/platform/graphics.h"
#include "shell/platform/keyboard.h"
#include "shell/platform/scan_codes.h"
#include "shell/platform/speaker.h"
#include "shell/state/messages.h"
#include "shell/state/world_state.h"

namespace zoomling {
namespace {

// ShowHelp copies this into world.helpPageCount, which the header and the lower end of the paging
// read. A further page also needs a case in WriteHelpPage, or it shows up empty.
constexpr std::int16_t kPageCount = 7;
// Ends the loop in ShowHelp. It must stay outside the range of real pages, as it shares the page
// variable with them.
constexpr std::int16_t kClosingPage = 99;
// The small print names page 6 in its text, so that line has to change along with this number.
constexpr std::int16_t kSystemPage = 6;

constexpr int kPageBackground = 7;  // light grey
constexpr int kHeaderColor = 8;     // dark grey
constexpr int kBodyColor = 0;       // black
constexpr int kSignatureColor = 5;  // magenta
// Counted from the end of the page: WriteSignedPage colours this many closing lines.
constexpr std::size_t kSignatureLines = 3;

constexpr std::string_view kPagePrompt = "[PgDn] for Next, [PgUp] for Prev, [Esc] to exit? ";

// \xFD is the superscript two of code page 437, the PC's text character set. The space after it
// matters: a hex escape takes in all the hex digits that follow, so an 'a' or 'f' directly behind
// it would become part of the number. The page 7 named near the end is the story's case in
// WriteHelpPage.
constexpr std::string_view kRulesPage[] = {
    "                     Z O O M L I N G  -  the object of the game",
    "",
    "The object of the game is to hit the floating orb while you are moving faster",
    "than it is. Zoomling, the little round fellow you steer, has eight thrusters:",
    "one on each side and one on each corner. Two speed indicators, the gauges at",
    "the left and right edges of the arena, show how fast Zoomling and the orb go.",
    "Zoomling also carries a vector indicator: a cone whose angle and length show",
    "the direction and the speed of his flight, and he changes colour with speed.",
    "The orb has the same shape and a vector indicator of its own, but you will",
    "see no thrusters on it. It moves by magnetic pulses, which you may glimpse as",
    "short flashes on a slow computer. The orb can fire two of its magnets at once",
    "without any loss, so on a diagonal it moves about 1.4 times as hard as you.",
    "Every point won raises the winner's thrust by 0.1 m/s\xFD, and the first side to",
    "reach a thrust of 2.0 m/s\xFD wins the match. (The m/s\xFD is a unit of",
    "acceleration: metres per second gained in every second.)",
    "The arena is seen from the side, so gravity pulls everything towards the",
    "bottom of the screen. Let it work for you, not against you.",
    "Every bounce off a wall costs a little speed, so keep an eye on both gauges.",
    "If you wonder how Zoomling and the orb came to meet, the whole sad story is",
    "told on page 7.",
    "",
};

// In code page 437 the bytes \x18, \x19, \x1A and \x1B show as arrows pointing up, down, right and
// left.
constexpr std::string_view kControlsPage[] = {
    "Zoomling is steered with the eight arrow keys of the numeric keypad:",
    "",
    "         [Home]   [Up]   [PgUp]      =        \\   \x18   /",
    "",
    "         [Left]          [Right]     =        \x1B   o   \x1A",
    "",
    "         [End]   [Down]  [PgDn]      =        /   \x19   \\",
    "",
    "[Ins] stops Zoomling in mid-flight and [Del] refreshes the screen;",
    "[S] switches the sound on and off.",
    "The speed of the game is set with these keys:",
    "",
    "[ and ] decrease and increase the delay between calculations;",
    "- or , and + or . decrease and increase the precision of animation.",
    "",
    "Experiment with the delay and the precision until the game runs smoothly on",
    "your machine, and change them again whenever the situation calls for it.",
    "",
    "A demo feature is built in: [F8] switches demo mode on and off. In demo mode",
    "the computer steers Zoomling for you, and you still get the credit for it!",
};

// The defaults of 50 and 2 are fixed text here, whereas page 6 prints the values held in world.
constexpr std::string_view kSmallPrintPage[] = {
    "Starting the game, and the small print",
    "",
    "The delay and the precision can also be given on the command line, after the",
    "program's name:  zoomer <delay> <precision>   for example   zoomer 50 2",
    "Give both of them or neither; the defaults are a delay of 50 and a precision",
    "of 2. Page 6 shows the settings that are in force right now.",
    "",
    "Quasar Games accepts no responsibility for any harm, loss or damage, to you,",
    "to your computer or to anything else, that may follow from playing this game.",
    "You play it entirely at your own risk. If the game makes you dizzy, stop and",
    "rest your eyes; if it makes you late for work, that is your own affair.",
    "",
    "[P] switches between beginner (easy) mode and expert (pro) mode. Pro mode is",
    "nearly impossible to win: save it for the day easy mode holds no more fears.",
};

constexpr std::string_view kCreditsPage[] = {
    "Credits",
    "",
    "Zoomling, version 1.9b",
    "A Quasar Games production",
    "",
    "Game design .................. Quasar Games",
    "Programming .................. Quasar Games",
    "Physics and orb tactics ...... Quasar Games",
    "Graphics and colour work ..... Quasar Games",
    "Speaker music ................ Quasar Games",
    "The story of Calmvale ........ Quasar Games",
    "",
    "Testing ...................... everyone at Quasar Games who would sit still",
    "                               long enough to be handed a keyboard",
    "",
    "No orbs were harmed in the making of this game. Several mattresses were.",
};

// The last three lines are the signature; a line added after them would push the first of them out
// of the coloured part.
constexpr std::string_view kThanksPage[] = {
    "More credits",
    "",
    "Special thanks",
    "",
    "To the children of Calmvale, who kept on playing in the street so bravely.",
    "To the mattress-makers of the world, whose art is older than it looks.",
    "To everyone who played the early versions and told us, kindly, what was wrong.",
    "",
    "Zoomling runs on every PC, from the humblest two-colour screen to the finest",
    "sixteen-colour display, and keeps its own good time on all of them.",
    "",
    "Thank you for playing!",
    "",
    "Quasar Games",
    "Making small worlds move since the day the first pixel lit up.",
    "Look out for our next release!",
};

constexpr std::string_view kStoryPage[] = {
    "The plot: how it all began",
    "",
    "It was a sunny day in Calmvale, a quiet suburban town where nothing much ever",
    "happened. A little child was playing in the road, just as he always did, when",
    "out of nowhere an orb came humming down the street. Before anyone could shout",
    "a warning, it struck the child and shattered him to pieces.",
    "The orb did not stop there. It went on to attack the other children of the",
    "town, one after another, and when the children had all gone into hiding it",
    "turned on the grown-ups. Calmvale trembled, for nobody knew of anything that",
    "could stand against it.",
    "At last the orb chose its greatest challenge: it would attack Zoomling, the",
    "little round fellow with eight thrusters whom the whole town had come to love.",
    "The fate of Calmvale now hangs on this one encounter.",
    "",
    "You take Zoomling's part, and only you can save Calmvale. Every point you lose",
    "makes the orb stronger, and every point you win takes away some of its power.",
    "Reach a thrust of 2.0 m/s\xFD first and the orb is shattered for ever; lose, and",
    "it will go on to take over the whole world.",
    "Good luck. Calmvale is counting on you.",
    "",
};

// The last hint line goes on with the difficulty mode in force.
constexpr std::string_view kHintLines[] = {
    "Thank you for reading this far! Here are a few hints for the curious:",
    "A booster pack doubles Zoomling's velocity. It sits on the F-key that is the",
    "higher of the two neighbouring whole numbers whose product is forty-two.",
    "To reverse the polarity of the orb's electromagnets, press the F-key that",
    "bears the very first prime number.",
    "There are more special powers hidden on the keyboard: experiment and see!",
    "And to turn Zoomling's thrusters into electromagnets, press the F-key that",
    "is the product of the first two primes. Use these powers wisely.",
};
// Ends in a space and without a full stop because WriteSystemPage adds the mode and the stop on
// the same line.
constexpr std::string_view kLastHintLine = "Good luck in the arena. By the way, you're in ";

void WriteLines(std::span<const std::string_view> lines) {
  for (std::string_view line : lines) WriteLn(line);
}

void WriteSignedPage(std::span<const std::string_view> lines) {
  // The page must have at least kSignatureLines lines, or the unsigned subtraction wraps round.
  // The thanks page has 16, so 13 are written in the current colour and 3 in magenta.
  WriteLines(lines.first(lines.size() - kSignatureLines));
  TextColor(kSignatureColor);
  WriteLines(lines.last(kSignatureLines));
}

// Leaves the header colour in force, so the caller sets the body colour afterwards. The total
// comes from world.helpPageCount, which ShowHelp fills in before its first page.
void WritePageHeader(std::int16_t page) {
  TextColor(kHeaderColor);
  TextBackground(kPageBackground);
  Write("Page ");
  WriteInt(page);
  Write(" of ");
  WriteInt(world.helpPageCount);
  WriteLn();
}

// One pixel counts as one metre; the border frame, M + 1 pixels on each side, is not playing area.
void WriteSystemPage() {
  // The three queries below describe a graphics mode, so it has to be set before they are asked,
  // and their answers are kept in locals for use after the return to text.
  SetGraphMode(world.graphMode);
  const std::int32_t width = GetMaxX();
  const std::int32_t height = GetMaxY();
  const std::int32_t colors = GetMaxColor();
  RestoreCrtMode();

  // The header ShowHelp wrote went with the change of mode, so colours, cleared screen and header
  // are set up afresh.
  TextColor(kHeaderColor);
  TextBackground(kPageBackground);
  ClrScr();
  WritePageHeader(kSystemPage);
  TextColor(kBodyColor);

  // GetMaxX and GetMaxY give the highest coordinate, not the count. At 640 x 480 with 16 colours
  // they give 639 and 479, and GetMaxColor 15, so the area comes to 639 - 30 = 609 by 479 - 30 =
  // 449.
  const std::int32_t area_width_m = width - 2 * colors;
  const std::int32_t area_height_m = height - 2 * colors;
  WriteLn("System information: ");
  WriteLn();
  Write("Screen resolution: ");
  WriteInt(width);
  Write(" x ");
  WriteInt(height);
  WriteLn();
  Write("Number of colors (not including black): ");
  WriteInt(colors);
  WriteLn();
  Write("Playing area scale dimensions: ");
  WriteInt(area_width_m);
  Write("m x ");
  WriteInt(area_height_m);
  WriteLn("m");
  Write("Playing area scale surface area: ");
  // For that mode the product is 273441, too large for 16 bits, hence the 32-bit locals.
  WriteInt(area_width_m * area_height_m);
  WriteLn("m\xFD");
  Write("Animation delay: ");
  WriteInt(world.delayMs);
  Write("  Animation pause: ");
  WriteReal(world.precision, 2, 2);
  WriteLn();
  Write("Working directory: ");
  WriteLn(GetDir());
  Write("Memory free: ");
  WriteLn(std::to_string(MemAvail()));
  Write("Largest free block of contiguous RAM: ");
  WriteLn(std::to_string(MaxAvail()));
  WriteLn();
  // The riddles stand for F7 (6 x 7 = 42), F2 (the first prime) and F6 (2 x 3). Moving one of
  // these powers to another key means rewording its riddle.
  WriteLines(kHintLines);
  Write(kLastHintLine);
  WriteLn(world.proMode ? "pro mode." : "easy mode.");
}

}  // namespace

// Writes the body alone, in the colours and at the place the caller has set up; the system page is
// the exception, as it clears the screen and writes its own header. A number without a case writes
// nothing.
void WriteHelpPage(std::int16_t page) {
  switch (page) {
    case 1:
      WriteLines(kRulesPage);
      break;
    case 2:
      WriteLines(kControlsPage);
      break;
    case 3:
      WriteLines(kSmallPrintPage);
      break;
    case 4:
      WriteLines(kCreditsPage);
      break;
    case 5:
      WriteSignedPage(kThanksPage);
      break;
    case kSystemPage:
      WriteSystemPage();
      break;
    case 7:
      WriteLines(kStoryPage);
      break;
    default:
      break;
  }
}

void ShowHelp() {
  RestoreCrtMode();
  // The PC speaker holds a tone until it is told to stop, so one left on would sound for as long
  // as the help is read.
  NoSound();
  std::int16_t page = 1;
  world.helpPageCount = kPageCount;
  do {
    // ClrScr fills the screen with the current background colour, so the colour has to be set
    // first.
    TextBackground(kPageBackground);
    ClrScr();
    WritePageHeader(page);
    TextColor(kBodyColor);
    WriteHelpPage(page);
    // A key without a case leaves the page number alone, and the loop draws the same page again.
    switch (AskKey(kPagePrompt)) {
      case kEscKey:
        page = kClosingPage;
        break;
      case scan_code::kPgUp:
        --page;
        break;
      case scan_code::kPgDn:
        ++page;
        break;
      default:
        break;
    }
    // PgUp on page 1 gives 0, which brings the alert and then page 1 again.
    if (page < 1) {
      ShowAlert("Top of text");
      page = 1;
    }
    // PgDn on page 7 gives 8, which is put back to 7. The closing page, 99, is also past the count
    // and has to be let through, or Esc would end up on the last page instead of leaving.
    if (page > world.helpPageCount && page != kClosingPage) {
      ShowAlert("Bottom of text");
      page = world.helpPageCount;
    }
  } while (page != kClosingPage);
  // Undoes the RestoreCrtMode at the top. The picture that was on the screen before is not redrawn
  // here.
  SetGraphMode(world.graphMode);
  // Drops whatever key was stored before, so code that reads lastKey after the help finds the
  // neutral key and does not act on an old one.
  world.lastKey = kNeutralKey;
}

}  // namespace zoomling
