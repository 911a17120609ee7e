// The settings for mouse users, beside the key table and its fullscreen button: the machine (at once), the adapter (for the
// next start), the volume and the sound cue, and a button that opens the settings menu (which
// also holds the key map, fullscreen, "restart now" and quit). It shows the menu's changes too.

import { kAdapters, kMachines } from "./address_settings.js";

const kMachineLabels = { 286: "286", 386: "386", 486: "486", pentium: "Pentium" };
const kVolumeStepPercent = 10;

function labelled(text, control, title) {
  const label = document.createElement("label");
  label.append(`${text} `, control);
  if (title) label.title = title;
  return label;
}

function select(values, labelOf) {
  const control = document.createElement("select");
  for (const value of values) control.append(new Option(labelOf(value), value));
  return control;
}

// form: the panel's element; player: PlayerSettings; chooseMachine(name) tells the game playing,
// openMenu() opens its menu.
export function buildSettingsPanel(form, player, { chooseMachine, openMenu }) {
  const machine = select(kMachines, (value) => kMachineLabels[value]);
  const adapter = select(kAdapters, (value) => value.toUpperCase());
  const volume = document.createElement("input");
  Object.assign(volume, { type: "range", min: 0, max: 100, step: kVolumeStepPercent });
  const soundCue = document.createElement("input");
  soundCue.type = "checkbox";
  const menu = document.createElement("button");
  menu.type = "button";
  menu.textContent = "Settings menu: F10";

  const controls = { machine, adapter, volume, soundCues: soundCue };
  const showValue = (name, value) => {
    const control = controls[name];
    if (!control) return;
    if (control.type === "checkbox") control.checked = value;
    else control.value = String(value);
  };
  for (const name of Object.keys(controls)) showValue(name, player.get(name));
  player.onChange(showValue);

  // Each control gives the keyboard back to the game once used.
  const changed = (control, read) => {
    control.addEventListener("change", () => {
      read();
      control.blur();
    });
  };
  changed(machine, () => {
    player.set("machine", machine.value);
    chooseMachine(machine.value);
  });
  changed(adapter, () => player.set("adapter", adapter.value));
  changed(volume, () => player.set("volume", Number(volume.value)));
  changed(soundCue, () => player.set("soundCues", soundCue.checked));
  menu.addEventListener("click", () => {
    menu.blur();
    openMenu();
  });

  form.addEventListener("submit", (event) => event.preventDefault());
  // Before the form's own buttons (fullscreen), and the menu's beside them.
  form.prepend(
    labelled("Machine", machine),
    labelled("Adapter", adapter, "The display adapter, from the next start of the game"),
    labelled("Volume", volume),
    labelled("Sound cue", soundCue),
  );
  form.append(menu);
}
