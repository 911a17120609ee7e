// The page in Debian's Chromium, served from 127.0.0.1 as script/web serves it: the picture, the
// keys, the sound and the files, and not one console error on the way.

import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { after, before, test } from "node:test";

import {
  kPatienceMs,
  launchBrowser,
  openPage,
  readPng,
  runHeadless,
  serve,
  sourceDir,
  start,
  waitForCanvas,
  webDir,
} from "./support.mjs";

const nativeZoomer = process.env.ZOOMLING_NATIVE_ZOOMER ?? path.join(sourceDir, "build/shell/zoomer");

// The logo's emblem once its colours have settled: the gold and brown rings, the white petals.
const kLogoPixels = [
  { x: 147, y: 96, rgb: [255, 170, 0] },
  { x: 140, y: 96, rgb: [130, 85, 0] },
  { x: 84, y: 60, rgb: [255, 255, 255] },
];
// The arena's frame: its colour ramp at the left and the top.
const kFramePixels = [
  { x: 5, y: 240, rgb: [85, 0, 186] },
  { x: 10, y: 240, rgb: [170, 0, 101] },
  { x: 320, y: 10, rgb: [170, 0, 101] },
];
const kPitClock_hz = 1193182;
// The bout's announcement holds a tone of 1500 Hz for a second, as the PC's timer gives it.
const kAnnouncementTone_hz = kPitClock_hz / Math.floor(kPitClock_hz / 1500);

let server;
let browser;

before(async () => {
  server = await serve(webDir);
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  server?.close();
});

// Whether a sample of canvasAt shows the expected colours at its points.
function shows(sample, expected) {
  return expected.every(({ rgb }, index) => rgb.every((value, channel) => sample.rgba[index * 4 + channel] === value));
}

// The canvas, a few pixels of it: a whole frame is too much to hand out at every poll.
async function canvasAt(page, points) {
  return page.evaluate((wanted) => {
    const canvas = document.getElementById("screen");
    const context = canvas.getContext("2d");
    const rgba = [];
    for (const { x, y } of wanted) rgba.push(...context.getImageData(x, y, 1, 1).data);
    return { width: canvas.width, height: canvas.height, rgba };
  }, points);
}

async function waitForPixels(page, what, expected) {
  const deadline = Date.now() + kPatienceMs;
  for (;;) {
    const sample = await canvasAt(page, expected);
    if (shows(sample, expected) && sample.width === 640 && sample.height === 480) return;
    if (Date.now() > deadline) throw new Error(`the canvas never showed ${what}`);
    await page.waitForTimeout(100);
  }
}

// A page in a context of its own (its own storage), started; errors collects the console's.
async function startedPage() {
  const context = await browser.newContext();
  const { page, errors } = await openPage(context, server.url);
  await start(page);
  return { context, page, errors };
}

// A key while the logo shows ends logo and title; the match starts on the arena.
async function startMatch(page) {
  await waitForPixels(page, "the logo's settled colours", kLogoPixels);
  await page.keyboard.press("Space");
  await waitForPixels(page, "the arena's frame", kFramePixels);
}

test("the logo settles in its colours, and a key ends logo and title for a match", async () => {
  const { context, page, errors } = await startedPage();
  await startMatch(page);
  const afterKey = await canvasAt(page, kLogoPixels);
  assert.ok(!shows(afterKey, kLogoPixels), "the logo is gone");
  assert.deepEqual(errors, []);
  await context.close();
});

// The pixels of the native host's shot where the dump shows each text, by its row and column.
function textBoxes(dump, shot, texts) {
  return texts.map((text) => {
    const row = dump.findIndex((line) => line.includes(text));
    assert.ok(row >= 0, `the native help shows ${text}`);
    const box = { x: dump[row].indexOf(text) * 9, y: row * 16, width: text.length * 9, height: 16 };
    const expected = [];
    for (let y = box.y; y < box.y + box.height; ++y) {
      for (let x = box.x; x < box.x + box.width; ++x) expected.push(...shot.rgb.subarray((y * shot.width + x) * 3, (y * shot.width + x) * 3 + 3));
    }
    return { text, box, expected };
  });
}

async function waitForText(page, boxes) {
  const deadline = Date.now() + kPatienceMs;
  for (;;) {
    const shown = await page.evaluate((areas) => {
      const canvas = document.getElementById("screen");
      if (canvas.width !== 720 || canvas.height !== 400) return null;
      return areas.map((area) => Array.from(canvas.getContext("2d").getImageData(area.x, area.y, area.width, area.height).data.filter((_, index) => index % 4 !== 3)));
    }, boxes.map(({ box }) => box));
    if (shown && boxes.every(({ expected }, i) => shown[i].every((value, index) => value === expected[index]))) return;
    if (Date.now() > deadline) throw new Error(`the canvas never showed ${boxes.map(({ text }) => text).join(", ")} as the native host draws it`);
    await page.waitForTimeout(100);
  }
}

// Page 6 shows the emulated PC's DOS folder and memory: the same as the native host shows.
test("'?' opens the help's first page in text mode, its system page is the native host's, and Esc returns to the match", async () => {
  const reference = runHeadless(
    [nativeZoomer],
    "3000 key Space\n16000 key ?\n17000 screen help.txt\n17000 shot help.png\n17500 key PgDn PgDn PgDn PgDn PgDn\n19000 screen system.txt\n19000 shot system.png\n19000 quit\n",
  );
  const firstPage = textBoxes(fs.readFileSync(path.join(reference.directory, "help.txt"), "utf8").split("\n"), readPng(fs.readFileSync(path.join(reference.directory, "help.png"))), ["Page 1 of 7"]);
  const systemDump = fs.readFileSync(path.join(reference.directory, "system.txt"), "utf8").split("\n");
  const figures = ["Working directory: ", "Memory free: ", "Largest free block of contiguous RAM: "].map((label) => systemDump.find((line) => line.startsWith(label))?.trimEnd());
  assert.ok(figures.every((line) => line), "the native system page shows its figures");
  const systemPage = textBoxes(systemDump, readPng(fs.readFileSync(path.join(reference.directory, "system.png"))), ["Page 6 of 7", ...figures]);
  fs.rmSync(reference.directory, { recursive: true });

  const { context, page, errors } = await startedPage();
  await startMatch(page);
  await waitForPlay(page);
  await page.keyboard.press("?");
  await waitForText(page, firstPage);
  for (let turn = 0; turn < 5; ++turn) await page.keyboard.press("PageDown");
  await waitForText(page, systemPage);
  await page.keyboard.press("Escape");
  await waitForPixels(page, "the arena's frame again", kFramePixels);
  assert.deepEqual(errors, []);
  await context.close();
});

// The figures inside the arena: each cluster of lit pixels, by its top and its middle column.
async function figures(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById("screen");
    const { data, width, height } = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height);
    const kMargin = 30;
    const lit = [];
    for (let y = kMargin; y < height - kMargin; ++y) {
      for (let x = kMargin; x < width - kMargin; ++x) {
        const at = (y * width + x) * 4;
        if (data[at] || data[at + 1] || data[at + 2]) lit.push([x, y]);
      }
    }
    const clusters = [];
    for (const [x, y] of lit) {
      const near = clusters.find((cluster) => cluster.some(([cx, cy]) => Math.abs(cx - x) <= 3 && Math.abs(cy - y) <= 3));
      if (near) near.push([x, y]);
      else clusters.push([[x, y]]);
    }
    return clusters.map((cluster) => ({
      top: Math.min(...cluster.map(([, y]) => y)),
      x: cluster.reduce((sum, [x]) => sum + x, 0) / cluster.length,
      size: cluster.length,
    }));
  });
}

// A figure with its thrusters' marks lights fewer pixels than this; the announcement's texts more.
const kFigurePixelsAtMost = 200;

// Once the bout is announced and counted down, the arena holds nothing but the two figures, and
// they fall: the match is being played.
async function waitForPlay(page) {
  const deadline = Date.now() + kPatienceMs;
  let previous = [];
  for (;;) {
    const current = await figures(page);
    const twoFigures = current.length === 2 && current.every((figure) => figure.size < kFigurePixelsAtMost);
    if (twoFigures && previous.length === 2 && current.some((figure, index) => figure.top !== previous[index].top)) {
      return current;
    }
    if (Date.now() > deadline) throw new Error("the two figures never moved in the arena");
    previous = twoFigures ? current : [];
    await page.waitForTimeout(100);
  }
}

// While thrust() goes on, a figure rises: looked at every tenth of a second, each figure is the one
// nearest to where it was across the arena (both fall unless thrust; a figure that flies may meet
// the other and end the bout, and the rings of the point are no figure).
async function assertAFigureRises(page, before, thrust) {
  let rise = -Infinity;
  let thrusting = true;
  const watching = (async () => {
    while (thrusting) {
      for (const figure of (await figures(page)).filter((lit) => lit.size < kFigurePixelsAtMost)) {
        const was = before.reduce((nearest, other) =>
          Math.abs(other.x - figure.x) < Math.abs(nearest.x - figure.x) ? other : nearest,
        );
        rise = Math.max(rise, was.top - figure.top);
      }
      await page.waitForTimeout(100);
    }
  })();
  await thrust();
  thrusting = false;
  await watching;
  assert.ok(rise > 20, `a figure rose by ${rise} pixels`);
}

test("a held arrow key moves Zoomling up against gravity", async () => {
  const { context, page, errors } = await startedPage();
  await startMatch(page);
  const before = await waitForPlay(page);
  // Held: the browser repeats the key, and so does this test, at a typical repeat rate.
  await assertAFigureRises(page, before, async () => {
    for (let repeat = 0; repeat < 75; ++repeat) {
      await page.keyboard.down("ArrowUp");
      await page.waitForTimeout(33);
    }
    await page.keyboard.up("ArrowUp");
  });
  assert.deepEqual(errors, []);
  await context.close();
});

test("a tone tapped from the audio graph has the speaker's frequency within 1 %", async () => {
  const { context, page, errors } = await startedPage();
  await page.waitForFunction(() => window.Module.page.audio.node !== null, null, { timeout: kPatienceMs });
  await page.evaluate(() => {
    const audio = window.Module.page.audio;
    const tap = audio.context.createAnalyser();
    tap.fftSize = 32768;
    audio.node.connect(tap);
    window.zoomlingTap = tap;
  });
  await startMatch(page);
  // The first steady stretch of tone is the announcement's; each window of samples is searched
  // for one.
  const deadline = Date.now() + kPatienceMs;
  let measured_hz = null;
  while (measured_hz === null) {
    measured_hz = await page.evaluate(() => {
      const tap = window.zoomlingTap;
      const samples = new Float32Array(tap.fftSize);
      tap.getFloatTimeDomainData(samples);
      const kLevel = 0.01;
      // Rising crossings of zero, between samples clearly below and clearly above it.
      const crossings = [];
      let below = -1;
      for (let index = 0; index < samples.length; ++index) {
        if (samples[index] < -kLevel) below = index;
        else if (samples[index] > kLevel && below >= 0) {
          let at = below;
          while (at + 1 < index && samples[at + 1] < 0) ++at;
          crossings.push(at + -samples[at] / (samples[at + 1] - samples[at]));
          below = -1;
        }
      }
      // The longest run of periods that agree with each other.
      let best = null;
      let first = 0;
      for (let index = 2; index <= crossings.length; ++index) {
        const period = crossings[first + 1] - crossings[first];
        const last = crossings[index - 1] - crossings[index - 2];
        if (index === crossings.length || Math.abs(last - period) > 0.01 * period) {
          const periods = index - 1 - first;
          if (periods >= 40 && (!best || periods > best.periods)) {
            best = { periods, samples: crossings[index - 1] - crossings[first] };
          }
          first = index - 1;
        }
      }
      return best ? (best.periods * tap.context.sampleRate) / best.samples : null;
    });
    if (measured_hz !== null) break;
    if (Date.now() > deadline) throw new Error("no steady tone came through the audio graph");
    await page.waitForTimeout(150);
  }
  assert.ok(
    Math.abs(measured_hz - kAnnouncementTone_hz) / kAnnouncementTone_hz < 0.01,
    `the tone measured ${measured_hz} Hz, the speaker's is ${kAnnouncementTone_hz} Hz`,
  );
  assert.deepEqual(errors, []);
  await context.close();
});

test("zom.bat is still there after a reload", async () => {
  const { context, page, errors } = await startedPage();
  await startMatch(page);
  await waitForPlay(page);
  // Esc ends the match; the verdict asks whether to play again; no, and Esc ends the game.
  for (const key of ["Escape", "y", "Escape"]) {
    await page.waitForTimeout(1500);
    await page.keyboard.press(key);
  }
  await page.waitForFunction(() => document.getElementById("overlay").textContent.includes("ended"), null, {
    timeout: kPatienceMs,
  });
  const written = await page.evaluate(() => new TextDecoder().decode(window.Module.FS.readFile("/zoomling/zom.bat")));
  assert.match(written, /zoomer/i);
  await page.reload();
  await page.waitForFunction(() => window.Module?.FS?.analyzePath("/zoomling/zom.bat").exists, null, {
    timeout: kPatienceMs,
  });
  const kept = await page.evaluate(() => new TextDecoder().decode(window.Module.FS.readFile("/zoomling/zom.bat")));
  assert.equal(kept, written);
  assert.deepEqual(errors, []);
  await context.close();
});

// A standard-layout game pad, the page's only one, whose buttons and axes the test sets.
async function withGamepad(context) {
  await context.addInitScript(() => {
    const kButtons = 17;
    const pad = {
      id: "test pad",
      index: 0,
      connected: true,
      mapping: "standard",
      timestamp: 0,
      axes: [0, 0, 0, 0],
      buttons: Array.from({ length: kButtons }, () => ({ pressed: false, touched: false, value: 0 })),
    };
    window.zoomlingPad = {
      press(button, pressed) {
        pad.buttons[button] = { pressed, touched: pressed, value: pressed ? 1 : 0 };
        pad.timestamp = performance.now();
      },
    };
    navigator.getGamepads = () => [pad, null, null, null];
  });
}

const kSouthButton = 0;
const kDpadUpButton = 12;

async function holdPadButton(page, button, held_ms) {
  await page.evaluate((index) => window.zoomlingPad.press(index, true), button);
  await page.waitForTimeout(held_ms);
  await page.evaluate((index) => window.zoomlingPad.press(index, false), button);
}

test("a game pad's button ends the logo and title, and its held d-pad moves Zoomling up", async () => {
  const context = await browser.newContext();
  await withGamepad(context);
  const { page, errors } = await openPage(context, server.url);
  await start(page);
  await waitForPixels(page, "the logo's settled colours", kLogoPixels);
  await holdPadButton(page, kSouthButton, 100);
  await waitForPixels(page, "the arena's frame", kFramePixels);
  const before = await waitForPlay(page);
  // Held past the repeat delay, the thruster fires thirty times a second.
  await assertAFigureRises(page, before, () => holdPadButton(page, kDpadUpButton, 2500));
  assert.deepEqual(errors, []);
  await context.close();
});

async function touchContext(width, height) {
  return browser.newContext({ viewport: { width, height }, hasTouch: true, isMobile: true });
}

async function boxOf(page, selector) {
  return page.locator(selector).boundingBox();
}

test("on a touch screen the keypad shows; a thruster moves Zoomling and '?' opens the help", async () => {
  const context = await touchContext(844, 390);
  const { page, errors } = await openPage(context, server.url);
  assert.ok(await page.locator("#keypad").isVisible(), "the keypad shows");
  await start(page);
  await waitForPixels(page, "the logo's settled colours", kLogoPixels);
  await page.tap("#keypad [data-key=Ins]");
  await waitForPixels(page, "the arena's frame", kFramePixels);
  const before = await waitForPlay(page);
  await assertAFigureRises(page, before, async () => {
    for (let tap = 0; tap < 60; ++tap) {
      await page.tap("#keypad [data-key=Up]");
      await page.waitForTimeout(30);
    }
  });

  // A '?' tapped while the game pauses (a point's announcement) can find the keyboard buffer full
  // of thrusts and be lost, as on the PC: it is tapped again until the help shows.
  for (let attempt = 1; ; ++attempt) {
    await page.tap("#keypad [data-key='?']");
    try {
      await page.waitForFunction(
        () => {
          const canvas = document.getElementById("screen");
          return canvas.width === 720 && canvas.height === 400;
        },
        null,
        { timeout: kPatienceMs / 5 },
      );
      break;
    } catch (error) {
      if (attempt === 5) throw error;
    }
  }
  await page.tap("#keypad [data-key=Esc]");
  await waitForPixels(page, "the arena's frame again", kFramePixels);
  assert.deepEqual(errors, []);
  await context.close();
});

test("without a touch screen the keypad stays hidden", async () => {
  const context = await browser.newContext();
  const { page, errors } = await openPage(context, server.url);
  assert.ok(await page.locator("#keypad").isHidden());
  assert.ok(await page.locator("aside").isVisible(), "the keys' table shows instead");
  assert.deepEqual(errors, []);
  await context.close();
});

// Written for a person to look at: the phone held upright and on its side.
const shotDir = process.env.ZOOMLING_PAGE_SHOTS ?? path.join(sourceDir, "build/page-shots");

test("on a phone the arena shows whole, the keypad below it upright and beside it on its side", async () => {
  fs.mkdirSync(shotDir, { recursive: true });
  for (const [width, height, placement] of [
    [390, 844, "below"],
    [844, 390, "beside"],
  ]) {
    const context = await touchContext(width, height);
    const { page, errors } = await openPage(context, server.url);
    await start(page);
    await waitForPixels(page, "the logo's settled colours", kLogoPixels);
    await page.tap("#keypad [data-key=Ins]");
    await waitForPixels(page, "the arena's frame", kFramePixels);
    await waitForPlay(page);
    await page.screenshot({ path: path.join(shotDir, `touch-${width}x${height}.png`) });
    const screen = await boxOf(page, "#screen");
    const keypad = await boxOf(page, "#keypad");
    for (const [name, box] of [
      ["the arena", screen],
      ["the keypad", keypad],
    ]) {
      assert.ok(
        box.x >= 0 && box.y >= 0 && box.x + box.width <= width && box.y + box.height <= height,
        `${name} lies inside ${width}x${height}: ${JSON.stringify(box)}`,
      );
    }
    if (placement === "below") {
      assert.ok(keypad.y >= screen.y + screen.height, `the keypad is below the arena at ${width}x${height}`);
    } else {
      assert.ok(keypad.x >= screen.x + screen.width, `the keypad is beside the arena at ${width}x${height}`);
    }
    assert.ok(Math.abs(screen.width / screen.height - 4 / 3) < 0.01, "the arena keeps its 4:3 shape");
    assert.deepEqual(errors, []);
    await context.close();
  }
});
