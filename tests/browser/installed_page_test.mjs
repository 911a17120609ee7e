// The page as an app: installable in Chromium under any path of a site, its icons the game's
// emblem, the browser asked to keep zom.bat at the first gesture, and a changed build deployed
// over it offered to the player, who reloads into it with zom.bat kept.

import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { after, before, test } from "node:test";

import {
  kPatienceMs,
  launchBrowser,
  launchProfile,
  openPage,
  saveZomBat,
  serve,
  sourceDir,
  start,
  storedZomBat,
  webDir,
} from "./support.mjs";

const kPagePath = "games/zoomling/";
let site;
let server;
let browser;

before(async () => {
  site = fs.mkdtempSync(path.join(os.tmpdir(), "zoomling-site-"));
  fs.cpSync(webDir, path.join(site, kPagePath), { recursive: true });
  server = await serve(site);
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  server?.close();
  fs.rmSync(site, { recursive: true });
});

const pageUrl = () => `${server.url}${kPagePath}`;

async function controlled(page) {
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: kPatienceMs });
}

test("Chromium finds the page installable, and the manifest's icons are the emblem at their sizes", async () => {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "zoomling-profile-"));
  const context = await launchProfile(profile);
  const { page, errors } = await openPage(context, pageUrl());
  await controlled(page);
  const cdp = await context.newCDPSession(page);
  const { installabilityErrors } = await cdp.send("Page.getInstallabilityErrors");
  assert.deepEqual(installabilityErrors, []);
  const { url, errors: manifestErrors } = await cdp.send("Page.getAppManifest");
  assert.deepEqual(manifestErrors, []);
  const manifest = await (await fetch(url)).json();
  assert.equal(new URL(manifest.start_url, url).href, pageUrl());
  assert.equal(new URL(manifest.scope, url).href, pageUrl());
  assert.ok(manifest.icons.some((icon) => icon.sizes === "512x512"));
  for (const icon of manifest.icons) {
    const response = await fetch(new URL(icon.src, url));
    assert.equal(response.status, 200, icon.src);
    const bytes = Buffer.from(await response.arrayBuffer());
    assert.equal(bytes.toString("latin1", 1, 4), "PNG", icon.src);
    assert.equal(`${bytes.readUInt32BE(16)}x${bytes.readUInt32BE(20)}`, icon.sizes, icon.src);
  }
  assert.deepEqual(errors, []);
  await context.close();
  fs.rmSync(profile, { recursive: true });
});

test("the browser is asked to keep the saved settings at the first gesture, and its answer shown", async () => {
  const context = await browser.newContext();
  await context.addInitScript(() => {
    window.zoomlingPersistAsked = 0;
    const persist = navigator.storage.persist.bind(navigator.storage);
    navigator.storage.persist = () => {
      ++window.zoomlingPersistAsked;
      return persist();
    };
  });
  const { page, errors } = await openPage(context, pageUrl());
  const shown = page.locator("#storage-kept");
  assert.match(await shown.textContent(), /not yet asked/);
  assert.equal(await page.evaluate(() => window.zoomlingPersistAsked), 0, "not asked before a gesture");
  await start(page);
  await page.waitForFunction(() => !/not yet asked/.test(document.getElementById("storage-kept").textContent));
  const kept = await page.evaluate(() => navigator.storage.persisted());
  assert.equal(await shown.textContent(), kept ? "Saves: kept for good" : "Saves: cleared if room runs short");
  await page.keyboard.press("Space");
  assert.equal(await page.evaluate(() => window.zoomlingPersistAsked), 1, "asked once");
  assert.deepEqual(errors, []);
  await context.close();
});

test("a changed build deployed over the page is offered, and reloading into it keeps zom.bat", async () => {
  const context = await browser.newContext();
  const { page, errors } = await openPage(context, pageUrl());
  await controlled(page);
  await start(page);
  await saveZomBat(page, "zoomer 70 2.67\r\n");
  const cacheNames = () => page.evaluate(async () => (await caches.keys()).filter((name) => name.startsWith("zoomling")));
  const [firstCache] = await cacheNames();
  assert.ok(await page.locator("#update").isHidden(), "nothing offered before a new build");

  // The second deploy: a changed file, and the service worker versioned as the build does it.
  const deployed = path.join(site, kPagePath);
  fs.appendFileSync(path.join(deployed, "page.css"), "\n/* the second build */\n");
  const versioned = spawnSync("cmake", [
    `-DWEB_DIR=${deployed}`,
    `-DWORKER=${path.join(sourceDir, "hosts/browser/page/service_worker.js")}`,
    "-P",
    path.join(sourceDir, "hosts/browser/version_worker.cmake"),
  ]);
  assert.equal(versioned.status, 0, versioned.stderr.toString());
  await page.evaluate(async () => (await navigator.serviceWorker.getRegistration()).update());
  await page.waitForSelector("#update:not([hidden])", { timeout: kPatienceMs });
  assert.match(await page.locator("#notice").textContent(), /A new version is ready: reload/);

  await Promise.all([page.waitForNavigation({ timeout: kPatienceMs }), page.click("#update button")]);
  assert.match(await page.evaluate(async () => (await fetch("page.css")).text()), /the second build/);
  const [newCache, ...others] = await cacheNames();
  assert.deepEqual(others, []);
  assert.notEqual(newCache, firstCache);
  assert.equal(await storedZomBat(page), "zoomer 70 2.67\r\n");
  assert.deepEqual(errors, []);
  await context.close();
});
