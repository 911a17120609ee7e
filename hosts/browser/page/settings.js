// The page's own settings, kept in the browser's local storage for the page's address.

const kPauseWhenHiddenKey = `zoomling:${new URL(".", location.href).pathname}:pause-when-hidden`;

export function stored(key) {
  try {
    return localStorage.getItem(key);
  } catch {
    return null;
  }
}

export function store(key, value) {
  try {
    localStorage.setItem(key, value);
  } catch (error) {
    console.warn(`The setting is kept for this visit only: ${error}`);
  }
}

export class PageSettings {
  constructor() {
    this.pauses = stored(kPauseWhenHiddenKey) !== "no";
  }

  // A hidden tab holds the game still and silent; off, it plays on as if shown.
  pauseWhenHidden() {
    return this.pauses;
  }

  setPauseWhenHidden(pauses) {
    this.pauses = pauses;
    store(kPauseWhenHiddenKey, pauses ? "yes" : "no");
  }

  // A checkbox that shows and changes the setting.
  bindPauseWhenHidden(checkbox) {
    checkbox.checked = this.pauses;
    checkbox.addEventListener("change", () => this.setPauseWhenHidden(checkbox.checked));
  }
}
