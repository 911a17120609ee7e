// The page's service worker in a stand-in of its world (its scope, the caches, the network): what
// it keeps, what it lets go by, and which caches it deletes when a new version takes over.

import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { test } from "node:test";
import { fileURLToPath } from "node:url";
import vm from "node:vm";

const sourceDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const kScope = "https://example.org/";
const kWorker = fs.readFileSync(path.join(sourceDir, "hosts/browser/page/service_worker.js"), "utf8");

// The worker loaded with fresh caches holding `kept` (name: [urls]) and a network that answers
// every request; what it stored and what it answered are read from the result.
function loadWorker(kept = {}) {
  const stores = new Map(Object.entries(kept).map(([name, urls]) => [name, new Map(urls.map((url) => [url, "old"]))]));
  const listeners = {};
  const keyOf = (request) => new URL(typeof request === "string" ? request : request.url, kScope).href;
  const cacheNamed = (name) => {
    if (!stores.has(name)) stores.set(name, new Map());
    const store = stores.get(name);
    return {
      addAll: async (files) => files.forEach((file) => store.set(keyOf(file), "fetched")),
      put: async (request, response) => store.set(keyOf(request), response.body),
      match: async (request) => store.get(keyOf(request)),
    };
  };
  const world = {
    URL,
    Set,
    Promise,
    Response: { error: () => "network error" },
    self: {
      registration: { scope: kScope },
      clients: { claim: async () => {} },
      addEventListener: (type, listener) => (listeners[type] = listener),
    },
    caches: {
      open: async (name) => cacheNamed(name),
      keys: async () => [...stores.keys()],
      delete: async (name) => stores.delete(name),
    },
    online: true,
    fetch: async (request) => {
      if (!world.online) throw new Error("offline");
      return { ok: true, body: `body of ${request.url}`, clone: () => ({ body: `body of ${request.url}` }) };
    },
  };
  vm.runInNewContext(kWorker, world);
  const run = async (type, event) => {
    let waited;
    let answer;
    listeners[type]({
      ...event,
      waitUntil: (promise) => (waited = promise),
      respondWith: (promise) => (answer = promise),
    });
    await waited;
    const response = await answer;
    await new Promise((resolve) => setImmediate(resolve));
    return response;
  };
  return { stores, world, run, names: () => [...stores.keys()].sort() };
}

test("the page's own files are kept and served offline; every other request goes by untouched", async () => {
  const worker = loadWorker();
  await worker.run("install", {});
  const cases = [
    { url: `${kScope}page.js`, method: "GET", handled: true },
    { url: `${kScope}`, method: "GET", handled: true },
    { url: `${kScope}zoomling.wasm`, method: "GET", handled: true },
    { url: `${kScope}other/page.html`, method: "GET", handled: false },
    { url: `${kScope}api/session?token=secret`, method: "GET", handled: false },
    { url: `${kScope}page.js?token=secret`, method: "GET", handled: false },
    { url: "https://elsewhere.example/page.js", method: "GET", handled: false },
    { url: `${kScope}page.js`, method: "POST", handled: false },
  ];
  for (const { url, method, handled } of cases) {
    const response = await worker.run("fetch", { request: { url, method } });
    assert.equal(response !== undefined, handled, `${method} ${url}`);
  }
  const kept = [...worker.stores.get(worker.names().find((name) => name.startsWith("zoomling-page-"))).keys()];
  assert.ok(kept.every((url) => url.startsWith(kScope) && !url.includes("?")), kept.join(" "));
  assert.ok(!kept.some((url) => url.includes("api") || url.includes("other")), kept.join(" "));

  worker.world.online = false;
  assert.equal(await worker.run("fetch", { request: { url: `${kScope}page.js`, method: "GET" } }), `body of ${kScope}page.js`);
});

test("a new version deletes the caches of older ones and leaves other caches of the site alone", async () => {
  const worker = loadWorker({
    zoomling: [`${kScope}api/session?token=secret`],
    "zoomling-page-v1": [`${kScope}page.js`],
    "another-app": [`${kScope}app.js`],
  });
  await worker.run("install", {});
  await worker.run("activate", {});
  const names = worker.names();
  assert.ok(names.includes("another-app"), names.join(" "));
  assert.ok(!names.includes("zoomling") && !names.includes("zoomling-page-v1"), names.join(" "));
  assert.equal(names.filter((name) => name.startsWith("zoomling")).length, 1, names.join(" "));
});
