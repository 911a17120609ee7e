// Whether the page has seen a game pad. Asking the Gamepad API anything, or listening for
// `gamepadconnected`, keeps the browser polling the pads (a few percent of a core), so the page
// listens only while an overlay waits for the player, until the browser has told of a pad (at
// its first button press); from then on it keeps listening, as the game reads the pad.

let seen = false;
const told = new Set();

function connected() {
  seen = true;
  for (const tell of told) tell();
}

export function padSeen() {
  return seen;
}

// `tell` runs at each pad the browser tells of while the page listens.
export function onPadConnected(tell) {
  told.add(tell);
}

export function listenForPads(listening) {
  if (listening || seen) window.addEventListener("gamepadconnected", connected);
  else window.removeEventListener("gamepadconnected", connected);
}
