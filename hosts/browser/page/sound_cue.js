// The sound cue: the speaker's tones that carry the game's state (the speed-difference tone, the
// point and bounce tones) as a bar in the margin beside the picture, as tall as the host's level
// of the tone (hosts/menu/sound_cue.h), shown when the tone is heard. Off, nothing is drawn.

// The page's sound plays this long behind the game's virtual time (audio.js).
const kPlaybackDelayMs = 10;

export class SoundCue {
  // element: the cue's column beside the picture, holding its bar; audio: the page's sound, whose
  // tie of virtual time to the page's clock times the bar.
  constructor(element, audio) {
    this.element = element;
    this.bar = element.querySelector(".bar");
    this.audio = audio;
    this.timers = new Set();
    this.enable(false);
  }

  enable(on) {
    this.element.hidden = !on;
    if (!on) this.clear();
  }

  // The level from virtual time time_ms on.
  show(time_ms, level) {
    if (this.element.hidden) return;
    const wallMs = (this.audio.wallMinusVirtualMs ?? performance.now()) + time_ms + kPlaybackDelayMs;
    const timer = setTimeout(() => {
      this.timers.delete(timer);
      this.draw(level);
    }, Math.max(0, wallMs - performance.now()));
    this.timers.add(timer);
  }

  // Silent: the game ended, or its sound is held.
  clear() {
    for (const timer of this.timers) clearTimeout(timer);
    this.timers.clear();
    this.draw(0);
  }

  draw(level) {
    this.bar.style.height = `${Math.round(level * 100)}%`;
    this.element.dataset.level = level.toFixed(3);
  }
}
