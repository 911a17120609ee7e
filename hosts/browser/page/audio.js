// The speaker through the page's audio: an audio worklet that renders the speaker's changes
// itself, so that the sound never waits for the game's thread; a script processor where the
// browser has no worklet. The audio context starts from the player's first click or key.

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
  }

  // Starts the audio; the game runs silent, after a warning, where it cannot.
  async start() {
    try {
      this.context = new AudioContext({ sampleRate: kSampleRate_hz, latencyHint: "interactive" });
      await this.context.resume();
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
      setInterval(() => this.sampleClocks(), kClockSampleIntervalMs);
      this.sampleClocks();
    } catch (error) {
      console.warn(`Zoomling runs silent: ${error}`);
      this.send = () => {};
    }
  }

  change(time_ms, requested_hz) {
    this.send({ change: [time_ms, requested_hz] });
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
    if (this.wallMinusVirtualMs === null || this.clockOffsets.length === 0) return;
    const wallAtContextZeroMs = Math.min(...this.clockOffsets);
    const virtualAtContextZeroMs = wallAtContextZeroMs - this.wallMinusVirtualMs - kPlaybackDelayMs;
    if (this.sentVirtualAtContextZeroMs !== null && Math.abs(virtualAtContextZeroMs - this.sentVirtualAtContextZeroMs) < 0.5) {
      return;
    }
    this.sentVirtualAtContextZeroMs = virtualAtContextZeroMs;
    this.send({ virtualAtContextZeroMs });
  }
}
