/*
 * Records a run as a video by feeding an encoder loaded at run time. The constructor opens the
 * output, finds the module and has it open an encoder; CatchUp then hands over the frames that are
 * due, AddSamples the sound, and Finish closes the encoder and puts the file in place. Pictures
 * and sound are cut to the same stretch of virtual time. After a failure the frame schedule and
 * the sample count still advance, but nothing more reaches the encoder. Nothing may be fed after
 * Finish, which lets the encoder go.
 */
#include "hosts/headless/video_recorder.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "base/program_file.h"
#include "base/replacing_file.h"
#include "base/runtime_library.h"
#include "base/terminal_text.h"
#include "hosts/environment/environment.h"
#include "hosts/pacing/picture_scaling.h"
#include "shell/platform/display_timing.h"
#include "shell/platform/pc.h"
#include "shell/platform/screen_image.h"
#include "shell/platform/time_units.h"

namespace zoomling {
namespace {

constexpr int kRgbBytes = 3;

[[noreturn]] void Reject(const std::string& path, const std::string& why) {
  throw EnvironmentError("ZOOMLING_VIDEO=" + ForTerminal(path) + ": " + ForTerminal(why));
}

// Rounds down to a whole tick. The open-ended to_us, the largest 64-bit value, never comes here:
// Finish first cuts it to the run's end.
std::int64_t TicksOf(std::uint64_t time_us) {
  return static_cast<std::int64_t>(time_us * kVideoTicksPerSecond / static_cast<std::uint64_t>(kMicrosecondsPerSecond));
}

// The loadable encoder lies beside the program built, or where it is installed, found by its
// path from the program's folder.
std::vector<std::filesystem::path> EncoderModulePlaces() {
  const std::optional<std::filesystem::path> program = ThisProgramFile();
  // With no places to try, the constructor's loop does not run and its starting reason is the one
  // reported.
  if (!program) return {};
  const std::filesystem::path folder = program->parent_path();
  return {folder / kVideoEncoderModule, folder / ZOOMLING_MODULES_FROM_PROGRAM / kVideoEncoderModule};
}

}  // namespace

std::optional<VideoContainer> VideoContainerOf(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  // Only ASCII letters are folded, whatever the locale, so "run.WebM" gives ".webm".
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
  if (extension == ".webm") return VideoContainer::kWebm;
  if (extension == ".mp4") return VideoContainer::kMp4;
  if (extension == ".gif") return VideoContainer::kGif;
  return std::nullopt;
}

VideoRecorder::VideoRecorder(const std::string& path, int height, int sample_rate_hz, std::uint64_t from_us,
                             std::uint64_t to_us)
    : path_(path),
      width_(height * kAspectWidth / kAspectHeight),
      height_(height),
      from_us_(from_us),
      to_us_(to_us),
      from_ticks_(TicksOf(from_us)),
      sample_rate_hz_(sample_rate_hz) {
  const std::optional<VideoContainer> container = VideoContainerOf(path);
  // The name is checked before Create, so a rejected path leaves the disk untouched.
  if (!container) Reject(path, "the name must end in .webm, .mp4 or .gif");
  if (std::filesystem::is_directory(path)) Reject(path, "it is a directory");
  // The encoder writes the file by its name; this handle only syncs and renames it at the end.
  if (!placeholder_.Create(path)) Reject(path, "cannot write it: " + placeholder_.error());

#if ZOOMLING_VIDEO_ENCODER_BUILT
  // The loader's reason for the last place tried, unless a module that is there failed (its
  // FFmpeg libraries missing, say): that one tells more.
  std::string reason = "no place to look for " + std::string(kVideoEncoderModule);
#elif defined(__EMSCRIPTEN__)
  std::string reason = "the WebAssembly build makes no videos; the native game does";
#else
  std::string reason =
      "this game was built without the video encoder: install FFmpeg's development files (the video "
      "packages in script/dependencies) and build it again";
#endif
  bool module_is_there = false;
  OpenVideoEncoderFunction open = nullptr;
  for (const std::filesystem::path& place : EncoderModulePlaces()) {
    RuntimeLibrary module(place.string());
    if (!module.opened()) {
      std::error_code error;
      const bool there = std::filesystem::exists(place, error);
      // If the first place holds a module that fails to load and the second holds none, the first
      // one's reason stays.
      if (there || !module_is_there) reason = module.error();
      module_is_there = module_is_there || there;
      continue;
    }
    module.Find(kOpenVideoEncoderSymbol, open);
    if (open != nullptr) {
      // The local module ends with this pass of the loop; the member keeps the library loaded for
      // as long as the encoder runs its code.
      module_ = std::move(module);
      break;
    }
    reason = place.string() + " is not the video encoder";
    module_is_there = true;
  }
  if (open == nullptr) {
    // An exception from a constructor skips ~VideoRecorder, so the unfinished output is discarded
    // before Reject throws.
    placeholder_.Discard();
#if ZOOMLING_VIDEO_ENCODER_BUILT
    Reject(path,
           "the video module cannot be loaded (" + ForTerminal(reason) + "); videos need zoomling-video installed");
#else
    Reject(path, reason);
#endif
  }
  std::error_code code;
  const VideoEncoderSettings settings{.path = std::filesystem::absolute(placeholder_.writing_path(), code).string(),
                                      .container = *container,
                                      .width = width_,
                                      .height = height_,
                                      .ticks_per_second = kVideoTicksPerSecond,
                                      .first_frame_rate_hz = kFirstRefreshRate_hz,
                                      .sample_rate_hz = sample_rate_hz};
  encoder_.reset(open(settings, reason));
  if (!encoder_) {
    placeholder_.Discard();
    Reject(path, reason);
  }
  // Sized once, as the output size never changes: 640 x 480 takes 921,600 bytes. Compose writes
  // into it without resizing.
  frame_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * kRgbBytes, 0);
}

// The encoder goes first, as it writes the file that Discard then removes.
VideoRecorder::~VideoRecorder() {
  encoder_.reset();
  placeholder_.Discard();
}

// Reports only the first failure. It reads the encoder's error, so it must run before encoder_ is
// reset.
void VideoRecorder::Fail() {
  if (!failed_) {
    SayOnStderr("headless: cannot write the video ", ForTerminal(path_), ": ", ForTerminal(encoder_->error()));
  }
  failed_ = true;
}

// A long step may make several frames due, and one due exactly at pc.now_us is included. All show
// the present screen, each composed for its own moment.
void VideoRecorder::CatchUp(const Pc& pc) {
  while (next_frame_us_ <= pc.now_us) {
    // Frames outside the stretch keep the display's schedule, unseen; those inside start at 0.
    if (!failed_ && next_frame_us_ >= from_us_ && next_frame_us_ < to_us_) {
      const std::int64_t shown_ticks = next_frame_ticks_ - from_ticks_;
      // Compose runs only for frames that go to the encoder, so the first of them finds composed_
      // false and is added, never repeated.
      const bool added =
          Compose(pc, next_frame_us_) ? encoder_->AddFrame(frame_, shown_ticks) : encoder_->RepeatFrame(shown_ticks);
      if (!added) Fail();
    }
    // The schedule is summed in ticks and the microseconds are derived from the total, so their
    // rounding does not build up. The rate is read anew for each frame, so a change of mode alters
    // the spacing from then on.
    next_frame_ticks_ += kVideoTicksPerSecond / RefreshRate_hz(pc.video);
    next_frame_us_ = MicrosecondsOf(next_frame_ticks_);
  }
}

bool VideoRecorder::Compose(const Pc& pc, std::uint64_t shown_us) {
  // The text screen blinks by the moment shown, so it is composed afresh for every frame.
  const bool unchanged =
      composed_ && pc.video.graphics_mode && composed_graphics_mode_ && pc.screen_generation == composed_generation_;
  if (unchanged) return false;
  RgbImage image = ComposeScreen(pc, shown_us);
  const bool same_size = composed_ && image.width == source_width_ && image.height == source_height_;
  composed_ = true;
  composed_generation_ = pc.screen_generation;
  composed_graphics_mode_ = pc.video.graphics_mode;
  // A newly composed screen may still have the same pixels, as a text screen between blinks does;
  // comparing them spares the scaling and lets the encoder repeat its picture.
  if (same_size && image.rgb == composed_rgb_) return false;
  composed_rgb_ = std::move(image.rgb);
  if (!same_size) {
    source_width_ = image.width;
    source_height_ = image.height;
    source_column_of_ = NearestSourceIndices(source_width_, width_);
    source_row_of_ = NearestSourceIndices(source_height_, height_);
  }
  const auto row_bytes = static_cast<std::size_t>(width_) * kRgbBytes;
  const auto source_row_bytes = static_cast<std::size_t>(source_width_) * kRgbBytes;
  for (std::size_t row = 0; row < static_cast<std::size_t>(height_); ++row) {
    std::uint8_t* target = &frame_[row * row_bytes];
    // Enlarging makes neighbouring rows share a source row, so the finished row above is copied.
    // With 200 source rows stretched to 480, more than half are such copies.
    if (row > 0 && source_row_of_[row] == source_row_of_[row - 1]) {
      std::memcpy(target, target - row_bytes, row_bytes);
      continue;
    }
    const std::uint8_t* source = &composed_rgb_[static_cast<std::size_t>(source_row_of_[row]) * source_row_bytes];
    for (const int column : source_column_of_) {
      const std::uint8_t* pixel = source + static_cast<std::size_t>(column) * kRgbBytes;
      *target++ = pixel[0];
      *target++ = pixel[1];
      *target++ = pixel[2];
    }
  }
  return true;
}

void VideoRecorder::AddSamples(std::span<const std::int16_t> samples) {
  const auto sample_at = [&](std::uint64_t time_us) {
    // The largest value means no end; multiplying it would wrap round, so it passes unchanged and
    // is clamped to the block's end.
    return time_us == std::numeric_limits<std::uint64_t>::max()
               ? time_us
               : time_us * static_cast<std::uint64_t>(sample_rate_hz_) / kMicrosecondsPerSecond;
  };
  const std::uint64_t first = samples_seen_;
  samples_seen_ += samples.size();
  // At 48,000 Hz with from_us at 1,000,000, the stretch starts at sample 48,000. A block of 1,000
  // after 47,500 seen gives begin 500 and end 1,000, so its second half is passed on. A block
  // wholly outside gives begin equal to end.
  const std::uint64_t begin = std::clamp(sample_at(from_us_), first, samples_seen_) - first;
  const std::uint64_t end = std::clamp(sample_at(to_us_), first, samples_seen_) - first;
  if (begin >= end) return;
  if (!failed_ && !encoder_->AddSamples(samples.subspan(begin, end - begin))) Fail();
}

bool VideoRecorder::Finish(const Pc& pc) {
  CatchUp(pc);
  // A run of 5 s with a stretch from 2 s to 4 s ends at 4 s, a video of 2 s. A run that stops
  // before from_us gives length 0, not a negative one.
  const std::uint64_t end_us = std::max(std::min(pc.now_us, to_us_), from_us_);
  if (!failed_ && !encoder_->Finish(TicksOf(end_us) - from_ticks_)) Fail();
  // The encoder must be done with the file before Commit syncs and renames it. After a failure the
  // file is left to the destructor to discard.
  encoder_.reset();
  if (failed_) return false;
  if (!placeholder_.Commit()) {
    SayOnStderr("headless: cannot put the video in place as ", ForTerminal(path_), ": ", placeholder_.error());
    return false;
  }
  return true;
}

}  // namespace zoomling
