// The overlay over the picture: the start and the end of a game, the loading and what failed.
// Waiting to start, it takes a click or tap, a key or a pad's button, and leaves the browser's
// own keys with the browser (any key with Ctrl, Alt or the system key, F5, F11, F12, Tab), as
// the game's screens do.

const kBrowserKeys = new Set(["F5", "F11", "F12", "Tab", "Shift", "Control", "Alt", "AltGraph", "Meta", "CapsLock"]);
import { listenForPads, onPadConnected, padSeen } from "./pads.js";

// A pad sends no events: while one is connected, the waiting overlay looks at it this often.
const kPadLookIntervalMs = 50;

export function isBrowserKey(event) {
  return event.ctrlKey || event.altKey || event.metaKey || kBrowserKeys.has(event.key);
}

function padButtonsDown() {
  const down = new Set();
  for (const pad of navigator.getGamepads?.() ?? []) {
    if (!pad?.connected) continue;
    pad.buttons.forEach((button, index) => {
      if (button.pressed) down.add(`${pad.index}:${index}`);
    });
  }
  return down;
}

function padConnected() {
  return padSeen() && Array.from(navigator.getGamepads?.() ?? []).some((pad) => pad?.connected);
}

export class Overlay {
  constructor(element) {
    this.element = element;
    this.waiting = null;
    this.padTimer = null;
    this.onKey = (event) => {
      if (!this.waiting || isBrowserKey(event)) return;
      event.preventDefault();
      this.go();
    };
    element.addEventListener("click", () => this.go());
    document.addEventListener("keydown", this.onKey, true);
    onPadConnected(() => this.lookAtPads(new Set()));
  }

  // Shows text and waits for the player; onGo runs once, at the first click, tap, key or button.
  waitFor(text, onGo) {
    this.show(text);
    this.element.classList.add("waiting");
    this.waiting = onGo;
    listenForPads(true);
    this.lookAtPads(padSeen() ? padButtonsDown() : new Set());
  }

  // The player asked to go on from elsewhere (the touch keypad).
  go() {
    const onGo = this.waiting;
    if (!onGo) return;
    this.waiting = null;
    listenForPads(false);
    clearTimeout(this.padTimer);
    this.padTimer = null;
    this.element.classList.remove("waiting");
    this.hide();
    onGo();
  }

  // A button pressed and let go starts, as a click does, so that the game does not see the
  // press; only while a pad is connected. Buttons down as the overlay showed do not count.
  lookAtPads(downBefore, pressed = new Set()) {
    clearTimeout(this.padTimer);
    this.padTimer = null;
    if (!this.waiting || !padConnected()) return;
    const down = padButtonsDown();
    if ([...pressed].some((button) => !down.has(button))) {
      this.go();
      return;
    }
    const nowPressed = new Set([...down].filter((button) => !downBefore.has(button) || pressed.has(button)));
    this.padTimer = setTimeout(() => this.lookAtPads(down, nowPressed), kPadLookIntervalMs);
  }

  show(text) {
    this.progress = null;
    this.element.replaceChildren();
    const message = document.createElement("p");
    message.textContent = text;
    this.element.append(message);
    this.element.hidden = false;
  }

  // The program's download, under whatever the overlay says: received of total bytes (total
  // null: unknown).
  loading(received, total) {
    if (this.element.hidden) return;
    if (!this.progress) {
      this.progress = document.createElement("progress");
      this.progress.max = 1;
      this.progress.setAttribute("aria-label", "Loading Zoomling");
      this.element.append(this.progress);
    }
    if (total) this.progress.value = Math.min(1, received / total);
    else this.progress.removeAttribute("value");
    this.progress.title = `${Math.round(received / 1024)} KiB`;
  }

  loaded() {
    this.progress?.remove();
    this.progress = null;
  }

  failed(reason, onRetry) {
    this.waiting = null;
    this.show(`Zoomling could not start: ${reason}.`);
    this.element.classList.add("failed");
    const retry = document.createElement("button");
    retry.type = "button";
    retry.textContent = "Try again";
    retry.addEventListener("click", (event) => {
      event.stopPropagation();
      this.element.classList.remove("failed");
      onRetry();
    });
    this.element.append(retry);
  }

  hide() {
    this.element.hidden = true;
    this.element.replaceChildren();
  }
}
