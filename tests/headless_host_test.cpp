/*
 * Runs small programs through RunOnHost on the headless host and checks what each run leaves
 * behind: the exit status, the text on stderr, the event trace, the WAV and the screen files. The
 * fixture clears the ZOOMLING_ variables and moves into a scratch directory; a test then sets
 * variables, calls Run with a program and perhaps a script, and reads the files by relative name.
 * Programs are plain functions without captures, so they hand results back through globals.
 * Environment, current directory and those globals belong to the whole process, so a test that
 * runs several cases has to reset them between runs.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <new>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "hosts/environment/environment.h"
#include "hosts/script/event_trace.h"
#include "shell/platform/clock.h"
#include "shell/platform/console.h"
#include "shell/platform/dos.h"
#include "shell/platform/graphics.h"
#include "shell/platform/host.h"
#include "shell/platform/keyboard.h"
#include "shell/platform/pc.h"
#include "shell/platform/speaker.h"
#include "shell/platform/time_units.h"
#include "tests/support/file_contents.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/trace.h"

// POSIX leaves the declaration of this array to the program. SetUp walks it to find variables
// inherited from the shell that started the tests.
extern char** environ;

// SDL's video start-up without a display opens D-Bus, whose library keeps a buffer to the end.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace zoomling {

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// What a program saw while it ran, for the test to look at afterwards.
struct Observed {
  // Stays false when RunOnHost gives up before it calls the program, which is how the tests for
  // status 2 tell a refused run from one that started.
  bool ran = false;
  bool trace_visible_during_run = false;
  std::uint32_t time_of_day_hundredths = 0;
  Machine machine = kDefaultMachine;
  std::vector<std::string> arguments;
  std::string directory;
  std::int64_t free_bytes = 0;
  std::int64_t largest_block_bytes = 0;
  std::string echoed;
  // Counts the loop passes after SignalledProgram has sent its signal. It keeps the count reached
  // when the run was cut short, because the loop counts in this field and not in a local variable.
  int delays_after_signal = 0;
};
// Global because RunOnHost takes a bare function pointer, which can carry no state. SetUp resets
// it once per test; within a test a second Run adds to the echoed text and the arguments unless
// the test resets it first.
Observed observed;

// Each test starts with no ZOOMLING_ settings but the headless host and a trace in trace.txt,
// inside a directory of its own.
class HeadlessHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The names are collected first and removed afterwards, because unsetenv changes the very
    // array that the loop is walking.
    std::vector<std::string> names;
    for (char** variable = environ; *variable != nullptr; ++variable) {
      const std::string entry = *variable;
      // Cuts the entry at the equals sign: "ZOOMLING_WAV=a.wav" gives "ZOOMLING_WAV", the form
      // that unsetenv needs.
      if (entry.starts_with("ZOOMLING_")) names.push_back(entry.substr(0, entry.find('=')));
    }
    for (const std::string& name : names) unsetenv(name.c_str());
    directory_ = scratch_.path();
    previous_directory_ = fs::current_path();
    // From here on relative names such as trace.txt fall into the scratch directory, both for the
    // host and for the test's own reads.
    fs::current_path(directory_);
    setenv("ZOOMLING_HOST", "headless", 1);
    setenv("ZOOMLING_TRACE", "trace.txt", 1);
    observed = Observed{};
  }

  // Runs before the fixture's members are destroyed, so the process has already left the scratch
  // directory when scratch_ goes.
  void TearDown() override { fs::current_path(previous_directory_); }

  // Runs the program once and returns the run's status, with stderr kept in stderr_. An empty
  // script means that Run supplies none; a ZOOMLING_SCRIPT that the test set itself to another
  // name is then left alone.
  int Run(void (*program)(), const std::string& script = {}, std::vector<std::string> arguments = {"zoomer"}) {
    if (!script.empty()) {
      // The temporary stream closes at the end of this statement, so the whole script is on disk
      // before RunOnHost reads it.
      std::ofstream("script.txt") << script;
      setenv("ZOOMLING_SCRIPT", "script.txt", 1);
    } else if (const char* path = getenv("ZOOMLING_SCRIPT"); path != nullptr && std::string(path) == "script.txt") {
      // Removes only the setting that an earlier Run made, so that a second run in the same test
      // does not replay the first one's script.
      unsetenv("ZOOMLING_SCRIPT");
    }
    std::vector<char*> argv;
    // The pointers lead into the strings of the by-value parameter, which live until Run returns;
    // adding arguments after this loop could move them.
    for (std::string& argument : arguments) argv.push_back(argument.data());
    // As for main, a null pointer ends the array and is not part of the count passed below.
    argv.push_back(nullptr);
    ::testing::internal::CaptureStderr();
    const int status = RunOnHost(static_cast<int>(arguments.size()), argv.data(), program);
    stderr_ = ::testing::internal::GetCapturedStderr();
    return status;
  }

  static std::string Read(const std::string& name) { return testing::ReadWholeFile(name); }

  static Lines ReadLines(const std::string& name) {
    std::istringstream text(Read(name));
    Lines lines;
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
  }

  // The trace has these events in this order, each at its time or later by no more than the
  // calls before it took: well under a millisecond, unless mode sets (some 20 ms each) came first.
  static void ExpectTraceFrom(const Lines& expected, std::uint64_t calls_us = kMicrosecondsPerMillisecond) {
    const testing::TraceEvents events = testing::ParseTrace(Read("trace.txt"));
    std::string expected_text;
    for (const std::string& line : expected) expected_text += line + "\n";
    // The expected lines go through the same parser as the trace, so both sides compare as names,
    // values and microseconds and not as text.
    const testing::TraceEvents wanted = testing::ParseTrace(expected_text);
    // The loop indexes both lists together, so unequal lengths must stop here. In a helper ASSERT
    // leaves just the helper: the calling test is marked failed but goes on.
    ASSERT_EQ(events.size(), wanted.size()) << Read("trace.txt");
    for (std::size_t i = 0; i < events.size(); ++i) {
      EXPECT_EQ(events[i].name, wanted[i].name) << i;
      EXPECT_EQ(events[i].values, wanted[i].values) << i;
      EXPECT_GE(events[i].time_us, wanted[i].time_us) << i;
      // The window is half open: with the default allowance, an event expected at 1000.000 may
      // stand from 1000.000 to 1000.999. The bound stays the same for each event, so time taken by
      // calls must not add up beyond it.
      EXPECT_LT(events[i].time_us, wanted[i].time_us + calls_us) << i;
    }
  }

  Lines Entries() const {
    Lines names;
    for (const auto& entry : fs::directory_iterator(directory_)) names.push_back(entry.path().filename().string());
    // A directory iterator gives names in no particular order, so they are sorted to compare with
    // a fixed list.
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string stderr_;
  testing::ScratchDirectory scratch_;
  fs::path directory_;
  fs::path previous_directory_;
};

// The pauses add up to 1000 + 499 + 0 + 1 = 1500 ms, the time of the exit event. The second
// Sound(440) and Sound(18) have no tone events of their own in the expected trace, and Delay(0)
// lets the 1760 Hz tone start and stop at the same 1499 ms.
void ToneProgram() {
  // Looks from inside the run, the one moment when a trace written in place would already show
  // under its final name.
  observed.trace_visible_during_run = fs::exists("trace.txt");
  Sound(440);
  Delay(1000);
  Sound(440);
  Sound(18);
  NoSound();
  Delay(499);
  Sound(1760);
  Delay(0);
  NoSound();
  Delay(1);
}

TEST_F(HeadlessHostTest, TracesTheSpeakerAndTheEndAtTheirVirtualTimes) {
  EXPECT_EQ(Run(ToneProgram), 0);
  ExpectTraceFrom({"0.000 tone 440", "1000.000 silence", "1499.000 tone 1760", "1499.000 silence", "1500.000 exit 0"});
  EXPECT_FALSE(observed.trace_visible_during_run) << "the trace appears only when whole";
  EXPECT_EQ(Entries(), (Lines{"trace.txt"})) << "nothing else is left behind";
  EXPECT_EQ(stderr_, "");
}

TEST_F(HeadlessHostTest, ATraceToStandardOutputGoesDownItsPipe) {
  ASSERT_EQ(Run(ToneProgram), 0);
  // The trace of an ordinary run serves as the model. Times are virtual, so a second run of the
  // same program must give the same bytes.
  const std::string to_a_file = Read("trace.txt");
  // Removed so that the check of the directory at the end can expect it to be empty.
  fs::remove("trace.txt");
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  const int saved_stdout = dup(STDOUT_FILENO);
  dup2(pipe_ends[1], STDOUT_FILENO);
  // Standard output now holds the write end, so this second descriptor has to go: while one stayed
  // open in this process, the reading loop below would never see the end of the data.
  close(pipe_ends[1]);
  setenv("ZOOMLING_TRACE", "/dev/stdout", 1);
  const int status = Run(ToneProgram);
  // Putting the old standard output back closes the pipe's last write end here, which lets read
  // return 0 after the data. Nothing reads during the run, which works because a few short trace
  // lines fit in the pipe's buffer.
  dup2(saved_stdout, STDOUT_FILENO);
  close(saved_stdout);
  EXPECT_EQ(status, 0) << stderr_;
  std::string written;
  char buffer[4096];
  for (ssize_t count; (count = read(pipe_ends[0], buffer, sizeof buffer)) > 0;) {
    written.append(buffer, static_cast<std::size_t>(count));
  }
  close(pipe_ends[0]);
  EXPECT_EQ(written, to_a_file);
  EXPECT_EQ(Entries(), Lines{}) << "nothing was made in its place";
}

TEST_F(HeadlessHostTest, RecordsTheSpeakerAsAWavOfTheWholeRun) {
  setenv("ZOOMLING_WAV", "sound.wav", 1);
  ASSERT_EQ(Run(ToneProgram), 0);
  const std::string wav = Read("sound.wav");
  ASSERT_GE(wav.size(), 44u);
  // Reads a little-endian number by starting at its highest byte: 80 BB 00 00 becomes 0x0000BB80,
  // which is 48000. The cast to an unsigned byte keeps values above 127 from spreading their sign
  // over the higher bits.
  auto word = [&](std::size_t at, int bytes) {
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
      value = value << 8 | static_cast<std::uint8_t>(wav[at + static_cast<std::size_t>(i)]);
    return value;
  };
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(word(20, 2), 1u);  // PCM
  EXPECT_EQ(word(22, 2), 1u);  // mono
  EXPECT_EQ(word(24, 4), 48000u);
  EXPECT_EQ(word(34, 2), 16u);
  EXPECT_EQ(wav.substr(36, 4), "data");
  const std::uint32_t data_bytes = word(40, 4);
  const std::uint64_t end_us = testing::ParseTrace(Read("trace.txt")).back().time_us;
  // At 48 samples a millisecond of two bytes each, rounded up to a whole sample: an end at 1500000
  // us gives 72000 samples or 144000 bytes, and one microsecond more gives 72001 samples.
  EXPECT_EQ(data_bytes, (end_us * 48 + 999) / 1000 * 2) << "every sample up to the end";
  // The RIFF size leaves out its own first 8 bytes, so it is the 44-byte header less 8, plus the
  // data.
  EXPECT_EQ(word(4, 4), 36 + data_bytes);
  // An ASSERT because the samples below are read by index and must lie inside the file.
  ASSERT_EQ(wav.size(), 44 + data_bytes);
  int rising_crossings = 0;
  auto sample = [&](std::size_t index) { return static_cast<std::int16_t>(word(44 + 2 * index, 2)); };
  // Looks at samples 4800 to 28799, from 0.1 s to 0.6 s, well inside the first tone, which lasts a
  // second. A wave rises through zero once a cycle, so 440 Hz gives 220 crossings, give or take
  // one where the window cuts a cycle.
  for (std::size_t i = 4801; i < 4800 + 48000 / 2; ++i) rising_crossings += sample(i - 1) < 0 && sample(i) >= 0;
  EXPECT_NEAR(rising_crossings, 220, 1) << "440 Hz over half a second";
}

// Returns only after a 'q'. With any other script it asks for one key too many, and the host ends
// the run from inside ReadKey.
void EchoProgram() {
  for (;;) {
    const std::uint8_t code = ReadKey();
    observed.echoed += static_cast<char>(code);
    if (code == 'q') return;
  }
}

TEST_F(HeadlessHostTest, DeliversScriptedKeystrokesAndTracesEveryCodeRead) {
  EXPECT_EQ(Run(EchoProgram, "100 type a\xC3\xA9\n100 key Up\n250.5 key q\n"), 0);
  // The UTF-8 letter arrives as the single code 0x82 (130) of the PC's character set, and the Up
  // key as two codes, 0 and then 72, the letter H. The length 5 is given because the text holds a
  // zero byte.
  EXPECT_EQ(observed.echoed, std::string("a\x82\0Hq", 5));
  ExpectTraceFrom(
      {"100.000 key 97", "100.000 key 130", "100.000 key 0", "100.000 key 72", "250.500 key 113", "250.500 exit 0"});
}

TEST_F(HeadlessHostTest, EndsWithStatusThreeWhenTheScriptRunsOutOfKeys) {
  EXPECT_EQ(Run(EchoProgram, "5 key x\n"), 3);
  // Compared only as far as 5.0, since the calls before the second wait may have taken some
  // microseconds.
  EXPECT_TRUE(stderr_.starts_with("headless: script exhausted while waiting for a key at 5.0")) << stderr_;
  ExpectTraceFrom({"5.000 key 120", "5.000 exit 3"});
  EXPECT_EQ(Run(EchoProgram), 3) << "without a script there are no keystrokes at all";
  EXPECT_EQ(stderr_, "headless: script exhausted while waiting for a key at 0.000 ms\n");
}

TEST_F(HeadlessHostTest, AWaitForAKeyLastsWhileTheScriptStillHasCommands) {
  // The script has no key, but it has a command to come, so the wait runs on to 7000 ms and the
  // dump is made. Only then is the script exhausted.
  EXPECT_EQ(Run(EchoProgram, "7000 screen late.txt\n"), 3);
  EXPECT_TRUE(stderr_.starts_with("headless: script exhausted while waiting for a key at 7000.")) << stderr_;
  EXPECT_TRUE(fs::exists("late.txt"));
}

void EndlessDelays() {
  for (;;) Delay(1000);
}

TEST_F(HeadlessHostTest, EndsWithStatusFourWhenVirtualTimePassesTheLimit) {
  setenv("ZOOMLING_LIMIT_MS", "2500", 1);
  EXPECT_EQ(Run(EndlessDelays), 4);
  EXPECT_EQ(stderr_, "headless: virtual time passed the limit of 2500 ms (ZOOMLING_LIMIT_MS)\n");
  // The third Delay would last from 2000 to 3000 ms; the run stops in the middle of it, at 2500.
  EXPECT_EQ(ReadLines("trace.txt"), (Lines{"2500.000 exit 4"})) << "at the limit, inside the Delay";
}

TEST_F(HeadlessHostTest, CommandsBeyondTheLimitNeverRun) {
  setenv("ZOOMLING_LIMIT_MS", "2000", 1);
  // The limit itself still belongs to the run: a command at exactly 2000 ms is carried out, one a
  // microsecond later is not.
  EXPECT_EQ(Run(EndlessDelays, "2000 screen in.txt\n2000.001 screen out.txt\n"), 4);
  EXPECT_TRUE(fs::exists("in.txt"));
  EXPECT_FALSE(fs::exists("out.txt"));
}

TEST_F(HeadlessHostTest, QuitEndsTheRunAtOnceWithStatusZero) {
  // Commands at the same time run in the order of the script, so the dump that follows quit at
  // 1500 ms is never made.
  EXPECT_EQ(Run(EndlessDelays, "1500 quit\n1500 screen never.txt\n"), 0);
  EXPECT_EQ(ReadLines("trace.txt"), (Lines{"1500.000 exit 0"}));
  EXPECT_FALSE(fs::exists("never.txt"));
}

// Frames of a second's pause, each starting with a tone and drawing the whole screen: on the 286
// a full-screen bar takes some 55 ms.
void PausedFrames() {
  std::int16_t driver = kDetect;
  std::int16_t mode = 0;
  InitGraph(driver, mode, "");
  for (int frame = 1;; ++frame) {
    Sound(static_cast<std::uint16_t>(100 + frame));
    SetFillStyle(kSolidFill, frame % 16);
    Bar(0, 0, GetMaxX(), GetMaxY());
    NoSound();
    Delay(1000);
  }
}

// A quit or the limit ends the run at its own time, wherever that falls: inside a Delay, inside a
// long drawing call, or at the very start of a frame, before the frame's first call; the WAV
// stops there as well.
TEST_F(HeadlessHostTest, QuitAndTheLimitEndTheRunAtTheirOwnTime) {
  // A first run finds out where the drawing falls in virtual time. The cases below use the same
  // program and machine, so their events come at the same times until the run is cut off.
  ASSERT_EQ(Run(PausedFrames, "0 machine 286\n3500 quit\n"), 0);
  const testing::TraceEvents probe = testing::ParseTrace(Read("trace.txt"));
  const Lines probe_lines = ReadLines("trace.txt");
  ASSERT_GE(probe.size(), 6u);
  // Event 0 is the mode set, 1 and 2 are the first frame and 3 and 4 the second.
  const testing::TraceEvent& bar_start = probe[3];  // the second frame's tone, then its bar
  const testing::TraceEvent& bar_end = probe[4];
  ASSERT_TRUE(bar_start.Is("tone") && bar_end.Is("silence")) << Read("trace.txt");
  // The bar has to be long enough for its midpoint to lie clearly inside the drawing call.
  ASSERT_GT(bar_end.time_us - bar_start.time_us, 20 * kMicrosecondsPerMillisecond) << "a long call";
  const std::string in_bar_ms = Milliseconds((bar_start.time_us + bar_end.time_us) / 2);
  // The frame's Delay(1000) starts at the silence, so one second after the silence is the start of
  // the next frame.
  const std::string frame_start_ms = Milliseconds(bar_end.time_us + kMicrosecondsPerSecond);
  const std::string after_delay_start_ms = Milliseconds(bar_end.time_us + kMicrosecondsPerSecond / 2);

  struct Case {
    const char* what;
    std::string script;
    const char* limit_ms;
    int status;
    // The last event before the cut and the exit event. Together they show that the run ended
    // neither before the wanted moment nor after it, with no further event in between.
    Lines last_events;
  };
  const Case cases[] = {
      {"a quit inside a Delay",
       "0 machine 286\n" + after_delay_start_ms + " quit\n",
       nullptr,
       0,
       {probe_lines[4], after_delay_start_ms + " exit 0"}},
      {"a quit inside the 286's bar",
       "0 machine 286\n" + in_bar_ms + " quit\n",
       nullptr,
       0,
       {probe_lines[3], in_bar_ms + " exit 0"}},
      {"a quit at a frame's start",
       "0 machine 286\n" + frame_start_ms + " quit\n",
       nullptr,
       0,
       {probe_lines[4], frame_start_ms + " exit 0"}},
      {"the limit inside a Delay", "0 machine 286\n", "1500", 4, {probe_lines[4], "1500.000 exit 4"}},
      {"the limit inside the 286's bar",
       "0 machine 286\n",
       in_bar_ms.substr(0, in_bar_ms.find('.')).c_str(),
       4,
       {probe_lines[3], in_bar_ms.substr(0, in_bar_ms.find('.')) + ".000 exit 4"}},
  };
  setenv("ZOOMLING_WAV", "run.wav", 1);
  for (const Case& c : cases) {
    // The environment outlives each case, so a case without a limit must remove the one that an
    // earlier case set.
    if (c.limit_ms != nullptr) {
      setenv("ZOOMLING_LIMIT_MS", c.limit_ms, 1);
    } else {
      unsetenv("ZOOMLING_LIMIT_MS");
    }
    EXPECT_EQ(Run(PausedFrames, c.script), c.status) << c.what << ": " << stderr_;
    const Lines trace = ReadLines("trace.txt");
    ASSERT_GE(trace.size(), 2u) << c.what;
    EXPECT_EQ((Lines{trace.end() - 2, trace.end()}), c.last_events) << c.what;
    const std::uint64_t end_us = testing::ParseTrace(Read("trace.txt")).back().time_us;
    // The same rounding up to whole 48 kHz samples as in the WAV test, here from the time of the
    // exit event.
    EXPECT_EQ(Read("run.wav").size(), 44 + (end_us * 48 + 999) / 1000 * 2) << c.what << ": the sound ends there too";
  }
}

void LongestDelays() {
  // A pause of the largest 16-bit number of milliseconds, about 65.5 s. A day holds 1318 whole
  // ones and part of another, so the limit cannot fall on the end of a pause.
  for (;;) Delay(65535);
}

// A day's run ends at the limit to the microsecond, not at the end of the pause under way.
TEST_F(HeadlessHostTest, ADaysRunEndsAtTheLimit) {
  // 24 * 60 * 60 * 1000 ms.
  setenv("ZOOMLING_LIMIT_MS", "86400000", 1);
  EXPECT_EQ(Run(LongestDelays, "0 machine 286\n"), 4);
  EXPECT_EQ(ReadLines("trace.txt").back(), "86400000.000 exit 4");
}

// The signal that SignalledProgram sends to its own process. The fixture does not reset it, so a
// test that changes it has to put SIGTERM back.
int signal_sent = SIGTERM;

// The launcher takes the signal in a thread of its own, which a busy computer may run late: the
// program leaves it the processor between its pauses, so that the run cannot reach its limit of
// virtual time before the signal is taken, however late that thread runs.
void SignalledProgram() {
  Delay(10);
  kill(getpid(), signal_sent);
  // At one virtual millisecond a pass, the default limit of 3600000 ms is some 3.6 million passes
  // away. With 100 microseconds or more of real sleep in each, the signal has at least six minutes
  // to be taken first.
  for (observed.delays_after_signal = 0; observed.delays_after_signal < 10000000; ++observed.delays_after_signal) {
    Delay(1);
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
}

// A closed terminal (SIGHUP) ends a run as SIGTERM and SIGINT do: every output whole, none left half.
TEST_F(HeadlessHostTest, ASignalEndsTheRunSoonWithStatusZero) {
  for (const int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal_number));
    signal_sent = signal_number;
    setenv("ZOOMLING_WAV", "run.wav", 1);
    EXPECT_EQ(Run(SignalledProgram), 0);
    EXPECT_LT(observed.delays_after_signal, 10000000);
    const Lines trace = ReadLines("trace.txt");
    ASSERT_FALSE(trace.empty());
    EXPECT_TRUE(trace.back().ends_with(" exit 0")) << trace.back();
    EXPECT_EQ(Entries(), (Lines{"run.wav", "trace.txt"}));
  }
  unsetenv("ZOOMLING_WAV");
  signal_sent = SIGTERM;
}

void HaltingProgram() { Halt(1); }

TEST_F(HeadlessHostTest, TheProgramsOwnStatusIsTheRunsStatus) {
  EXPECT_EQ(Run(HaltingProgram), 1);
  EXPECT_EQ(ReadLines("trace.txt"), (Lines{"0.000 exit 1"}));
}

void BrokenBufferProgram() {
  Sound(440);
  // One key more than the buffer may hold, put in behind the keyboard's back. Nothing happens
  // until the next keyboard call, KeyPressed, finds it.
  ThePc().keyboard.keystrokes.resize(kKeyboardBufferSize + 1);
  KeyPressed();
}

// A machine whose invariant breaks ends as an internal error: one line on stderr, the outputs whole.
TEST_F(HeadlessHostTest, ABrokenInvariantEndsTheRunAsAnInternalError) {
  EXPECT_EQ(Run(BrokenBufferProgram), 70);
  EXPECT_EQ(stderr_, "zoomer: internal error: the keyboard buffer holds more than 15 keys\n");
  ExpectTraceFrom({"0.000 tone 440", "0.000 exit 70"});
}

// Notes what the program can learn about its surroundings and returns at once, so a run that
// starts ends with status 0.
void RecordingProgram() {
  observed.ran = true;
  observed.time_of_day_hundredths = TimeOfDayHundredths();
  observed.machine = ThePc().settings.machine;
  for (int i = 0; i <= ParamCount(); ++i) observed.arguments.push_back(ParamStr(i));
  // Asks for one argument past the last, so the list always ends with what ParamStr gives out of
  // range; the command line test expects an empty string there.
  observed.arguments.push_back(ParamStr(ParamCount() + 1));
  observed.directory = GetDir();
  observed.free_bytes = MemAvail();
  observed.largest_block_bytes = MaxAvail();
}

TEST_F(HeadlessHostTest, BadVariablesAndScriptsEndWithStatusTwoBeforeTheProgramStarts) {
  // An empty variable means that the fault lies in the script alone. The message is the start of
  // the expected line after "zoomer: ", so a case may leave out its end.
  struct Case {
    std::string variable;
    std::string value;
    std::string script;
    std::string message;
  };
  const Case cases[] = {
      {"ZOOMLING_HOST", "console", "", "ZOOMLING_HOST=\"console\" is not valid: expected window or headless"},
      {"ZOOMLING_ADAPTER", "vga2", "", "ZOOMLING_ADAPTER=\"vga2\""},
      {"ZOOMLING_MACHINE", "386sx", "", "ZOOMLING_MACHINE=\"386sx\" is not valid: expected 286, 386, 486 or pentium\n"},
      {"ZOOMLING_CLOCK", "25:00:00.00", "", "ZOOMLING_CLOCK=\"25:00:00.00\""},
      {"ZOOMLING_LIMIT_MS", "10s", "", "ZOOMLING_LIMIT_MS=\"10s\""},
      {"ZOOMLING_LIMIT_MS", "0", "", "ZOOMLING_LIMIT_MS=\"0\""},
      {"ZOOMLING_VOLUME", "101", "", "ZOOMLING_VOLUME=\"101\""},
      {"ZOOMLING_FULLSCREEN", "yes", "", "ZOOMLING_FULLSCREEN=\"yes\""},
      {"ZOOMLING_TRACE", "no/such/dir/trace.txt", "",
       "ZOOMLING_TRACE=no/such/dir/trace.txt: cannot write it: No such file or directory"},
      {"ZOOMLING_TRACE", ".", "", "ZOOMLING_TRACE=.: cannot write it: is a directory"},
      {"ZOOMLING_TRACE", "script.txt", "0 key y\n", "ZOOMLING_TRACE=script.txt: is the same file as ZOOMLING_SCRIPT"},
      {"ZOOMLING_WAV", "no/such/dir/a.wav", "", "ZOOMLING_WAV=no/such/dir/a.wav: cannot write it"},
      {"ZOOMLING_WAV", "./trace.txt", "", "ZOOMLING_WAV=./trace.txt: is the same file as ZOOMLING_TRACE=trace.txt"},
      {"ZOOMLING_SCRIPT", "missing.txt", "", "ZOOMLING_SCRIPT=missing.txt: cannot read missing.txt"},
      {"ZOOMLING_SCRIPT", ".", "", "ZOOMLING_SCRIPT=.: cannot read .: is a directory"},
      {"", "", "0 key y\n10 hop\n", "ZOOMLING_SCRIPT=script.txt: line 2: unknown command \"hop\""},
      {"", "", "5 key y\n10 shot no/such/dir/a.png\n",
       "ZOOMLING_SCRIPT=script.txt: line 2: no/such/dir/a.png: cannot write it: No such file or directory"},
      {"", "", "10 screen trace.txt\n",
       "ZOOMLING_SCRIPT=script.txt: line 1: trace.txt: is the same file as ZOOMLING_TRACE"},
      {"", "", "10 shot script.txt\n",
       "ZOOMLING_SCRIPT=script.txt: line 1: script.txt: is the same file as ZOOMLING_SCRIPT"},
      {"", "", "0 machine 8086\n", "ZOOMLING_SCRIPT=script.txt: line 1: machine needs one of 286, 386, 486 or pentium"},
      {"", "", "10 shot /tmp/a.png\n",
       "ZOOMLING_SCRIPT=script.txt: line 1: /tmp/a.png: is an absolute path; a script's files go only below the "
       "current folder\n"},
      {"", "", "10 screen sub/../../a.txt\n",
       "ZOOMLING_SCRIPT=script.txt: line 1: sub/../../a.txt: goes up a folder with \"..\""},
      {"", "", std::string("10 shot a\0b.png\n", 15),
       "ZOOMLING_SCRIPT=script.txt: line 1: a\\x00b.png: holds a NUL byte, which no file name can\n"},
      {"", "", "10 shot a.png\r \r\n",
       "ZOOMLING_SCRIPT=script.txt: line 1: a.png\\x0D: holds a CR, a line end left inside the line\n"},
      {"ZOOMLING_REPLAY", "script.txt", "0 key y\n",
       "ZOOMLING_REPLAY=\"script.txt\" is not valid: expected no ZOOMLING_SCRIPT"},
  };
  for (const Case& c : cases) {
    if (!c.variable.empty()) setenv(c.variable.c_str(), c.value.c_str(), 1);
    if (c.variable == "ZOOMLING_TRACE") std::ofstream("script.txt") << c.script;
    observed = Observed{};
    EXPECT_EQ(Run(RecordingProgram, c.script), 2) << c.variable;
    EXPECT_FALSE(observed.ran) << c.variable;
    EXPECT_TRUE(stderr_.starts_with("zoomer: " + c.message)) << stderr_;
    // Exactly one line end: the first fault is reported alone, with no second message after it.
    EXPECT_EQ(std::count(stderr_.begin(), stderr_.end(), '\n'), 1) << stderr_;
    if (!c.variable.empty()) unsetenv(c.variable.c_str());
    unsetenv("ZOOMLING_SCRIPT");
    // The case may have replaced the host or the trace, and the unsetenv above then removed it, so
    // both go back to the fixture's values.
    setenv("ZOOMLING_HOST", "headless", 1);
    setenv("ZOOMLING_TRACE", "trace.txt", 1);
  }
  EXPECT_EQ(Entries(), (Lines{"script.txt"})) << "a run that never started leaves no files";
}

TEST_F(HeadlessHostTest, TheWindowHostWithoutADisplayEndsWithStatusTwo) {
  struct Case {
    const char* display;  // nullptr: unset
    const char* video_driver;
    std::string message;
  };
  const Case cases[] = {
      {":0", "no-such-driver", "window: no display ("},
      {nullptr, nullptr, "window: no display to show the window on (DISPLAY is not set); ZOOMLING_HOST=headless"},
      {":987", nullptr, "window: no display to show the window on (DISPLAY=:987 names no display that answers)"},
      // A window that nobody sees is no window, whichever of SDL's stand-ins is asked for.
      {nullptr, "dummy", "window: no display to show the window on (SDL_VIDEODRIVER=dummy shows no window)"},
      {nullptr, "offscreen", "window: no display to show the window on (SDL_VIDEODRIVER=offscreen shows no window)"},
  };
  const char* wayland = getenv("WAYLAND_DISPLAY");
  // Copied into a string because the pointer from getenv may not outlast the unsetenv that
  // follows. The variable is removed so that SDL finds no Wayland display on the computer running
  // the tests.
  const std::string saved_wayland = wayland == nullptr ? "" : wayland;
  unsetenv("WAYLAND_DISPLAY");
  for (const Case& c : cases) {
    setenv("ZOOMLING_HOST", "window", 1);
    // Asks for a recording as well, to show that a run refused for want of a window does not leave
    // one behind.
    setenv("ZOOMLING_RECORD", "session.txt", 1);
    c.display == nullptr ? unsetenv("DISPLAY") : setenv("DISPLAY", c.display, 1);
    c.video_driver == nullptr ? unsetenv("SDL_VIDEODRIVER") : setenv("SDL_VIDEODRIVER", c.video_driver, 1);
    observed = Observed{};
    EXPECT_EQ(Run(RecordingProgram), 2) << c.message;
    EXPECT_FALSE(observed.ran);
    EXPECT_NE(stderr_.find(c.message), std::string::npos) << stderr_;
    EXPECT_FALSE(fs::exists("session.txt"));
  }
  unsetenv("SDL_VIDEODRIVER");
  unsetenv("ZOOMLING_RECORD");
  if (!saved_wayland.empty()) setenv("WAYLAND_DISPLAY", saved_wayland.c_str(), 1);
}

void OutOfMemoryProgram() {
  Delay(5);
  throw std::bad_alloc();
}

TEST_F(HeadlessHostTest, RunningOutOfMemoryEndsWithStatusSeventyAndTheOutputsWhole) {
  EXPECT_EQ(Run(OutOfMemoryProgram), 70);
  EXPECT_EQ(stderr_, "zoomer: internal error: out of memory\n");
  EXPECT_EQ(ReadLines("trace.txt"), (Lines{"5.000 exit 70"}));
}

void ThrowOutOfMemory() { throw std::bad_alloc(); }
// An exception that leaves a noexcept function calls std::terminate straight away, so no catch
// clause around the program ever sees it.
void NoexceptCall() noexcept { ThrowOutOfMemory(); }
void UncaughtProgram() { NoexceptCall(); }

// For a death test, which watches stderr itself.
int RunWatched(void (*program)()) {
  std::string name = "zoomer";
  char* argv[] = {name.data(), nullptr};
  return RunOnHost(1, argv, program);
}

TEST_F(HeadlessHostTest, AnExceptionThatNothingCanCatchStillEndsWithStatusSeventy) {
  EXPECT_EXIT(RunWatched(UncaughtProgram), ::testing::ExitedWithCode(70), "internal error");
}

void BlockedProgram() {
  kill(getpid(), SIGTERM);
  // Virtual time stands still during the sleep and the program makes no call to the host, so the
  // run cannot be stopped from within one.
  sleep(60);  // a system call that does not return, outside virtual time
}

TEST_F(HeadlessHostTest, ASignalEndsARunBlockedInASystemCallWithinSeconds) {
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EXIT(RunWatched(BlockedProgram), ::testing::ExitedWithCode(5), "could not stop for the signal in time");
  // Measured on the real clock: less than 30 s shows that the run did not wait for the 60 s sleep
  // to finish.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

TEST_F(HeadlessHostTest, TheMachineComesFromTheScriptBeforeTheVariable) {
  EXPECT_EQ(Run(RecordingProgram), 0);
  EXPECT_EQ(observed.machine, Machine::k386) << "the 386 by default";
  setenv("ZOOMLING_MACHINE", "pentium", 1);
  EXPECT_EQ(Run(RecordingProgram), 0);
  EXPECT_EQ(observed.machine, Machine::kPentium);
  // The variable still says pentium here, so the 286 can only come from the script.
  EXPECT_EQ(Run(RecordingProgram, "0 machine 286\n"), 0);
  EXPECT_EQ(observed.machine, Machine::k286);
}

TEST_F(HeadlessHostTest, TheStartClockComesFromTheScriptBeforeTheVariable) {
  EXPECT_EQ(Run(RecordingProgram), 0);
  EXPECT_EQ(observed.time_of_day_hundredths, kDefaultStartTimeOfDay_us / kMicrosecondsPerHundredth)
      << "noon by default";
  setenv("ZOOMLING_CLOCK", "01:02:03.04", 1);
  EXPECT_EQ(Run(RecordingProgram), 0);
  // 1 h 2 min 3 s is 3723 s, which is 372300 hundredths, plus 4.
  EXPECT_EQ(observed.time_of_day_hundredths, 372304u);
  EXPECT_EQ(Run(RecordingProgram, "0 clock 23:59:59.99\n"), 0);
  // The last hundredth of the day, one short of 8640000.
  EXPECT_EQ(observed.time_of_day_hundredths, 8639999u);
}

TEST_F(HeadlessHostTest, TheProgramSeesItsCommandLineDirectoryAndMemory) {
  EXPECT_EQ(Run(RecordingProgram, {}, {"zoomer", "30", std::string(300, 'x')}), 0);
  EXPECT_EQ(observed.arguments, (Lines{"zoomer", "30", std::string(255, 'x'), ""})) << "cut to 255 bytes";
  EXPECT_EQ(observed.directory, "C:\\ZOOMLING") << "DOS's path, not the host's";
  EXPECT_GT(observed.largest_block_bytes, 0);
  EXPECT_GE(observed.free_bytes, observed.largest_block_bytes);
  // Both sizes are in bytes, and 640 * 1024 is 655360.
  EXPECT_LT(observed.free_bytes, 640 * 1024) << "conventional memory";
}

// Needs no fixture: the reader gets its values through a lookup function, so the process's own
// environment plays no part.
TEST(HostEnvironment, ReadsEveryVariableAndTakesEmptyAsUnset) {
  const std::map<std::string, std::string> variables = {
      {"ZOOMLING_HOST", "headless"},      {"ZOOMLING_ADAPTER", "herc"}, {"ZOOMLING_SCRIPT", "in.txt"},
      {"ZOOMLING_TRACE", "t.txt"},        {"ZOOMLING_WAV", "s.wav"},    {"ZOOMLING_CLOCK", "7:05:09.50"},
      {"ZOOMLING_LIMIT_MS", "90000"},     {"ZOOMLING_FULLSCREEN", "1"}, {"ZOOMLING_VOLUME", "0"},
      {"ZOOMLING_RECORD", "session.txt"}, {"ZOOMLING_MACHINE", "486"},
  };
  // The lookup answers null for a name that is not in the map. The pointers it returns lead into
  // the map's strings, which outlive the call.
  const HostEnvironment environment = ReadHostEnvironment([&](const char* name) -> const char* {
    const auto found = variables.find(name);
    return found == variables.end() ? nullptr : found->second.c_str();
  });
  EXPECT_EQ(environment.host, HostKind::kHeadless);
  EXPECT_EQ(environment.adapter, Adapter::kHerc);
  EXPECT_EQ(environment.machine, Machine::k486);
  EXPECT_EQ(environment.script_path, "in.txt");
  EXPECT_EQ(environment.trace_path, "t.txt");
  EXPECT_EQ(environment.wav_path, "s.wav");
  EXPECT_EQ(environment.start_time_of_day_us,
            7 * kMicrosecondsPerHour + 5 * kMicrosecondsPerMinute + 9 * kMicrosecondsPerSecond + 500000);
  EXPECT_EQ(environment.time_limit_ms, 90000u);
  EXPECT_TRUE(environment.fullscreen);
  // Zero is a volume in its own right and must not be taken for unset, which would give 40.
  EXPECT_EQ(environment.volume_percent, 0);
  EXPECT_EQ(environment.record_path, "session.txt");

  const HostEnvironment defaults = ReadHostEnvironment([](const char*) { return ""; });
  EXPECT_EQ(defaults.host, HostKind::kWindow);
  EXPECT_EQ(defaults.adapter, Adapter::kVga);
  // No value, rather than the default machine: the 386 that a run shows without any setting is
  // filled in later, which leaves room for the script to choose.
  EXPECT_FALSE(defaults.machine);
  EXPECT_FALSE(defaults.start_time_of_day_us);
  EXPECT_EQ(defaults.time_limit_ms, 3600000u);
  EXPECT_FALSE(defaults.fullscreen);
  EXPECT_EQ(defaults.volume_percent, 40);
}

// Four stretches of about a second: text, text after a scroll, graphics, and text again. The
// test's dumps and shots fall in the middle of a stretch, at 500, 1500 and 2500 ms, so the little
// time the calls take does not matter.
void ScreensProgram() {
  Write("Hello \xB0\xDB");
  Delay(1000);
  // The last cell of an 80 by 25 screen. Writing there moves the cursor past the end, and the
  // screen scrolls up by one line.
  GotoXY(80, 25);
  Write("W");
  Delay(1000);
  std::int16_t driver = kDetect;
  std::int16_t mode = 0;
  InitGraph(driver, mode, "");
  Delay(1000);
  RestoreCrtMode();
  Delay(1000);
}

TEST_F(HeadlessHostTest, ScreenDumpsAndShotsShowTheScreenAsItStandsAtTheirTime) {
  EXPECT_EQ(Run(ScreensProgram,
                "500 screen a.txt\n500 shot a.png\n1500 screen b.txt\n2500 screen c.txt\n"
                "2500 shot c.png\n"),
            0);
  const Lines a = ReadLines("a.txt");
  ASSERT_EQ(a.size(), 25u);
  // The bytes B0 and DB of the PC's character set come out as the Unicode shade and block. With
  // "Hello " they fill 8 columns, and 72 spaces make up the 80.
  EXPECT_EQ(a[0], "Hello \u2591\u2588" + std::string(72, ' '));
  for (std::size_t row = 1; row < 25; ++row) EXPECT_EQ(a[row], std::string(80, ' ')) << row;
  const Lines b = ReadLines("b.txt");
  ASSERT_EQ(b.size(), 25u);
  // The W was written in row 25 and the scroll moved it to row 24, which is index 23.
  EXPECT_EQ(b[23], std::string(79, ' ') + "W") << "the screen scrolled after the last cell";
  EXPECT_EQ(Read("c.txt"), "") << "a graphics mode has no text screen";

  // Takes width and height from a PNG's header, where they stand as big-endian numbers at bytes 16
  // and 20. A file too short to hold both gives 0 by 0, so a missing picture fails the comparison
  // and reads nothing out of range.
  auto png_size = [](const std::string& png) {
    auto word = [&](std::size_t at) {
      return static_cast<std::uint32_t>(
          static_cast<std::uint8_t>(png[at]) << 24 | static_cast<std::uint8_t>(png[at + 1]) << 16 |
          static_cast<std::uint8_t>(png[at + 2]) << 8 | static_cast<std::uint8_t>(png[at + 3]));
    };
    return png.size() < 24 ? std::pair<std::uint32_t, std::uint32_t>{0, 0} : std::pair{word(16), word(20)};
  };
  // Text on the VGA is 80 by 25 cells of 9 by 16 pixels, hence 720 by 400.
  EXPECT_EQ(png_size(Read("a.png")), (std::pair<std::uint32_t, std::uint32_t>{720, 400}));
  EXPECT_EQ(png_size(Read("c.png")), (std::pair<std::uint32_t, std::uint32_t>{640, 480}));
  // Two mode sets come before the later events, so the allowance is 50 ms and not the usual one.
  ExpectTraceFrom({"2000.000 graphics 640x480 16", "3000.000 text", "4000.000 exit 0"},
                  50 * kMicrosecondsPerMillisecond);
}

TEST_F(HeadlessHostTest, TheTraceNamesTheModeOfTheAdapter) {
  setenv("ZOOMLING_ADAPTER", "cga", 1);
  EXPECT_EQ(Run(ScreensProgram), 0);
  const testing::TraceEvents events = testing::ParseTrace(Read("trace.txt"));
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events[0].name, "graphics");
  EXPECT_EQ(events[0].values, (Lines{"640x200", "2"}));
}

// The read end of the FIFO, opened by the test and closed by the program; -1 before the first use.
int leaving_reader = -1;

void ReaderLeavesProgram() {
  // Closed inside the run, so the FIFO has lost its only reader by the time the output is written,
  // and the write fails with a broken pipe.
  close(leaving_reader);
  Sound(440);
  Delay(100);
  NoSound();
}

// A reader that goes away (a pipe into head, a FIFO's reader that quits) is a lost output like a
// full disk: no SIGPIPE, a line naming it, the other outputs whole, no temporary left.
TEST_F(HeadlessHostTest, AReaderThatGoesAwayIsALostOutputAndTheOthersStayWhole) {
  struct Case {
    const char* gone;   // the variable whose FIFO loses its reader
    const char* whole;  // the one written to a file
    std::string line;
  };
  const Case cases[] = {
      {"ZOOMLING_TRACE", "ZOOMLING_WAV", "headless: cannot write the trace gone.fifo: Broken pipe\n"},
      {"ZOOMLING_WAV", "ZOOMLING_TRACE", "headless: cannot write the sound gone.fifo: Broken pipe\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gone);
    ASSERT_EQ(mkfifo("gone.fifo", 0600), 0);
    // Without O_NONBLOCK the open would wait for a writer, and the writer is this same process,
    // which comes to it only in Run.
    leaving_reader = open("gone.fifo", O_RDONLY | O_NONBLOCK);
    setenv(c.gone, "gone.fifo", 1);
    setenv(c.whole, "whole.out", 1);
    EXPECT_EQ(Run(ReaderLeavesProgram), 5);
    EXPECT_EQ(stderr_, c.line + "headless: an output was lost; the run ends with status 5\n");
    EXPECT_GT(fs::file_size("whole.out"), 20u);
    // The FIFO itself must still be there: a lost output neither replaces it nor leaves a
    // temporary file beside it.
    EXPECT_EQ(Entries(), (Lines{"gone.fifo", "whole.out"}));
    fs::remove("gone.fifo");
    fs::remove("whole.out");
  }
  unsetenv("ZOOMLING_WAV");
  setenv("ZOOMLING_TRACE", "trace.txt", 1);
}

// Whatever plays a script as a replay takes only a recording's commands; a test script keeps its
// shots and screen dumps, below the current folder.
TEST_F(HeadlessHostTest, AReplayRefusesWhatARecordingNeverHolds) {
  struct Case {
    const char* host;
    const char* variable;
    bool refused;
  };
  const Case cases[] = {
      {"window", "ZOOMLING_SCRIPT", true},
      {"headless", "ZOOMLING_REPLAY", true},
      {"headless", "ZOOMLING_SCRIPT", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.host) + " " + c.variable);
    std::ofstream("recording.txt") << "0 key y\n# shared\n100 screen seen.txt\n200 quit\n";
    setenv("ZOOMLING_HOST", c.host, 1);
    setenv(c.variable, "recording.txt", 1);
    observed = Observed{};
    // Run gets no script text and the variable does not name script.txt, so Run leaves the
    // recording in place.
    EXPECT_EQ(Run(EndlessDelays), c.refused ? 2 : 0);
    if (c.refused) {
      EXPECT_EQ(stderr_, "zoomer: " + std::string(c.variable) +
                             "=recording.txt: line 3: a replay takes only the commands a recording holds (clock, "
                             "machine, arguments, key, type and quit), not a shot or a screen dump of \"seen.txt\"\n");
    }
    EXPECT_EQ(fs::exists("seen.txt"), !c.refused);
    fs::remove("seen.txt");
    unsetenv(c.variable);
  }
  setenv("ZOOMLING_HOST", "headless", 1);
}

// A link planted while the run goes is not followed out of the folder either; the message keeps
// every byte of the name, escaped.
void PlantsALinkProgram() {
  // Swaps the empty directory for a link after the script has been checked and before the shot at
  // 100 ms, which falls inside the Delay.
  fs::remove("sub");
  fs::create_symlink("/tmp", "sub");
  Delay(500);
}

TEST_F(HeadlessHostTest, AShotThroughALinkPlantedMidRunIsALostOutput) {
  // A real directory at the start, because a shot into a missing one would already be refused with
  // status 2 before the program ran.
  fs::create_directory("sub");
  // The script text is split after \x01 because the "a" that follows is a hexadecimal digit and
  // would otherwise become part of the escape.
  EXPECT_EQ(Run(PlantsALinkProgram,
                "100 shot sub/\x01"
                "a.png\n"),
            5);
  EXPECT_EQ(stderr_,
            "headless: cannot write the shot sub/\\x01a.png: leads out of the current folder through the symbolic "
            "link sub\n"
            "headless: an output was lost; the run ends with status 5\n");
}

TEST_F(HeadlessHostTest, AnOutputThatFailsLaterIsReportedAndTheRunEndsWithStatusFive) {
  // /dev/full takes the output in place and then refuses it, as a full disk does.
  setenv("ZOOMLING_TRACE", "/dev/full", 1);
  // Status 5 and not 2: the output could be opened when the run started, so the program ran to its
  // end and the loss showed only when the trace was written.
  EXPECT_EQ(Run(ScreensProgram, "100 screen a.txt\n"), 5);
  EXPECT_EQ(stderr_,
            "headless: cannot write the trace /dev/full: No space left on device\n"
            "headless: an output was lost; the run ends with status 5\n");
  EXPECT_TRUE(fs::exists("a.txt")) << "the other outputs are whole";
}

}  // namespace
}  // namespace zoomling
