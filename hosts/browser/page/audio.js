// The speaker through the page's audio: an audio worklet that renders the speaker's changes
// itself, so that the sound never waits for the game's thread; a script processor where the
// browser has no worklet. The audio context starts from the player's first click or key.
//
// A silent context still costs the browser its audio thread: after a second of silence, while
// the page is held hidden and once the program has ended it is suspended, as the window host
// closes its stream, and the next tone resumes it.

import { SpeakerPlayer } from "./speaker_player.js";

const kSampleRate_hz = 48000;
// The speaker's timeline is played this far behind the game: its pacing slack, the message to the
// audio thread and a quantum fit in it.
const kPlaybackDelayMs = 10;
// The fallback's buffer, the smallest a script processor takes (5.3 ms).
const kScriptProcessorFrames = 256;
// How the audio clock stands against the page's clock is sampled this often; the earliest of
// the last few samples is the closest, since the page sees the audio clock a little late.
const kClockSampleIntervalMs = 250;
const kClockSamplesKept = 8;
const kSilenceBeforeSuspendMs = 1000;

export class PageAudio {
  // volume: 0 to 1 of full scale.
  constructor(volume) {
    this.volume = volume;
    this.context = null;
    this.node = null;
    this.send = () => {};
    this.wallMinusVirtualMs = null;
    this.clockOffsets = [];
    this.sentVirtualAtContextZeroMs = null;
    this.clockTimer = null;
    this.silenceTimer = null;
    this.speakerHz = 0;
    this.held = false;
    this.ended = false;
    // What the context should be doing; a suspension or a resumption in flight checks it again.
    this.wantRunning = true;
  }

  // Starts the audio; the game runs silent, after a warning, where it cannot.
  async start() {
    if (this.context) return;
    try {
      this.context = new AudioContext({ sampleRate: kSampleRate_hz, latencyHint: "interactive" });
      // A pad's button may not count as a gesture: the context then waits for one, the game does not.
      this.context.resume().catch(() => {});
      const wasm = await (await fetch("speaker.wasm")).arrayBuffer();
      if (this.context.audioWorklet && typeof AudioWorkletNode === "function") {
        await this.context.audioWorklet.addModule("speaker_worklet.js");
        this.node = new AudioWorkletNode(this.context, "zoomling-speaker", {
          numberOfInputs: 0,
          outputChannelCount: [1],
          processorOptions: { wasm, volume: this.volume },
        });
        this.send = (message) => this.node.port.postMessage(message);
      } else {
        const player = new SpeakerPlayer(wasm, this.volume);
        this.node = this.context.createScriptProcessor(kScriptProcessorFrames, 0, 1);
        this.node.onaudioprocess = (event) =>
          player.fill(event.outputBuffer.getChannelData(0), event.playbackTime);
        this.send = (message) => player.handle(message);
      }
      this.node.connect(this.context.destination);
      this.startClockSampling();
      this.suspendAfterSilence(performance.now());
    } catch (error) {
      console.warn(`Zoomling runs silent: ${error}`);
      this.send = () => {};
    }
  }

  // From the next sample on; the next program starts at it too.
  setVolume(volume) {
    this.volume = volume;
    this.send({ volume });
  }

  change(time_ms, requested_hz) {
    this.send({ change: [time_ms, requested_hz] });
    this.speakerHz = requested_hz;
    clearTimeout(this.silenceTimer);
    this.silenceTimer = null;
    if (requested_hz !== 0) {
      this.setRunning(true);
      return;
    }
    this.suspendAfterSilence((this.wallMinusVirtualMs ?? performance.now()) + time_ms + kPlaybackDelayMs);
  }

  // The speaker is silent from page clock time silentFromMs on.
  suspendAfterSilence(silentFromMs) {
    clearTimeout(this.silenceTimer);
    this.silenceTimer = setTimeout(
      () => this.setRunning(false),
      Math.max(0, silentFromMs + kSilenceBeforeSuspendMs - performance.now()),
    );
  }

  // The page is hidden and the game held still: silence until it goes on.
  hold() {
    this.held = true;
    this.setRunning(false);
  }

  goOn() {
    this.held = false;
    if (this.speakerHz !== 0) this.setRunning(true);
  }

  // The program has ended: nothing sounds or runs until the next one starts.
  end() {
    this.ended = true;
    clearTimeout(this.silenceTimer);
    this.silenceTimer = null;
    this.setRunning(false);
  }

  // A new program starts with the speaker silent; the context waits for its first tone.
  restart() {
    this.send({ restart: true });
    this.ended = false;
    this.speakerHz = 0;
    this.wallMinusVirtualMs = null;
    this.suspendAfterSilence(performance.now());
  }

  setRunning(running) {
    if (!this.context || (running && (this.held || this.ended))) return;
    if (running === this.wantRunning) return;
    this.wantRunning = running;
    if (running) {
      this.context.resume().then(
        () => this.wantRunning && this.startClockSampling(),
        (error) => console.warn(`The sound could not go on: ${error}`),
      );
      return;
    }
    clearInterval(this.clockTimer);
    this.clockTimer = null;
    // Its clock stands still while suspended: the audio thread plays nothing until tied anew.
    this.send({ virtualAtContextZeroMs: null });
    this.context.suspend().then(
      () => this.wantRunning && this.context.resume(),
      () => {},
    );
  }

  startClockSampling() {
    if (this.clockTimer !== null) return;
    this.clockOffsets = [];
    this.sentVirtualAtContextZeroMs = null;
    this.clockTimer = setInterval(() => this.sampleClocks(), kClockSampleIntervalMs);
    this.sampleClocks();
  }

  // Virtual time 0 happens at page clock wall_ms.
  tie(wall_ms) {
    this.wallMinusVirtualMs = wall_ms;
    this.sendTie();
  }

  sampleClocks() {
    if (!this.context) return;
    this.clockOffsets.push(performance.now() - this.context.currentTime * 1000);
    if (this.clockOffsets.length > kClockSamplesKept) this.clockOffsets.shift();
    this.sendTie();
  }

  sendTie() {
    if (this.clockTimer === null || this.wallMinusVirtualMs === null || this.clockOffsets.length === 0) return;
    const wallAtContextZeroMs = Math.min(...this.clockOffsets);
    const virtualAtContextZeroMs = wallAtContextZeroMs - this.wallMinusVirtualMs - kPlaybackDelayMs;
    if (this.sentVirtualAtContextZeroMs !== null && Math.abs(virtualAtContextZeroMs - this.sentVirtualAtContextZeroMs) < 0.5) {
      return;
    }
    this.sentVirtualAtContextZeroMs = virtualAtContextZeroMs;
    this.send({ virtualAtContextZeroMs });
  }
}
