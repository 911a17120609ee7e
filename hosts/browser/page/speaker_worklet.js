// The speaker on the audio thread.
import { SpeakerPlayer } from "./speaker_player.js";

class SpeakerProcessor extends AudioWorkletProcessor {
  constructor(options) {
    super();
    this.player = new SpeakerPlayer(options.processorOptions.wasm, options.processorOptions.volume);
    this.port.onmessage = (event) => this.player.handle(event.data);
  }

  process(inputs, outputs) {
    this.player.fill(outputs[0][0], currentTime);
    return true;
  }
}

registerProcessor("zoomling-speaker", SpeakerProcessor);
