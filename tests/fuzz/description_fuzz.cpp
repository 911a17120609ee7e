// The start-up check of file_id.diz on any bytes, and the rebuild it offers, run on an emulated
// PC: the shipped file passes; a file passes only if it holds the shipped lines; a failing file
// ends the program, and is rebuilt to the shipped bytes on yes and left as it was otherwise.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "hosts/input/key_names.h"
#include "shell/description_check.h"
#include "shell/platform/pc.h"
#include "shell/platform/program_exit.h"
#include "shell/state/world_state.h"

namespace {

// Each fuzzing process checks the file in a folder of its own (below TMPDIR: a tmpfs one spares the
// disk the rebuild's syncs), which DOS takes as its current one.
std::filesystem::path folder;
// The answers to the rebuild offer, picked by the input's first byte.
constexpr const char* kAnswers[] = {"y", "Y", "n", "Esc", "Enter"};
// Typed ahead, so that the prompt reads it without polling the keyboard for long.
constexpr std::uint64_t kAnswerTime_us = 0;

void Require(bool holds) {
  if (!holds) std::abort();
}

std::string ShippedFile() {
  std::string bytes;
  for (std::size_t line = 0; line < zoomling::descriptionLines.size(); ++line) {
    if (line > 0) bytes += "\r\n";
    bytes += zoomling::descriptionLines[line];
  }
  return bytes;
}

std::filesystem::path FilePath() { return folder / "file_id.diz"; }

std::string FileNow() {
  std::ifstream in(FilePath(), std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Gives one keystroke at its time and is idle until then: the check's beeps cost no more than
// they must.
class AnsweringHost : public zoomling::Host {
 public:
  explicit AnsweringHost(zoomling::Keystroke answer) : answer_(answer) {}
  void AdvanceTo(zoomling::Pc& pc) override {
    if (answered_ || pc.now_us < kAnswerTime_us) {
      pc.host_idle_until_us = answered_ ? UINT64_MAX : kAnswerTime_us;
      return;
    }
    pc.EnterKeystroke(answer_);
    answered_ = true;
  }
  bool KeystrokesMayArrive(const zoomling::Pc&) override { return !answered_; }
  void SpeakerChanged(const zoomling::Pc&) override {}
  void ModeEntered(const zoomling::Pc&) override {}
  void KeyRead(const zoomling::Pc&, std::uint8_t) override {}
  int Finish(const zoomling::Pc&, int exit_status) override { return exit_status; }

 private:
  zoomling::Keystroke answer_;
  bool answered_ = false;
};

bool HoldsTheLinesInOrder(std::string_view bytes) {
  std::size_t from = 0;
  for (std::string_view line : zoomling::descriptionLines) {
    from = bytes.find(line, from);
    if (from == std::string_view::npos) return false;
    from += line.size();
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  folder = std::filesystem::temp_directory_path() / ("zoomling-description-fuzz-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string answer = kAnswers[data[0] % std::size(kAnswers)];
  const std::string contents(reinterpret_cast<const char*>(data + 1), size - 1);
  std::ofstream(FilePath(), std::ios::binary | std::ios::trunc) << contents;

  AnsweringHost host(*zoomling::KeystrokeFromName(answer));
  zoomling::PcSettings settings;
  settings.current_directory = folder.string();
  zoomling::Pc pc(host, settings);
  const zoomling::PcBinding binding(pc);
  bool passed = true;
  try {
    zoomling::CheckDescriptionFile();
  } catch (const zoomling::ProgramExit& exit) {
    passed = false;
    Require(exit.exit_status == 0);
  }
  zoomling::world.textFile.Close();

  const std::string shipped = ShippedFile();
  if (contents == shipped) Require(passed);
  if (passed) Require(HoldsTheLinesInOrder(contents));
  const bool rebuilt = !passed && (answer == "y" || answer == "Y");
  Require(FileNow() == (rebuilt ? shipped : contents));
  return 0;
}
