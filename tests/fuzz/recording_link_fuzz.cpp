// Replay links: any bytes, as a packed recording (what a link inflates to) or as a link's text,
// either read as a recording or fail with a LinkError; a recording read packs again to one that
// reads the same, and its link reads the same as the bytes did.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "hosts/script/recording_link.h"
#include "hosts/script/script.h"
#include "tests/support/flat_recording.h"

namespace {

using zoomling::Script;
using zoomling::testing::Flatten;

void Require(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  try {
    zoomling::RecordingOfLink(bytes);
  } catch (const zoomling::LinkError&) {
  }
  Script recording;
  try {
    recording = zoomling::UnpackRecording(bytes);
  } catch (const zoomling::LinkError&) {
    return 0;
  }
  const zoomling::testing::FlatRecording flat = Flatten(recording);
  Require(Flatten(zoomling::UnpackRecording(zoomling::PackRecording(recording))) == flat);
  Require(Flatten(zoomling::RecordingOfLink(zoomling::LinkOfPacked(bytes))) == flat);
  return 0;
}
