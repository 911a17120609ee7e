// Keeps the page's files, so that it plays offline once loaded: the network first, so that a new
// build shows at once, the kept copy when there is no network. Only the page's own files are
// kept, in a cache of this version's; every other request of the scope (other pages of the
// site, its API) goes by as if there were no worker, and older versions' caches are deleted.
// A new version waits until the page, offering it to the player, asks it to take over.

// The build puts a digest of the page's files here.
const kVersion = "unbuilt";
const kCachePrefix = "zoomling-page-";
const kCache = `${kCachePrefix}${kVersion}`;
// The one cache that versions before kCache kept everything in.
const kUnversionedCache = "zoomling";
const kFiles = [
  "./",
  "index.html",
  "page.css",
  "page.js",
  "audio.js",
  "files.js",
  "fullscreen.js",
  "installed.js",
  "launch.js",
  "layout.js",
  "loader.js",
  "overlay.js",
  "pads.js",
  "presenter.js",
  "settings.js",
  "waits.js",
  "address_settings.js",
  "text_mirror.js",
  "player_settings.js",
  "menu_overlay.js",
  "sound_cue.js",
  "settings_panel.js",
  "replay.js",
  "share.js",
  "speaker_player.js",
  "speaker_worklet.js",
  "speaker.wasm",
  "manifest.webmanifest",
  "zoomling.js",
  "zoomling.wasm",
  "emblem-32.png",
  "emblem-192.png",
  "emblem-512.png",
];

function ownFileUrls() {
  return new Set(kFiles.map((file) => new URL(file, self.registration.scope).href));
}

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(kCache).then((cache) => cache.addAll(kFiles)));
});

self.addEventListener("message", (event) => {
  if (event.data === "take over") self.skipWaiting();
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    caches
      .keys()
      .then((names) =>
        Promise.all(
          names
            .filter((name) => name !== kCache && (name === kUnversionedCache || name.startsWith(kCachePrefix)))
            .map((name) => caches.delete(name)),
        ),
      )
      .then(() => self.clients.claim()),
  );
});

self.addEventListener("fetch", (event) => {
  if (event.request.method !== "GET" || !ownFileUrls().has(event.request.url)) return;
  event.respondWith(
    fetch(event.request)
      .then((response) => {
        if (response.ok) {
          const copy = response.clone();
          caches.open(kCache).then((cache) => cache.put(event.request, copy));
        }
        return response;
      })
      .catch(() =>
        caches
          .open(kCache)
          .then((cache) => cache.match(event.request))
          .then((kept) => kept ?? Response.error()),
      ),
  );
});
