// The pacing every host with a wall clock shares: when it sleeps, and when a keystroke moves the
// tie of virtual time to the wall clock, on a wall clock of the test's own that moves only while
// the host sleeps, so that no load on the computer can make a host late.
#include "hosts/pacing/paced_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "shell/platform/console.h"
#include "shell/platform/keyboard.h"
#include "shell/platform/pc.h"
#include "shell/platform/speaker.h"

namespace zoomling {
namespace {

struct TestWallClock {
  std::int64_t now_us = 1'000'000;
};

// Sleeps as a host would, on its own wall clock, and can have a keystroke arrive in its next wait.
class TestHost : public PacedHost {
 public:
  TestHost() : TestHost(std::make_unique<TestWallClock>()) {}
  bool KeystrokesMayArrive(const Pc&) override { return true; }
  void KeyRead(const Pc&, std::uint8_t) override {}
  int Finish(const Pc&, int exit_status) override { return exit_status; }

  struct Present {
    std::int64_t wall_us = 0;
    std::uint64_t shown_us = 0;
  };

  void KeyInNextWait() { key_in_next_wait_ = true; }
  const std::vector<Present>& presents() const { return presents_; }
  std::int64_t WallOf(std::uint64_t virtual_us) const { return pacer().WallOf(virtual_us); }
  int waits() const { return waits_; }
  int reties() const { return reties_; }
  // How far virtual time is ahead of the wall clock.
  std::int64_t Lead_us(const Pc& pc) const {
    return static_cast<std::int64_t>(pc.now_us) - pacer().VirtualOf(clock_->now_us);
  }

 private:
  explicit TestHost(std::unique_ptr<TestWallClock> clock)
      : PacedHost([wall = clock.get()] { return wall->now_us; }), clock_(std::move(clock)) {}

  void ClocksRetied() override { ++reties_; }
  void Service(Pc&, std::int64_t) override {}
  void PresentIfDue(Pc& pc, std::int64_t wall_us) override {
    if (const std::optional<PresentStep> step = PictureDue(pc, wall_us)) presents_.push_back({wall_us, step->shown_us});
  }
  std::int64_t RefreshPeriod_us() const override { return 16'667; }
  void WaitForEvents(Pc& pc, std::int64_t wall_us, std::int64_t wake_wall_us) override {
    ++waits_;
    if (key_in_next_wait_) {
      // The key comes half way through the sleep.
      key_in_next_wait_ = false;
      clock_->now_us = wall_us + (wake_wall_us - wall_us) / 2;
      pc.EnterKeystroke({.code = 'a'});
      return;
    }
    clock_->now_us = std::max(clock_->now_us, wake_wall_us);
  }

  std::unique_ptr<TestWallClock> clock_;
  std::vector<Present> presents_;
  bool key_in_next_wait_ = false;
  int waits_ = 0;
  int reties_ = 0;
};

TEST(PacedHost, AKeystrokeEndsTheLeadOnlyOfAGameThatJustWaitsForOne) {
  struct Case {
    const char* name;
    std::function<void()> before_waiting;  // what the game did since the host last slept
    bool retied;
  };
  const Case cases[] = {
      {"only polls", [] {}, true},
      {"drew", [] { Write("*"); }, false},
      {"sounds", [] { Sound(440); }, false},
      {"sounded and fell silent",
       [] {
         Sound(440);
         NoSound();
       },
       false},
      {"paused with a Delay", [] { ThePc().AdvanceBy(30'000); }, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    TestHost host;
    Pc pc(host, PcSettings{});
    const PcBinding binding(pc);
    // A first nap, so that what follows is what the game did since.
    while (host.waits() == 0) KeyPressed();
    host.KeyInNextWait();
    const int waits_before = host.waits();
    test.before_waiting();
    while (host.waits() == waits_before) KeyPressed();
    EXPECT_TRUE(KeyPressed());
    EXPECT_EQ(host.reties(), test.retied ? 1 : 0);
    if (test.retied) {
      // The key is taken at once: virtual time now stands at the wall clock.
      EXPECT_EQ(host.waits(), waits_before + 1);
      EXPECT_LT(host.Lead_us(pc), 1000);
    } else {
      // The host slept on until virtual time was caught up.
      EXPECT_GE(host.waits(), waits_before + 2);
      EXPECT_LE(host.Lead_us(pc), kSleepThreshold_us);
    }
  }
}

TEST(PacedHost, AGameThatOnlyPollsRunsAheadFurtherThanOneThatDraws) {
  TestHost host;
  Pc pc(host, PcSettings{});
  const PcBinding binding(pc);
  std::int64_t polling_lead_us = 0;
  for (int poll = 0; poll < 100'000; ++poll) {
    KeyPressed();
    polling_lead_us = std::max(polling_lead_us, host.Lead_us(pc));
  }
  EXPECT_GT(polling_lead_us, kSleepThreshold_us);
  EXPECT_LE(polling_lead_us, kIdleSleepThreshold_us + kSleepThreshold_us);
  std::int64_t drawing_lead_us = 0;
  for (int frame = 0; frame < 200; ++frame) {
    Write("*");
    pc.AdvanceBy(300);
    drawing_lead_us = std::max(drawing_lead_us, host.Lead_us(pc));
  }
  EXPECT_LE(drawing_lead_us, kSleepThreshold_us + 1000);
}

// The text screen's blink phases are shown as they begin, also while the host sleeps through a
// game that runs far ahead polling for a key.
TEST(PacedHost, BlinkPhasesAreShownOnTimeWhileTheGameRunsAheadPolling) {
  TestHost host;
  Pc pc(host, PcSettings{});
  const PcBinding binding(pc);
  constexpr std::uint64_t kBlinkPhase_us = 8 * 1'000'000 / 70;
  constexpr std::uint64_t kPhases = 5;
  while (pc.now_us < kPhases * kBlinkPhase_us + kIdleSleepThreshold_us) KeyPressed();
  for (std::uint64_t phase = 1; phase < kPhases; ++phase) {
    SCOPED_TRACE(phase);
    const std::uint64_t start_us = (phase * 8 * 1'000'000 + 69) / 70;
    const auto shown = std::find_if(host.presents().begin(), host.presents().end(),
                                    [&](const TestHost::Present& present) { return present.shown_us >= start_us; });
    ASSERT_NE(shown, host.presents().end());
    EXPECT_LT(shown->shown_us, start_us + kBlinkPhase_us);
    EXPECT_LE(shown->wall_us - host.WallOf(start_us), 0);
  }
}

}  // namespace
}  // namespace zoomling
