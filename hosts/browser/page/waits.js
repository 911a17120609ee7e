// The game's waits. A timer set from a timer's callback waits 4 ms at least (the browser's clamp
// on nested timers), and the waits follow one another: a wait shorter than that first yields
// through a message, whose callback sets an unclamped timer. A timer fires a little late, never
// early, and the game catches up the lateness without waiting.
//
// While the page is hidden (and the setting holds) a wait that ends is held until the page
// shows again: the game's virtual time stands still, and the host is told how long, so that it
// goes on from where it stood rather than rushing to catch up.

const kShortestTimerMs = 4;

export class GameWaits {
  constructor(settings) {
    this.settings = settings;
    this.hiddenSinceMs = document.hidden ? performance.now() : null;
    // Hidden time since the game last woke: what the next wake reports.
    this.heldMs = 0;
    this.heldWake = null;
    // The game's virtual time at its last wait, for whoever watches the page.
    this.virtualMs = 0;
    this.onHeld = () => {};
    this.onGoingOn = () => {};
    // Ends the game's wait now (the player asked for the menu); nothing while it computes.
    this.wakeEarly = () => {};
    document.addEventListener("visibilitychange", () => this.visibilityChanged());
  }

  holding() {
    return this.hiddenSinceMs !== null;
  }

  visibilityChanged() {
    if (document.hidden) {
      if (!this.settings.pauseWhenHidden() || this.hiddenSinceMs !== null) return;
      this.hiddenSinceMs = performance.now();
      this.onHeld();
      return;
    }
    if (this.hiddenSinceMs === null) return;
    this.heldMs += performance.now() - this.hiddenSinceMs;
    this.hiddenSinceMs = null;
    this.onGoingOn();
    const wake = this.heldWake;
    this.heldWake = null;
    wake?.();
  }

  sleep(wait_ms, virtual_ms, resume) {
    this.virtualMs = virtual_ms;
    const wake = () => {
      if (this.holding()) {
        this.heldWake = wake;
        return;
      }
      const held_ms = this.heldMs;
      this.heldMs = 0;
      resume(held_ms);
    };
    if (wait_ms >= kShortestTimerMs) {
      const timer = setTimeout(() => {
        this.wakeEarly = () => {};
        wake();
      }, wait_ms);
      this.wakeEarly = () => {
        this.wakeEarly = () => {};
        clearTimeout(timer);
        // Not from inside the game's own call that asks for it.
        yieldOnce(wake);
      };
    } else {
      yieldOnce(() => setTimeout(wake, wait_ms));
    }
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
