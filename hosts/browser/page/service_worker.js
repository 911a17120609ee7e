// Keeps the page's files, so that it plays offline once loaded: the network first, so that a new
// build shows at once, the kept copy when there is no network.

const kCache = "zoomling";
const kFiles = [
  "./",
  "index.html",
  "page.css",
  "page.js",
  "audio.js",
  "files.js",
  "fullscreen.js",
  "launch.js",
  "layout.js",
  "loader.js",
  "overlay.js",
  "pads.js",
  "presenter.js",
  "settings.js",
  "waits.js",
  "speaker_player.js",
  "speaker_worklet.js",
  "speaker.wasm",
  "zoomling.js",
  "zoomling.wasm",
  "emblem-32.png",
  "emblem-192.png",
];

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(kCache).then((cache) => cache.addAll(kFiles)));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(self.clients.claim());
});

self.addEventListener("fetch", (event) => {
  if (event.request.method !== "GET") return;
  event.respondWith(
    fetch(event.request)
      .then((response) => {
        if (response.ok) {
          const copy = response.clone();
          caches.open(kCache).then((cache) => cache.put(event.request, copy));
        }
        return response;
      })
      .catch(() => caches.match(event.request).then((kept) => kept ?? Response.error())),
  );
});
