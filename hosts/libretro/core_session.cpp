#include "hosts/libretro/core_session.h"

#include <boost/context/protected_fixedsize_stack.hpp>
#include <boost/context/stack_context.hpp>
#include <exception>
#include <iostream>
#include <memory>
#include <new>
#include <utility>

#include "base/terminal_text.h"
#include "hosts/pacing/display_refresh.h"
#include "shell/platform/display_timing.h"
#include "shell/platform/exit_status.h"
#include "shell/platform/host.h"
#include "shell/platform/program_exit.h"
#include "shell/platform/screen_image.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

namespace zoomling {
namespace {
// As much stack as a program's main thread gets; only the pages it touches are taken.
constexpr std::size_t kGameStackBytes = std::size_t{8} * 1024 * 1024;
constexpr char kProgramName[] = "ZOOMER.EXE";

// AddressSanitizer follows a change of stacks only when it is told (Debian's Boost.Context, on
// its own assembly switches, does not tell it).
#if defined(__SANITIZE_ADDRESS__)
void LeavingStack(void** fake_stack, const void* bottom, std::size_t size) {
  __sanitizer_start_switch_fiber(fake_stack, bottom, size);
}
void ArrivedOnStack(void* fake_stack, const void** old_bottom, std::size_t* old_size) {
  __sanitizer_finish_switch_fiber(fake_stack, old_bottom, old_size);
}
#else
void LeavingStack(void**, const void*, std::size_t) {}
void ArrivedOnStack(void*, const void**, std::size_t*) {}
#endif

// The game's stack, which says where it lies.
class GameStack {
 public:
  GameStack(const void*& bottom, std::size_t& size) : bottom_(&bottom), size_(&size) {}
  boost::context::stack_context allocate() {
    boost::context::stack_context stack = pages_.allocate();
    *bottom_ = static_cast<const char*>(stack.sp) - stack.size;
    *size_ = stack.size;
    return stack;
  }
  void deallocate(boost::context::stack_context& stack) noexcept { pages_.deallocate(stack); }

 private:
  boost::context::protected_fixedsize_stack pages_{kGameStackBytes};
  const void** bottom_;
  std::size_t* size_;
};

}  // namespace

CoreSession::CoreSession(SessionRecording recording, std::string current_directory)
    : start_(recording.start),
      current_directory_(std::move(current_directory)),
      host_([this] { SwitchToCore(); },
            recording.frames > 0 ? std::optional<SessionRecording>(std::move(recording)) : std::nullopt) {
  game_ = boost::context::fiber(
      std::allocator_arg, GameStack(game_stack_bottom_, game_stack_size_), [this](boost::context::fiber&& core) {
        ArrivedOnStack(nullptr, &core_stack_bottom_, &core_stack_size_);
        core_ = std::move(core);
        PcSettings settings{.machine = start_.machine,
                            .adapter = start_.adapter,
                            .start_time_of_day_us = start_.start_time_of_day_us,
                            .current_directory = current_directory_};
        settings.arguments.emplace_back(kProgramName);
        settings.arguments.insert(settings.arguments.end(), start_.arguments.begin(), start_.arguments.end());
        int status = 0;
        {
          Pc pc(host_, std::move(settings));
          const PcBinding binding(pc);
          try {
            RunFreshProgram();
          } catch (const ProgramExit& exit) {
            status = exit.exit_status;
          } catch (const std::bad_alloc&) {
            std::cerr << "zoomling core: internal error: out of memory\n";
            status = kInternalErrorStatus;
          } catch (const std::exception& error) {
            std::cerr << "zoomling core: internal error: " << ForTerminal(error.what()) << "\n";
            status = kInternalErrorStatus;
          }
          // The screen as the program left it stays.
          frame_us_ = pc.now_us;
          Compose();
          exit_status_ = host_.Finish(pc, status);
          ended_ = true;
        }
        LeavingStack(nullptr, core_stack_bottom_, core_stack_size_);
        return std::move(core_);
      });
  // A new session stands at its first frame, a recording at the frame it was made at.
  Resume();
}

// A game never started has nothing to end: the coroutine goes without running it.
CoreSession::~CoreSession() {
  if (!started_ || !game_) return;
  host_.RequestStop();
  SwitchToGame();
}

void CoreSession::SwitchToGame() {
  void* fake_stack = nullptr;
  LeavingStack(&fake_stack, game_stack_bottom_, game_stack_size_);
  game_ = std::move(game_).resume();
  ArrivedOnStack(fake_stack, nullptr, nullptr);
}

void CoreSession::SwitchToCore() {
  void* fake_stack = nullptr;
  LeavingStack(&fake_stack, core_stack_bottom_, core_stack_size_);
  core_ = std::move(core_).resume();
  ArrivedOnStack(fake_stack, &core_stack_bottom_, &core_stack_size_);
}

void CoreSession::Resume() {
  started_ = true;
  SwitchToGame();
  if (ended_) return;
  frame_us_ = host_.frame_us();
  Compose();
}

void CoreSession::RunFrame(const std::vector<Keystroke>& keystrokes) {
  if (ended_) {
    // The last picture stays, silent, for as long as the frontend runs on.
    frame_us_ += MicrosecondsOf(kVideoTicksPerSecond / frame_.refresh_rate_hz);
    return;
  }
  if (host_.pc() != nullptr) {
    for (const Keystroke keystroke : keystrokes) host_.OfferKeystroke(keystroke);
  }
  Resume();
}

void CoreSession::Compose() {
  const Pc* pc = host_.pc();
  if (pc == nullptr) return;
  text_screen_ = !pc->video.graphics_mode;
  frame_.refresh_rate_hz = RefreshRate_hz(pc->video);
  if (pc->video.graphics_mode) {
    // Straight through the palette: the picture ComposeScreen would give, without its bytes.
    const PixelColors colors = PixelColorsOf(pc->video);
    frame_.width = pc->video.mode.width;
    frame_.height = pc->video.mode.height;
    frame_.pixels.resize(pc->video.pixels.size());
    // Through plain pointers, every frame's pixels stay cheap in the unoptimised build as well.
    const std::uint8_t* const indexes = pc->video.pixels.data();
    const std::uint32_t* const palette = colors.data();
    std::uint32_t* const pixels = frame_.pixels.data();
    const std::size_t count = frame_.pixels.size();
    for (std::size_t i = 0; i < count; ++i) pixels[i] = palette[indexes[i]];
    return;
  }
  const RgbImage image = ComposeScreen(*pc, frame_us_);
  frame_.width = image.width;
  frame_.height = image.height;
  frame_.pixels.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
  const std::uint8_t* const rgb = image.rgb.data();
  std::uint32_t* const pixels = frame_.pixels.data();
  const std::size_t count = frame_.pixels.size();
  for (std::size_t i = 0; i < count; ++i) {
    pixels[i] = std::uint32_t{rgb[3 * i]} << 16 | std::uint32_t{rgb[3 * i + 1]} << 8 | rgb[3 * i + 2];
  }
}

void CoreSession::TakeSound(std::vector<std::int16_t>& samples) { host_.RenderSoundUntil(frame_us_, samples); }

SessionRecording CoreSession::recording() const {
  return SessionRecording{.start = start_, .keystrokes = host_.keystrokes(), .frames = host_.frames()};
}

}  // namespace zoomling
