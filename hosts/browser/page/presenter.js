// The picture on the canvas. The host hands over each run of rows the game changed as soon as it
// sees it; they wait in the page's copy of the picture and are put on the canvas together at the
// next animation frame, the display refresh's moment, as the frame buffer then holds them. A frame
// is asked for only while rows wait, so a picture that stands still costs nothing, and the
// host's wake-ups bring the text screen's blink. The refresh is measured from animation frames
// for a moment at the start and whenever the page shows again (it may have moved to another
// display).

const kAssumedFramePeriodMs = 1000 / 60;
const kFramePeriodSmoothing = 0.1;
const kMeasuredFrames = 30;
const kLongestFramePeriodMs = 100;

export class PicturePresenter {
  constructor(canvas) {
    this.canvas = canvas;
    this.context = canvas.getContext("2d", { alpha: false });
    this.image = null;
    // The rows of the image not yet on the canvas: firstPendingRow to endPendingRow - 1.
    this.firstPendingRow = 0;
    this.endPendingRow = 0;
    this.frameRequested = false;
    this.framePeriodMs = kAssumedFramePeriodMs;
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

  frame(time) {
    this.frameRequested = false;
    this.draw();
    if (this.framesToMeasure === 0) return;
    if (this.lastFrameMs !== null) {
      const period = time - this.lastFrameMs;
      if (period > 0 && period < kLongestFramePeriodMs) {
        this.framePeriodMs += kFramePeriodSmoothing * (period - this.framePeriodMs);
      }
    }
    this.lastFrameMs = time;
    if (--this.framesToMeasure > 0) this.requestFrame();
  }

  draw() {
    if (this.endPendingRow <= this.firstPendingRow) return;
    const rows = this.endPendingRow - this.firstPendingRow;
    this.context.putImageData(this.image, 0, 0, 0, this.firstPendingRow, this.image.width, rows);
    this.firstPendingRow = 0;
    this.endPendingRow = 0;
  }

  // rows_rgba: the picture's rows firstRow to firstRow + rows - 1, width * height RGBA pixels in all.
  show(rows_rgba, width, height, firstRow, rows) {
    if (!this.image || this.image.width !== width || this.image.height !== height) {
      this.image = new ImageData(width, height);
      this.endPendingRow = 0;
    }
    if (this.canvas.width !== width || this.canvas.height !== height) {
      this.canvas.width = width;
      this.canvas.height = height;
    }
    this.image.data.set(rows_rgba, firstRow * width * 4);
    if (this.endPendingRow <= this.firstPendingRow) {
      this.firstPendingRow = firstRow;
      this.endPendingRow = firstRow + rows;
    } else {
      this.firstPendingRow = Math.min(this.firstPendingRow, firstRow);
      this.endPendingRow = Math.max(this.endPendingRow, firstRow + rows);
    }
    this.requestFrame();
  }
}
