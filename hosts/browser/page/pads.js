// Whether the page has seen a game pad. Asking the Gamepad API anything keeps the browser polling
// the pads for as long as the page is open (a few percent of a core), so nothing asks it before
// the browser has told of a pad, which it does at the pad's first button press.

let seen = false;
window.addEventListener("gamepadconnected", () => (seen = true));

export function padSeen() {
  return seen;
}
