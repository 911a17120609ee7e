// The settings menu as the host draws it (the box over a dimmed copy of the picture), on a canvas
// of its own over the game's: the game's canvas keeps exactly the machine's picture. While it
// shows, the game stands still and the page's sound is held.

export class MenuOverlay {
  // canvas: the menu's canvas over the picture; audio: the page's sound (audio.js).
  constructor(canvas, audio) {
    this.canvas = canvas;
    this.audio = audio;
    this.context = canvas.getContext("2d");
  }

  get open() {
    return !this.canvas.hidden;
  }

  show(rgba, width, height) {
    if (!this.open) this.audio.hold();
    if (this.canvas.width !== width || this.canvas.height !== height) {
      this.canvas.width = width;
      this.canvas.height = height;
    }
    this.context.putImageData(new ImageData(new Uint8ClampedArray(rgba), width, height), 0, 0);
    this.canvas.hidden = false;
  }

  close() {
    if (!this.open) return;
    this.canvas.hidden = true;
    this.audio.goOn();
  }
}
