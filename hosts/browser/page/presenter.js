// The picture on the canvas: each run of rows the game changed, put as it comes. The host shows a
// changed picture at most once a display refresh, so the page asks the browser for no frames of
// its own: a picture that stands still costs nothing, and the host's wake-ups bring the text
// screen's blink. The refresh is measured from animation frames for a moment at the start and
// whenever the page shows again (it may have moved to another display).

const kAssumedFramePeriodMs = 1000 / 60;
const kFramePeriodSmoothing = 0.1;
const kMeasuredFrames = 30;
const kLongestFramePeriodMs = 100;

export class PicturePresenter {
  constructor(canvas) {
    this.canvas = canvas;
    this.context = canvas.getContext("2d", { alpha: false });
    this.image = null;
    this.framePeriodMs = kAssumedFramePeriodMs;
    this.framesToMeasure = 0;
    this.lastFrameMs = null;
    this.measure();
    document.addEventListener("visibilitychange", () => {
      if (!document.hidden) this.measure();
    });
  }

  measure() {
    const measuring = this.framesToMeasure > 0;
    this.framesToMeasure = kMeasuredFrames;
    this.lastFrameMs = null;
    if (!measuring) requestAnimationFrame((time) => this.frame(time));
  }

  frame(time) {
    if (this.lastFrameMs !== null) {
      const period = time - this.lastFrameMs;
      if (period > 0 && period < kLongestFramePeriodMs) {
        this.framePeriodMs += kFramePeriodSmoothing * (period - this.framePeriodMs);
      }
    }
    this.lastFrameMs = time;
    if (--this.framesToMeasure > 0) requestAnimationFrame((next) => this.frame(next));
  }

  // rows_rgba: the picture's rows firstRow to firstRow + rows - 1, width * height RGBA pixels in all.
  show(rows_rgba, width, height, firstRow, rows) {
    if (!this.image || this.image.width !== width || this.image.height !== height) {
      this.image = new ImageData(width, height);
    }
    if (this.canvas.width !== width || this.canvas.height !== height) {
      this.canvas.width = width;
      this.canvas.height = height;
    }
    this.image.data.set(rows_rgba, firstRow * width * 4);
    this.context.putImageData(this.image, 0, 0, 0, firstRow, width, rows);
  }
}
