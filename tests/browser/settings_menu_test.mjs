// The page's settings menu (drawn over the picture on a canvas of its own), opened by a key, a
// pad's Guide button or the touch keypad, holding the game still; the player's settings and key
// map kept over a reload; the machine's speed in the page's own virtual time; the sound cue.

import assert from "node:assert/strict";
import { test } from "node:test";

import {
  kPatienceMs,
  openPage,
  servedPage,
  start,
  startMatch,
  waitForCanvas,
  waitForPlay,
  withGamepad,
} from "./support.mjs";

const served = servedPage();

// The menu's box: the PC's 8 x 16 cells, the chosen line in cyan on the 640 x 480 picture.
const kChosenRgb = [0, 170, 170];
const kCellHeight = 16;
const kGuideButton = 16;
const kDpadDownButton = 13;
const kEastButton = 1;

// The start overlay goes at the click, before the game runs: until its time moves, keys go nowhere.
async function startGame(page) {
  await start(page);
  await page.waitForFunction(() => window.Module?.page?.virtualMs() > 0, null, { timeout: kPatienceMs });
}

async function virtualMs(page) {
  return page.evaluate(() => window.Module.page.virtualMs());
}

async function waitForMenu(page, shown) {
  await page.waitForFunction((wanted) => document.getElementById("menu").hidden !== wanted, shown, {
    timeout: kPatienceMs,
  });
}

// The cell row of the menu's chosen line; null when none shows.
async function chosenRow(page) {
  return page.evaluate(
    ({ rgb, cell }) => {
      const canvas = document.getElementById("menu");
      const { data } = canvas.getContext("2d").getImageData(80, 0, 1, canvas.height);
      for (let y = 0; y < canvas.height; ++y) {
        if (rgb.every((value, channel) => data[y * 4 + channel] === value)) return Math.floor(y / cell);
      }
      return null;
    },
    { rgb: kChosenRgb, cell: kCellHeight },
  );
}

async function waitForChosenRow(page, row) {
  const deadline = Date.now() + kPatienceMs;
  while ((await chosenRow(page)) !== row) {
    if (Date.now() > deadline) throw new Error(`the menu never chose row ${row}`);
    await page.waitForTimeout(50);
  }
}

async function pressPad(page, button) {
  await page.evaluate((index) => window.zoomlingPad.press(index, true), button);
  await page.waitForTimeout(100);
  await page.evaluate((index) => window.zoomlingPad.press(index, false), button);
  await page.waitForTimeout(100);
}

async function screenPixels(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById("screen");
    return Array.from(canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data);
  });
}

test("the menu opens by F10, by a pad's Guide button and by the touch keypad, and holds the game still", async () => {
  for (const { way, options, prepare, open, down, close } of [
    {
      way: "keys",
      open: (page) => page.keyboard.press("F10"),
      down: (page) => page.keyboard.press("ArrowDown"),
      close: (page) => page.keyboard.press("Escape"),
    },
    {
      way: "a pad",
      prepare: withGamepad,
      open: (page) => pressPad(page, kGuideButton),
      down: (page) => pressPad(page, kDpadDownButton),
      close: (page) => pressPad(page, kEastButton),
    },
    {
      way: "touch",
      options: { viewport: { width: 844, height: 390 }, hasTouch: true, isMobile: true },
      open: (page) => page.tap("#keypad [data-key=Menu]"),
      down: (page) => page.tap("#keypad [data-key=Down]"),
      close: (page) => page.tap("#keypad [data-key=Esc]"),
    },
  ]) {
    const context = await served.browser.newContext(options ?? {});
    await prepare?.(context);
    const { page, errors } = await openPage(context, served.url);
    await start(page);
    await startMatch(page);
    await waitForPlay(page);
    await open(page);
    await waitForMenu(page, true);
    await waitForChosenRow(page, 10);
    const openedAtMs = await virtualMs(page);
    const picture = await screenPixels(page);
    assert.equal(await page.evaluate(() => window.Module.page.audio.held), true, `${way}: the sound is held`);
    await down(page);
    await waitForChosenRow(page, 11);
    // A key of the game's, pressed while the menu is open, never reaches it.
    if (way === "keys") await page.keyboard.press("?");
    await page.waitForTimeout(1000);
    assert.equal(await virtualMs(page), openedAtMs, `${way}: no virtual time passes while the menu is open`);
    assert.deepEqual(await screenPixels(page), picture, `${way}: the game's own canvas is left as it was`);
    await close(page);
    await waitForMenu(page, false);
    await page.waitForFunction((since) => window.Module.page.virtualMs() > since + 500, openedAtMs, {
      timeout: kPatienceMs,
    });
    assert.equal(await page.locator("#screen-text").textContent(), "", `${way}: the help never opened`);
    assert.deepEqual(errors, []);
    await context.close();
  }
});

// The menu's items from the top: Machine, Display adapter, Restart now, Volume, Fullscreen, Look,
// Key map, Sound cues, Quit; the key map's actions in the game's order, help the 27th of 29 lines.
async function keys(page, ...names) {
  for (const name of names) {
    await page.keyboard.press(name);
    await page.waitForTimeout(60);
  }
}

async function waitForRegion(page, text, action) {
  const deadline = Date.now() + kPatienceMs;
  while (!((await page.locator("#screen-text").textContent()) ?? "").includes(text)) {
    if (Date.now() > deadline) throw new Error(`the live region never held "${text}"`);
    await action();
    await page.waitForTimeout(1500);
  }
}

test("the settings and the key map chosen in the menu are kept over a reload; the address's win", async () => {
  const context = await served.browser.newContext();
  const { page, errors } = await openPage(context, served.url);
  await startGame(page);
  await page.keyboard.press("F10");
  await waitForMenu(page, true);
  // The machine at once, then the volume up, the sound cue on, and help moved from ? to h.
  await keys(page, "ArrowRight", "ArrowDown", "ArrowDown", "ArrowDown", "ArrowRight");
  await keys(page, "ArrowDown", "ArrowDown", "ArrowDown", "ArrowDown", "Enter");
  await keys(page, "ArrowUp", "Enter", "ArrowUp", "ArrowUp", "ArrowUp", "Enter", "h", "Escape", "Escape");
  await waitForMenu(page, false);
  assert.equal(await page.locator("#settings-panel select").first().inputValue(), "486");

  for (const [search, machine] of [
    ["", "486"],
    ["?machine=pentium", "pentium"],
  ]) {
    await page.goto(served.url + search);
    assert.equal(await page.locator("#settings-panel select").first().inputValue(), machine, search);
    assert.equal(await page.locator("#settings-panel input[type=range]").inputValue(), "50");
    assert.equal(await page.locator("#settings-panel input[type=checkbox]").isChecked(), true);
    assert.equal(await page.locator("#sound-cue").isHidden(), false, "the sound cue shows");
  }
  await startGame(page);
  await page.keyboard.press("Space");
  await waitForRegion(page, "Page 1 of 7", () => page.keyboard.press("h"));
  await page.keyboard.press("Escape");
  await page.waitForFunction(() => document.getElementById("screen-text").textContent === "", null, {
    timeout: kPatienceMs,
  });
  for (let press = 0; press < 3; ++press) {
    await page.keyboard.press("?");
    await page.waitForTimeout(500);
  }
  assert.equal(await page.locator("#screen-text").textContent(), "", "? no longer opens the help");
  assert.deepEqual(errors, []);
  await context.close();
});

test("restart now in the menu starts the game afresh at once on the adapter chosen", async () => {
  const context = await served.browser.newContext();
  const { page, errors } = await openPage(context, served.url);
  await startGame(page);
  await page.keyboard.press("F10");
  await waitForMenu(page, true);
  await keys(page, "ArrowDown", "ArrowRight", "ArrowDown", "Enter");
  await waitForMenu(page, false);
  await waitForCanvas(page, "the EGA's picture", (pixels) => pixels.width === 640 && pixels.height === 350);
  assert.equal(await page.locator("#overlay").isHidden(), true, "no overlay waits between the games");
  assert.deepEqual(errors, []);
  await context.close();
});

// The speaker's changes as the host gives them to the page, in virtual time, from now on.
async function recordSpeaker(page) {
  await page.evaluate(() => {
    const audio = window.Module.page.audio;
    const change = audio.change.bind(audio);
    window.zoomlingSpeaker = [];
    audio.change = (time_ms, hz) => {
      window.zoomlingSpeaker.push([time_ms, hz]);
      change(time_ms, hz);
    };
  });
}

// The virtual times at which a tone fell silent.
function silences(changes) {
  return changes.filter(([, hz], at) => hz === 0 && at > 0 && changes[at - 1][1] !== 0).map(([time]) => time);
}

const kFramesMeasured = 30;
// Longer than any frame at delay 0; the announcement's beeps come further apart.
const kFrameAtMostMs = 400;

// With the player pushed up the speeds differ, and every frame sounds their difference and falls
// silent at its end: the median of the last frames, once that many come in a row.
async function frameMs(page) {
  const deadline = Date.now() + 4 * kPatienceMs;
  for (;;) {
    await page.keyboard.press("ArrowUp");
    await page.waitForTimeout(1000);
    const ends = silences(await page.evaluate(() => window.zoomlingSpeaker)).slice(-kFramesMeasured - 1);
    const lengths = ends.slice(1).map((time, at) => time - ends[at]);
    if (lengths.length === kFramesMeasured && lengths.every((length) => length < kFrameAtMostMs)) {
      lengths.sort((a, b) => a - b);
      return lengths[Math.floor(lengths.length / 2)];
    }
    if (Date.now() > deadline) throw new Error(`no run of ${kFramesMeasured} sounding frames`);
  }
}

test("?machine=286 makes a frame at delay 0 last longer in virtual time than ?machine=pentium", async () => {
  const frames = {};
  for (const machine of ["286", "pentium"]) {
    const context = await served.browser.newContext();
    const { page, errors } = await openPage(context, `${served.url}?machine=${machine}&delay=0`);
    await start(page);
    await startMatch(page);
    await recordSpeaker(page);
    frames[machine] = await frameMs(page);
    assert.deepEqual(errors, []);
    await context.close();
  }
  assert.ok(frames["286"] > frames.pentium, `a frame: 286 ${frames["286"]} ms, pentium ${frames.pentium} ms`);
});

test("the sound cue, switched on in the panel, shows a bar while the speed tone sounds", async () => {
  const context = await served.browser.newContext();
  const { page, errors } = await openPage(context, served.url);
  assert.equal(await page.locator("#sound-cue").isHidden(), true, "off by default");
  await page.locator("#settings-panel input[type=checkbox]").check();
  await start(page);
  await startMatch(page);
  await waitForPlay(page);
  await recordSpeaker(page);
  await frameMs(page);
  await page.waitForFunction(
    () => Number(document.getElementById("sound-cue").dataset.level) > 0 &&
      document.querySelector("#sound-cue .bar").getBoundingClientRect().height > 0,
    null,
    { timeout: kPatienceMs },
  );
  assert.deepEqual(errors, []);
  await context.close();
});
