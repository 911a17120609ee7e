// What the page does around the game, in Debian's Chromium: the picture whole at every size, the
// overlays (loading, failing, starting, playing again) and the browser's keys, zom.bat's
// settings, two tabs sharing the folder, a hidden tab, fullscreen.

import assert from "node:assert/strict";
import { test } from "node:test";

import {
  holdPadButton,
  kFramePixels,
  kLogoPixels,
  kPatienceMs,
  kSouthButton,
  nativeText,
  openPage,
  saveZomBat,
  servedPage,
  setHidden,
  start,
  startMatch,
  storedZomBat,
  waitForPixels,
  waitForPlay,
  waitForText,
  withGamepad,
} from "./support.mjs";

const served = servedPage();

function inside(box, width, height) {
  return box.x >= 0 && box.y >= 0 && box.x + box.width <= width + 0.5 && box.y + box.height <= height + 0.5;
}

function overlaps(a, b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

test("the whole picture fits the viewport at every size, the key table beside it only with room", async () => {
  for (const [width, height, touch, table] of [
    [1366, 657, false, "beside"],
    [1280, 609, false, "beside"],
    [1024, 600, false, "below"],
    [800, 600, false, "below"],
    [320, 480, false, "below"],
    [1920, 1080, false, "beside"],
    [3840, 2160, false, "beside"],
    [390, 844, true, null],
    [844, 390, true, null],
    [360, 640, true, null],
  ]) {
    const size = `${width}x${height}`;
    const context = await served.browser.newContext({ viewport: { width, height }, hasTouch: touch, isMobile: touch });
    const { page, errors } = await openPage(context, served.url);
    const screen = await page.locator("#screen").boundingBox();
    assert.ok(inside(screen, width, height), `the picture lies inside ${size}: ${JSON.stringify(screen)}`);
    assert.ok(Math.abs(screen.width / screen.height - 4 / 3) < 0.01, `the picture keeps its 4:3 shape at ${size}`);
    if (table) {
      const aside = await page.locator("aside").boundingBox();
      assert.ok(!overlaps(aside, screen), `the key table is clear of the picture at ${size}`);
      const beside = aside.x >= screen.x + screen.width;
      assert.equal(beside ? "beside" : "below", table, `where the key table goes at ${size}`);
    }
    assert.deepEqual(errors, []);
    await context.close();
  }
});

// Headless Chromium runs no shortcuts of its own for keys a test types: what shows is that the
// page leaves each key's default action (the reload, the find bar) to the browser.
test("the start overlay leaves the browser's keys with the browser", async () => {
  const context = await served.browser.newContext();
  const { page, errors } = await openPage(context, served.url);
  await page.waitForSelector("#overlay.waiting");
  await page.evaluate(() => {
    window.zoomlingKeys = [];
    window.addEventListener("keydown", (event) => window.zoomlingKeys.push(event.defaultPrevented));
  });
  for (const key of ["F5", "Control+R", "Control+L", "Alt+ArrowLeft", "Control+F", "Control+Equal", "F11", "F12", "Tab"]) {
    await page.evaluate(() => (window.zoomlingKeys = []));
    await page.keyboard.press(key);
    const prevented = await page.evaluate(() => window.zoomlingKeys);
    assert.ok(prevented.length > 0 && prevented.every((taken) => !taken), `${key} is left to the browser`);
    assert.ok(await page.locator("#overlay.waiting").isVisible(), `${key} leaves the overlay waiting`);
  }
  assert.equal(await page.evaluate(() => window.Module), undefined, "no game started");
  assert.deepEqual(errors, []);
  await context.close();
});

test("a key, a pad's button or a tap on the keypad starts the game", async () => {
  for (const [way, options, prepare, go] of [
    ["a key", {}, async () => {}, (page) => page.keyboard.press("Enter")],
    ["a pad's button", {}, withGamepad, (page) => holdPadButton(page, kSouthButton, 100)],
    [
      "a tap",
      { viewport: { width: 844, height: 390 }, hasTouch: true, isMobile: true },
      async () => {},
      (page) => page.tap("#keypad [data-key=Ins]"),
    ],
  ]) {
    const context = await served.browser.newContext(options);
    await prepare(context);
    const { page, errors } = await openPage(context, served.url);
    assert.match(await page.locator("#overlay").textContent(), /Click, tap, press a key or a button/);
    await page.waitForFunction(() => !document.querySelector("#overlay progress"), null, { timeout: kPatienceMs });
    await go(page);
    await page.waitForSelector("#overlay", { state: "hidden", timeout: kPatienceMs });
    await waitForPixels(page, `the logo after ${way}`, kLogoPixels);
    assert.deepEqual(errors, []);
    await context.close();
  }
});

// Esc ends the match; the verdict asks whether to play again; no, and Esc ends the game.
async function endGame(page) {
  for (const key of ["Escape", "y", "Escape"]) {
    await page.waitForTimeout(1500);
    await page.keyboard.press(key);
  }
  await page.waitForFunction(() => document.getElementById("overlay").textContent.includes("ended"), null, {
    timeout: kPatienceMs,
  });
}

async function zomBat(page) {
  return page.evaluate(() => new TextDecoder().decode(window.Module.FS.readFile("/zoomling/zom.bat")));
}

test("after the game has ended a key starts a new one in the same page, and nothing runs between", async () => {
  const context = await served.browser.newContext();
  const { page, errors } = await openPage(context, served.url);
  await start(page);
  await startMatch(page);
  await waitForPlay(page);
  await endGame(page);
  assert.equal(await page.evaluate(() => window.Module.page.audio.context.state), "suspended", "the sound is off");
  await page.evaluate(() => (window.zoomlingMark = true));
  await page.keyboard.press("Space");
  await page.waitForSelector("#overlay", { state: "hidden" });
  await startMatch(page);
  assert.ok(await page.evaluate(() => window.zoomlingMark), "the page was not reloaded");
  assert.deepEqual(errors, []);
  await context.close();
});

test("a zom.bat of `zoomer 70 2.67` starts the next game with delay 70 and precision 2.67", async () => {
  const expected = nativeText(
    ["70", "2.67"],
    "500 key Space\n16000 key ?\n16500 key PgDn\n17000 key PgDn\n17500 key PgDn\n18000 key PgDn\n18500 key PgDn\n",
    "Animation delay: 70  Animation pause: 2.67",
  );
  const context = await served.browser.newContext();
  const { page, errors } = await openPage(context, served.url);
  await start(page);
  await saveZomBat(page, "zoomer 70 2.67\r\n");
  await page.reload();
  await start(page);
  // A key on the logo, before the story's chase resets the delay.
  await page.waitForFunction(() => window.Module?.page, null, { timeout: kPatienceMs });
  await page.keyboard.press("Space");
  await waitForPixels(page, "the arena's frame", kFramePixels);
  await waitForPlay(page);
  await page.keyboard.press("?");
  await page.waitForFunction(() => document.getElementById("screen").width === 720, null, { timeout: kPatienceMs });
  for (let pageTurn = 0; pageTurn < 5; ++pageTurn) {
    await page.waitForTimeout(300);
    await page.keyboard.press("PageDown");
  }
  await waitForText(page, expected);
  assert.deepEqual(errors, []);
  await context.close();
});

test("two tabs of the page that save in turns lose neither's zom.bat, and the second is told", async () => {
  const context = await served.browser.newContext();
  const first = await openPage(context, served.url);
  const second = await openPage(context, served.url);
  await start(first.page);
  await startMatch(first.page);
  await start(second.page);
  await second.page.waitForFunction(() => /another tab/.test(document.getElementById("notice").textContent), null, {
    timeout: kPatienceMs,
  });
  await startMatch(second.page);
  await waitForPlay(first.page);
  await endGame(first.page);
  const firstSaved = await zomBat(first.page);
  assert.equal(await storedZomBat(first.page), firstSaved);

  // The second tab, which started before the first saved, changes screens (its folder is saved)
  // and then ends with a longer delay of its own.
  await second.page.bringToFront();
  await waitForPlay(second.page);
  await second.page.keyboard.press("?");
  await second.page.waitForFunction(() => document.getElementById("screen").width === 720, null, {
    timeout: kPatienceMs,
  });
  await second.page.evaluate(() => window.Module.page.files.settled());
  assert.equal(await storedZomBat(second.page), firstSaved, "the second tab's save keeps the first's zom.bat");
  await second.page.keyboard.press("Escape");
  await waitForPixels(second.page, "the arena's frame again", kFramePixels);
  for (let press = 0; press < 4; ++press) await second.page.keyboard.press("]");
  await endGame(second.page);
  const secondSaved = await zomBat(second.page);
  assert.notEqual(secondSaved, firstSaved);
  assert.equal(await storedZomBat(first.page), secondSaved, "the second tab's own zom.bat is kept");
  assert.deepEqual([...first.errors, ...second.errors], []);
  await context.close();
});

test("hidden for 10 s, the game's virtual time and its sound stand still, then go on from there", async () => {
  const context = await served.browser.newContext();
  const { page, errors } = await openPage(context, served.url);
  await start(page);
  await startMatch(page);
  await waitForPlay(page);
  await setHidden(page, true);
  const virtualMs = () => page.evaluate(() => window.Module.page.virtualMs());
  await page.waitForFunction(() => window.Module.page.audio.context.state === "suspended", null, {
    timeout: kPatienceMs,
  });
  const held = await virtualMs();
  await page.waitForTimeout(10000);
  assert.equal(await virtualMs(), held, "virtual time stands still while hidden");
  assert.equal(await page.evaluate(() => window.Module.page.audio.context.state), "suspended", "the speaker is silent");
  await setHidden(page, false);
  await page.waitForFunction((at) => window.Module.page.virtualMs() > at + 1000, held, { timeout: kPatienceMs });
  const goneOn = (await virtualMs()) - held;
  assert.ok(goneOn < 10000, `virtual time goes on from where it stood, not 10 s on (${goneOn} ms)`);
  // The match sounds again as the figures move.
  await page.waitForFunction(() => window.Module.page.audio.context.state === "running", null, {
    timeout: kPatienceMs,
  });
  assert.deepEqual(errors, []);
  await context.close();
});

test("in fullscreen Esc reaches the game", async () => {
  const context = await served.browser.newContext();
  const { page, errors } = await openPage(context, served.url);
  await start(page);
  await startMatch(page);
  await waitForPlay(page);
  await page.keyboard.press("F11");
  await page.waitForFunction(() => document.fullscreenElement !== null, null, { timeout: kPatienceMs });
  await page.waitForSelector("#notice:not([hidden])");
  // Esc ends the match: the verdict is on the text screen.
  await page.keyboard.press("Escape");
  await page.waitForFunction(() => document.getElementById("screen").width === 720, null, { timeout: kPatienceMs });
  assert.deepEqual(errors, []);
  await context.close();
});

test("a zoomling.wasm that fails to load shows why, and Try again starts the game", async () => {
  const context = await served.browser.newContext();
  await context.route("**/zoomling.wasm", (route) => route.fulfill({ status: 404, body: "" }));
  const { page } = await openPage(context, served.url);
  await page.waitForSelector("#overlay.failed button", { timeout: kPatienceMs });
  assert.match(await page.locator("#overlay").textContent(), /zoomling\.wasm could not be downloaded \(404/);
  await context.unroute("**/zoomling.wasm");
  await page.click("#overlay button");
  await page.waitForSelector("#overlay", { state: "hidden", timeout: kPatienceMs });
  await waitForPixels(page, "the logo after trying again", kLogoPixels);
  await context.close();
});

test("on a slow connection the overlay shows the download's progress", async () => {
  const context = await served.browser.newContext();
  const page = await context.newPage();
  const session = await context.newCDPSession(page);
  await session.send("Network.enable");
  await session.send("Network.emulateNetworkConditions", {
    offline: false,
    latency: 150,
    downloadThroughput: 1.6e6 / 8,
    uploadThroughput: 1.6e6 / 8,
  });
  await page.goto(served.url);
  await page.click("#overlay");
  await page.waitForFunction(
    () => {
      const progress = document.querySelector("#overlay progress");
      return progress && progress.value > 0 && progress.value < 1;
    },
    null,
    { timeout: kPatienceMs, polling: 50 },
  );
  assert.match(await page.locator("#overlay").textContent(), /Loading/);
  await page.waitForSelector("#overlay", { state: "hidden", timeout: kPatienceMs });
  await context.close();
});
