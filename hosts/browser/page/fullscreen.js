// Fullscreen, from F11 or the page's button. Esc stays the game's: the Keyboard Lock API keeps it
// from the browser where there is one; elsewhere the first Esc leaves fullscreen, and a hint
// says so.

export class Fullscreen {
  // shown: what goes fullscreen; tell(text): a short notice for the player.
  constructor(shown, tell) {
    this.shown = shown;
    this.tell = tell;
    document.addEventListener("fullscreenchange", () => this.changed());
  }

  toggle() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else {
      this.shown.requestFullscreen?.().catch((error) => console.warn(`No fullscreen: ${error}`));
    }
  }

  async changed() {
    if (!document.fullscreenElement) {
      navigator.keyboard?.unlock?.();
      return;
    }
    try {
      await navigator.keyboard.lock(["Escape"]);
      this.tell("Fullscreen: Esc goes to the game; F11 or Full leaves");
    } catch {
      this.tell("Fullscreen: Esc leaves it here, and a second Esc goes to the game; F11 or Full leaves too");
    }
  }
}
