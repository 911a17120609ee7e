// The player's settings (the machine, the adapter for the next start, the volume, fullscreen, the
// sound cue and the key map), kept in the browser's local storage for the page's address, so that
// a reload plays as the player left it. The address's parameters win over the kept ones for the
// visit; what the player then chooses (in the menu or the panel) wins over both, and is kept.

import { kDefaultVolumePercent } from "./address_settings.js";
import { store, stored } from "./settings.js";

const kStorageKey = `zoomling:${new URL(".", location.href).pathname}:player`;
const kDefaults = {
  machine: "386",
  adapter: "vga",
  volume: kDefaultVolumePercent,
  fullscreen: false,
  soundCues: false,
  keyMap: "",
};

// The host's names for the settings (browser_page.h) and how their values read.
const kHostNames = {
  machine: ["machine", (value) => value],
  adapter: ["adapter", (value) => value],
  volume: ["volume", Number],
  fullscreen: ["fullscreen", (value) => value === "1"],
  sound_cues: ["soundCues", (value) => value === "1"],
  key_map: ["keyMap", (value) => value],
};

function keptSettings() {
  try {
    const kept = JSON.parse(stored(kStorageKey) ?? "{}");
    return Object.fromEntries(
      Object.entries(kept).filter(([name, value]) => typeof value === typeof kDefaults[name]),
    );
  } catch {
    return {};
  }
}

export class PlayerSettings {
  // fromAddress: the address's settings (address_settings.js's chosen).
  constructor(fromAddress) {
    this.kept = keptSettings();
    this.values = { ...kDefaults, ...this.kept, ...fromAddress };
    this.listeners = [];
    // Whether the page shows fullscreen now, which the player may change outside the menu.
    this.isFullscreen = () => this.values.fullscreen;
  }

  get(name) {
    return this.values[name];
  }

  // listener(name, value) runs at each change, to carry it out.
  onChange(listener) {
    this.listeners.push(listener);
  }

  set(name, value) {
    if (this.values[name] === value && this.kept[name] === value) return;
    this.values[name] = value;
    this.kept[name] = value;
    store(kStorageKey, JSON.stringify(this.kept));
    for (const listener of this.listeners) listener(name, value);
  }

  // The options a game starts with, before its own numbers.
  options() {
    return [`--machine=${this.values.machine}`, `--adapter=${this.values.adapter}`];
  }

  // What the host's menu starts from (zoomling_page_player_settings).
  text() {
    return [
      `volume ${this.values.volume}`,
      `fullscreen ${this.isFullscreen() ? 1 : 0}`,
      `sound_cues ${this.values.soundCues ? 1 : 0}`,
      `adapter ${this.values.adapter}`,
      this.values.keyMap,
    ].join("\n");
  }

  // The host's menu changed a setting (zoomling_page_setting_changed).
  changed(hostName, value) {
    const known = kHostNames[hostName];
    if (known) this.set(known[0], known[1](value));
  }
}
