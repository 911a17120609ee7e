// The speaker's own WebAssembly module (speaker.wasm): the changes of the game's speaker in,
// samples out, at the pace of whoever plays them (the audio worklet, or the page's script
// processor where there is none).

const kFramesAtMost = 4096;

export class SpeakerPlayer {
  constructor(wasmBytes, volume) {
    const module = new WebAssembly.Module(wasmBytes);
    // The module asks for nothing it uses; whatever it imports fails loudly if ever called.
    const imports = {};
    for (const entry of WebAssembly.Module.imports(module)) {
      imports[entry.module] ??= {};
      imports[entry.module][entry.name] = () => {
        throw new Error(`speaker.wasm called ${entry.module}.${entry.name}`);
      };
    }
    this.exports = new WebAssembly.Instance(module, imports).exports;
    this.exports._initialize?.();
    this.volume = volume;
    this.exports.zoomling_speaker_start(volume);
    // Virtual time at context time 0; nothing until the page ties the clocks.
    this.virtualAtContextZeroMs = null;
  }

  handle(message) {
    // A new program: its virtual time starts again at 0.
    if (message.restart) this.exports.zoomling_speaker_start(this.volume);
    if (message.volume !== undefined) {
      this.volume = message.volume;
      this.exports.zoomling_speaker_volume(message.volume);
    }
    if (message.change) this.exports.zoomling_speaker_change(message.change[0], message.change[1]);
    if (message.virtualAtContextZeroMs !== undefined) this.virtualAtContextZeroMs = message.virtualAtContextZeroMs;
  }

  // Fills output (a Float32Array) with the samples that start at context time contextTimeS.
  fill(output, contextTimeS) {
    if (this.virtualAtContextZeroMs === null) {
      output.fill(0);
      return;
    }
    const frames = Math.min(output.length, kFramesAtMost);
    const start_ms = contextTimeS * 1000 + this.virtualAtContextZeroMs;
    const address = this.exports.zoomling_speaker_fill(start_ms, frames);
    output.set(new Float32Array(this.exports.memory.buffer, address, frames));
  }
}
