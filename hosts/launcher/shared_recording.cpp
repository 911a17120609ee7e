/*
 * Reads a recording from a link or a file, and turns a LinkError or ScriptError into a line on
 * stderr and an empty result.
 */
#include "hosts/launcher/shared_recording.h"

#include "base/terminal_text.h"
#include "hosts/script/recording_link.h"

namespace zoomling {

std::optional<Script> ReadSharedRecording(const std::string& option, const std::string& link_or_file) {
  try {
    if (LooksLikeLink(link_or_file)) return RecordingOfLink(link_or_file);
    // Whatever does not look like a link is taken as a file's path.
    Script recording = ReadScriptFile(link_or_file);
    RequireRecordingCommands(recording);
    return recording;
  } catch (const LinkError& error) {
    SayOnStderr("zoomer: ", option, ": ", error.what(), "; nothing is played");
  } catch (const ScriptError& error) {
    SayOnStderr("zoomer: ", option, " ", ForTerminal(link_or_file), ": ", error.what(), "; nothing is played");
  }
  return std::nullopt;
}

}  // namespace zoomling
