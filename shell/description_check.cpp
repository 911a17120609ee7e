/*
 * Compares file_id.diz line by line with the copy of its text held here and prints each line read,
 * the line expected and a verdict. A file that matches lets start-up go on. Any mismatch leads to
 * an alert and a yes or no question, and the program ends whatever the answer; a yes first writes
 * the file anew from the same table.
 */
#include "shell/description_check.h"

#include "shell/platform/console.h"
#include "shell/platform/dos.h"
#include "shell/state/messages.h"

namespace zoomling {

using namespace std::string_view_literals;

// The box, the emblem and the blurb as shipped; file_id.diz beside the program holds the same bytes.
const std::array<std::string_view, kDescriptionLineCount> descriptionLines = {
    "\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF"sv,
    "\xB3 \xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB                                 \xB3"sv,
    "\xB3 \xDF\xDF\xDF\xDF\xDC\xB2\xB2\xDF  oomling: real physics action!   \xB3"sv,
    "\xB3 1.9\xDC\xB2\xB2\xDF   As Zoomling, stop the evil orb  \xB3"sv,
    "\xB3  \xDC\xB2\xB2\xDF  b  from destroying the children    \xB3"sv,
    "\xB3 \xB2\xB2\xB2\xB2\xB2\xB2\xB2\xB2\xB2 of peaceful Calmvale!           \xB3"sv,
    "\xB3 For CGA, EGA, VGA, Hercules, 8514, AT&T or\xB3"sv,
    "\xB3 3270. A 286 at 12 MHz or faster is best.  \xB3"sv,
    "\xB3 By the Zoomling developers [Quasar Games] \xB3"sv,
    "\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9"sv};

namespace {

constexpr char kDescriptionFileName[] = "file_id.diz";
constexpr std::string_view kBanner = "DIZ checker - (C) Quasar Games 1995";
// All that the check can show: its lines at their longest, each with its CR LF.
constexpr std::size_t kMostBytesRead = kDescriptionLineCount * (kLongestTextFileLine + 2);

bool AnswerIsYes(std::uint8_t key) { return key == 'y' || key == 'Y'; }

void RebuildDescriptionFile() {
  world.textFile.Rewrite(kDescriptionFileName);
  for (std::size_t line = 0; line + 1 < descriptionLines.size(); ++line) {
    world.textFile.WriteLn(descriptionLines[line]);
  }
  // The loop above stops one short, so the last line goes out without a CR LF and the file ends on
  // the box's bottom right corner.
  world.textFile.Write(descriptionLines.back());
  world.textFile.Close();
}

}  // namespace

void CheckDescriptionFile() {
  world.textFile.Reset(kDescriptionFileName, kMostBytesRead);
  WriteLn(kBanner);
  Write("Current DIZ status: ");
  world.descriptionGood = true;
  for (world.loopIndex = 1; world.loopIndex <= kDescriptionLineCount; ++world.loopIndex) {
    world.lineBuffer = world.textFile.ReadLn();
    WriteLn(world.lineBuffer);
    // loopIndex counts from 1 and the table from 0: pass 1 takes entry 0.
    const std::string_view expected = descriptionLines[static_cast<std::size_t>(world.loopIndex - 1)];
    Write(expected);
    Write(" - ");
    // The bytes must match exactly; one changed space or letter case makes the line bad.
    if (world.lineBuffer == expected) {
      WriteLn("Good!");
    } else {
      WriteLn("Bad!");
      // Set back to true nowhere in the loop, so one bad line decides the result while the listing
      // still runs to the end.
      world.descriptionGood = false;
    }
  }
  if (world.descriptionGood) return;

  // The rebuild opens the same textFile for writing, so the reading must end first.
  world.textFile.Close();
  TextBackground(0);
  ClrScr();
  ShowAlert("System error: FILE_ID.DIZ bad or missing!");
  world.lastKey = AskKey("Rebuild?");
  if (AnswerIsYes(world.lastKey)) RebuildDescriptionFile();
  Halt(0);
}

}  // namespace zoomling
