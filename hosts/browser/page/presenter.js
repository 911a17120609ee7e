// The picture on the canvas: the rows the game changed, put at the next animation frame. A frame
// is asked for only while rows wait, so a page whose picture stands still costs the browser
// nothing; the host's own wake-ups bring the text screen's blink.

const kAssumedFramePeriodMs = 1000 / 60;
const kFramePeriodSmoothing = 0.1;
// The display's refresh is measured over this many frames in a row, at the start and whenever
// the page shows again (it may have moved to another display).
const kMeasuredFrames = 30;
const kLongestFramePeriodMs = 100;

export class PicturePresenter {
  constructor(canvas) {
    this.canvas = canvas;
    this.context = canvas.getContext("2d", { alpha: false });
    this.image = null;
    // The rows changed since the last frame, first and last; none: nothing to put.
    this.firstChangedRow = Infinity;
    this.lastChangedRow = -1;
    this.framePeriodMs = kAssumedFramePeriodMs;
    this.frameRequested = false;
    this.framesToMeasure = 0;
    this.lastFrameMs = null;
    this.measure();
    document.addEventListener("visibilitychange", () => {
      if (!document.hidden) this.measure();
    });
  }

  measure() {
    this.framesToMeasure = kMeasuredFrames;
    this.lastFrameMs = null;
    this.requestFrame();
  }

  requestFrame() {
    if (this.frameRequested) return;
    this.frameRequested = true;
    requestAnimationFrame((time) => this.frame(time));
  }

  // The changed rows, copied, since the game's memory may move before the frame comes.
  show(rows_rgba, width, height, firstRow, rows) {
    if (!this.image || this.image.width !== width || this.image.height !== height) {
      this.image = new ImageData(width, height);
      this.firstChangedRow = 0;
      this.lastChangedRow = height - 1;
    }
    this.image.data.set(rows_rgba, firstRow * width * 4);
    this.firstChangedRow = Math.min(this.firstChangedRow, firstRow);
    this.lastChangedRow = Math.max(this.lastChangedRow, firstRow + rows - 1);
    this.requestFrame();
  }

  frame(time) {
    this.frameRequested = false;
    if (this.framesToMeasure > 0) {
      if (this.lastFrameMs !== null) {
        const period = time - this.lastFrameMs;
        if (period > 0 && period < kLongestFramePeriodMs) {
          this.framePeriodMs += kFramePeriodSmoothing * (period - this.framePeriodMs);
        }
      }
      this.lastFrameMs = time;
      --this.framesToMeasure;
      if (this.framesToMeasure > 0) this.requestFrame();
    }
    if (this.lastChangedRow < this.firstChangedRow) return;
    if (this.canvas.width !== this.image.width || this.canvas.height !== this.image.height) {
      this.canvas.width = this.image.width;
      this.canvas.height = this.image.height;
      this.firstChangedRow = 0;
      this.lastChangedRow = this.image.height - 1;
    }
    const rows = this.lastChangedRow - this.firstChangedRow + 1;
    this.context.putImageData(this.image, 0, 0, 0, this.firstChangedRow, this.image.width, rows);
    this.firstChangedRow = Infinity;
    this.lastChangedRow = -1;
  }
}
