// The page's service worker in a stand-in of its world (its scope, the caches, the network): what
// it keeps, what it lets go by, and which caches it deletes when a new version takes over; then
// in Chromium, published at a site's root beside other pages of the site.

import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { test } from "node:test";
import vm from "node:vm";

import { launchBrowser, serve, sourceDir, webDir } from "./support.mjs";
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

test("published at a site's root, the page keeps its own files and nothing of the site's others", async () => {
  const site = fs.mkdtempSync(path.join(os.tmpdir(), "zoomling-site-"));
  fs.cpSync(webDir, site, { recursive: true });
  fs.writeFileSync(path.join(site, "other.html"), "<p>another page of the site</p>");
  fs.writeFileSync(path.join(site, "api.json"), '{"token": "secret"}');
  const server = await serve(site);
  const browser = await launchBrowser();
  try {
    const page = await (await browser.newContext()).newPage();
    await page.goto(server.url);
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.reload();
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
    const answers = await page.evaluate(async () =>
      Promise.all(["other.html", "api.json?token=secret", "page.css"].map(async (url) => (await fetch(url)).status)),
    );
    assert.deepEqual(answers, [200, 200, 200]);
    const kept = await page.evaluate(async () => {
      const all = {};
      for (const name of await caches.keys()) {
        all[name] = (await (await caches.open(name)).keys()).map((request) => new URL(request.url).pathname);
      }
      return all;
    });
    const names = Object.keys(kept);
    assert.equal(names.length, 1, names.join(" "));
    assert.match(names[0], /^zoomling-page-[0-9a-f]{16}$/, "named after the build");
    const paths = kept[names[0]];
    assert.ok(paths.includes("/page.js") && paths.includes("/zoomling.wasm"), paths.join(" "));
    assert.ok(!paths.some((p) => p.includes("other") || p.includes("api")), paths.join(" "));
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(site, { recursive: true });
  }
});
