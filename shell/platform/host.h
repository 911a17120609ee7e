#pragma once
// The seam between the emulated PC and whatever shows it to the world.
// A host never sees the game; it only hears what the PC's devices do.

#include <cstdint>

#include "shell/platform/exit_status.h"

namespace zoomling {

class Pc;

class Host {
 public:
  virtual ~Host() = default;

  // Virtual time has moved forward to pc.now_us. The host delivers keystrokes that are due, takes
  // scripted shots, paces against the wall clock (sleeping, never spinning) and presents the picture.
  // It may end the run by throwing ProgramExit (quit, window closed, signal, time limit).
  // Steps short of pc.host_idle_until_us, which a host may raise, are not reported.
  virtual void AdvanceTo(Pc& pc) = 0;

  // ReadKey found the buffer empty. False when no keystroke can ever arrive again
  // (a headless script that is used up); the PC then ends the run as the host contract says.
  virtual bool KeystrokesMayArrive(const Pc& pc) = 0;

  // The speaker changed state: pc.speaker_hz is the requested tone, 0 for silence.
  virtual void SpeakerChanged(const Pc& pc) = 0;

  // A graphics mode or the text mode was entered (pc.video says which).
  virtual void ModeEntered(const Pc& pc) = 0;

  // ReadKey handed a code to the program.
  virtual void KeyRead(const Pc& pc, std::uint8_t code) = 0;

  // The run is ending with this exit status; flush and close every output file. Returns the
  // run's status: exit_status, or kOutputLostStatus when any output was lost.
  virtual int Finish(const Pc& pc, int exit_status) = 0;
};

// Chooses the host from the environment, builds the machine and runs the program on it; returns
// the exit status as the host contract gives it. The launcher (hosts/launcher) defines it, so that
// the program's entry reaches every host without seeing one.
// read_match tells a verifying run (`zoomer --verify`) how the match stands: the program's entry
// knows its state, the launcher only asks.
struct MatchReading {
  double player_thrust = 0;  // m/s²; 0 until a match is set up
  double orb_thrust = 0;
  bool decided = false;  // a thrust has reached the winning one
  int delay_ms = 0;
  double precision = 0;
};
int RunOnHost(int argc, char** argv, void (*program)(), MatchReading (*read_match)() = nullptr);

// The game's program for a host that runs it again and again in one process (the libretro
// core): every run starts from the state a new process starts in. The program's folder (shell/)
// defines it.
void RunFreshProgram();

}  // namespace zoomling
