// The page around the game: the start overlay, the picture on the canvas, fullscreen, and the
// game's module (zoomling.js), whose host calls back into Module.page (browser_page.js).

import { PageAudio } from "./audio.js";
import { PageFiles } from "./files.js";
import { readAddressSettings } from "./address_settings.js";
import { mirrorText } from "./text_mirror.js";

// A timer set from a timer's callback waits 4 ms at least (the browser's clamp on nested timers),
// and the waits follow one another: a wait shorter than that first yields through a message, whose
// callback sets an unclamped timer. A timer fires a little late, never early, and the game catches
// up the lateness without waiting.
const kShortestTimerMs = 4;
const kAssumedFramePeriodMs = 1000 / 60;
const kFramePeriodSmoothing = 0.1;

class PicturePresenter {
  constructor(canvas) {
    this.canvas = canvas;
    this.context = canvas.getContext("2d", { alpha: false });
    this.image = null;
    // The rows changed since the last frame, first and last; none: nothing to put.
    this.firstChangedRow = Infinity;
    this.lastChangedRow = -1;
    this.framePeriodMs = kAssumedFramePeriodMs;
    this.lastFrameMs = null;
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
  }

  // At most one picture an animation frame, and only a changed one.
  frame(time) {
    if (this.lastFrameMs !== null) {
      const period = time - this.lastFrameMs;
      if (period > 0 && period < 100) this.framePeriodMs += kFramePeriodSmoothing * (period - this.framePeriodMs);
    }
    this.lastFrameMs = time;
    if (this.lastChangedRow >= this.firstChangedRow) {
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
    requestAnimationFrame((next) => this.frame(next));
  }
}

function yieldOnce(resume) {
  const channel = new MessageChannel();
  channel.port1.onmessage = () => {
    channel.port1.close();
    resume();
  };
  channel.port2.postMessage(null);
}

function sleep(wait_ms, resume) {
  if (wait_ms >= kShortestTimerMs) {
    setTimeout(resume, wait_ms);
  } else {
    yieldOnce(() => setTimeout(resume, wait_ms));
  }
}

const stage = document.getElementById("stage");
const overlay = document.getElementById("overlay");
const presenter = new PicturePresenter(document.getElementById("screen"));
const addressSettings = readAddressSettings(location.search);
const audio = new PageAudio(addressSettings.volume);
const files = new PageFiles();

const touchScreen = navigator.maxTouchPoints > 0;
if (touchScreen) document.documentElement.classList.add("touch");

// On a touch screen the keypad goes fullscreen with the arena.
function toggleFullscreen() {
  if (document.fullscreenElement) {
    document.exitFullscreen().catch(() => {});
  } else {
    const shown = touchScreen ? document.documentElement : stage;
    shown.requestFullscreen().catch((error) => console.warn(`No fullscreen: ${error}`));
  }
}

for (const button of document.querySelectorAll(".fullscreen")) {
  button.addEventListener("click", (event) => {
    toggleFullscreen();
    event.currentTarget.blur();
  });
}

let playing = false;

// Each key of the touch keypad goes to the game by its name, pressed and let go; a finger that
// slides off its key still holds it until lifted.
for (const button of document.querySelectorAll("#keypad [data-key]")) {
  const touch = (pressed) => {
    if (!playing) return;
    window.Module.ccall("zoomling_touch", null, ["string", "number"], [button.dataset.key, pressed ? 1 : 0]);
  };
  button.addEventListener("pointerdown", (event) => {
    event.preventDefault();
    button.setPointerCapture(event.pointerId);
    button.classList.add("held");
    touch(true);
  });
  const letGo = () => {
    if (!button.classList.contains("held")) return;
    button.classList.remove("held");
    touch(false);
  };
  for (const type of ["pointerup", "pointercancel", "lostpointercapture"]) button.addEventListener(type, letGo);
}

function showOverlay(text, onDismiss) {
  overlay.textContent = text;
  overlay.hidden = false;
  const dismiss = (event) => {
    if (event.type === "keydown" && ["Shift", "Control", "Alt", "Meta"].includes(event.key)) return;
    event.preventDefault();
    overlay.removeEventListener("click", dismiss);
    document.removeEventListener("keydown", dismiss, true);
    overlay.hidden = true;
    onDismiss();
  };
  overlay.addEventListener("click", dismiss);
  document.addEventListener("keydown", dismiss, true);
}

function ended() {
  playing = false;
  files.settled().then(() => showOverlay("The game has ended. Click or press a key to play again.", () => location.reload()));
}

let runtimeReady;
const runtime = new Promise((resolve) => (runtimeReady = resolve));

window.Module = {
  page: {
    sleep,
    showPicture: (rows_rgba, width, height, firstRow, rows) => presenter.show(rows_rgba, width, height, firstRow, rows),
    framePeriodMs: () => presenter.framePeriodMs,
    audio,
    toggleFullscreen,
    showText: (text) => mirrorText(document.getElementById("screen-text"), text),
    files,
    ended,
  },
  noInitialRun: true,
  preRun: [() => files.mount(window.Module)],
  onRuntimeInitialized: () => runtimeReady(),
  print: (text) => console.log(text),
  printErr: (text) => console.warn(text),
};

const notice = document.getElementById("notice");
if (addressSettings.problems.length > 0) {
  notice.textContent = `Left out of the address: ${addressSettings.problems.join("; ")}.`;
  notice.hidden = false;
}

const script = document.createElement("script");
script.src = "zoomling.js";
document.body.appendChild(script);

showOverlay("Click or press a key to start", async () => {
  await audio.start();
  await runtime;
  playing = true;
  if (addressSettings.fullscreen) toggleFullscreen();
  window.Module.callMain(addressSettings.arguments);
});

if ("serviceWorker" in navigator) {
  navigator.serviceWorker.register("service_worker.js").catch((error) => console.warn(`Not kept for offline play: ${error}`));
}
