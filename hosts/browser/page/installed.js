// The page as an app the player keeps: the browser is asked to keep the saved settings (zom.bat)
// at the player's first gesture, which it may require, and a new version of the page, once its
// service worker is ready, is offered rather than swapped in under a game.

const kGestures = ["pointerdown", "keydown"];

function keptText(kept) {
  return kept ? "Saves: kept for good" : "Saves: cleared if room runs short";
}

export function askToKeepStorage(shown) {
  if (!navigator.storage?.persist) {
    shown.textContent = "Saves: kept as the browser sees fit";
    return;
  }
  navigator.storage.persisted().then((kept) => kept && (shown.textContent = keptText(true)), () => {});
  const ask = () => {
    for (const type of kGestures) window.removeEventListener(type, ask, true);
    navigator.storage.persist().then(
      (kept) => (shown.textContent = keptText(kept)),
      () => (shown.textContent = keptText(false)),
    );
  };
  for (const type of kGestures) window.addEventListener(type, ask, true);
}

// `offer` holds the button that reloads into the new version; `tell` says it is there.
export function offerUpdates(registration, offer, tell) {
  const offerWaiting = () => {
    if (!registration.waiting || !navigator.serviceWorker.controller || !offer.hidden) return;
    offer.hidden = false;
    tell("A new version is ready: reload (the button beside the keys)");
  };
  registration.addEventListener("updatefound", () => {
    const worker = registration.installing;
    worker?.addEventListener("statechange", () => worker.state === "installed" && offerWaiting());
  });
  offerWaiting();
  offer.querySelector("button").addEventListener("click", () => {
    navigator.serviceWorker.addEventListener("controllerchange", () => location.reload(), { once: true });
    registration.waiting?.postMessage("take over");
  });
  // A page left open for days looks again each time it shows.
  document.addEventListener("visibilitychange", () => document.hidden || registration.update().catch(() => {}));
}
