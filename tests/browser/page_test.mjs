// The page in Debian's Chromium, served from 127.0.0.1 as script/web serves it: the picture, the
// keys, the sound and the files, and not one console error on the way.

import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { test } from "node:test";

import {
  holdPadButton,
  kDpadUpButton,
  kFigurePixelsAtMost,
  kFramePixels,
  kLogoPixels,
  kPatienceMs,
  kSouthButton,
  figures,
  nativeZoomer,
  openPage,
  readPng,
  runHeadless,
  servedPage,
  shows,
  canvasAt,
  sourceDir,
  start,
  startMatch,
  textBox,
  waitForPixels,
  waitForPlay,
  waitForText,
  withGamepad,
} from "./support.mjs";

const kPitClock_hz = 1193182;
// The bout's announcement holds a tone of 1500 Hz for a second, as the PC's timer gives it.
const kAnnouncementTone_hz = kPitClock_hz / Math.floor(kPitClock_hz / 1500);

const served = servedPage();

// A page in a context of its own (its own storage), started; errors collects the console's.
async function startedPage() {
  const context = await served.browser.newContext();
  const { page, errors } = await openPage(context, served.url);
  await start(page);
  return { context, page, errors };
}

test("the logo settles in its colours, and a key ends logo and title for a match", async () => {
  const { context, page, errors } = await startedPage();
  await startMatch(page);
  const afterKey = await canvasAt(page, kLogoPixels);
  assert.ok(!shows(afterKey, kLogoPixels), "the logo is gone");
  assert.deepEqual(errors, []);
  await context.close();
});

// Page 6 shows the emulated PC's DOS folder and memory: the same as the native host shows.
test("'?' opens the help's first page in text mode, its system page is the native host's, and Esc returns to the match", async () => {
  const reference = runHeadless(
    [nativeZoomer],
    "3000 key Space\n16000 key ?\n17000 screen help.txt\n17000 shot help.png\n17500 key PgDn PgDn PgDn PgDn PgDn\n19000 screen system.txt\n19000 shot system.png\n19000 quit\n",
  );
  const firstPage = textBox(fs.readFileSync(path.join(reference.directory, "help.txt"), "utf8").split("\n"), readPng(fs.readFileSync(path.join(reference.directory, "help.png"))), "Page 1 of 7");
  const systemDump = fs.readFileSync(path.join(reference.directory, "system.txt"), "utf8").split("\n");
  const figures = ["Working directory: ", "Memory free: ", "Largest free block of contiguous RAM: "].map((label) => systemDump.find((line) => line.startsWith(label))?.trimEnd());
  assert.ok(figures.every((line) => line), "the native system page shows its figures");
  const systemShot = readPng(fs.readFileSync(path.join(reference.directory, "system.png")));
  const systemPage = ["Page 6 of 7", ...figures].map((text) => textBox(systemDump, systemShot, text));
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
  await page.waitForFunction(() => window.Module?.page?.audio.node, null, { timeout: kPatienceMs });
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
  await start(page);
  await page.waitForFunction(() => window.Module?.FS?.analyzePath("/zoomling/zom.bat").exists, null, {
    timeout: kPatienceMs,
  });
  const kept = await page.evaluate(() => new TextDecoder().decode(window.Module.FS.readFile("/zoomling/zom.bat")));
  assert.equal(kept, written);
  assert.deepEqual(errors, []);
  await context.close();
});

test("a game pad's button ends the logo and title, and its held d-pad moves Zoomling up", async () => {
  const context = await served.browser.newContext();
  await withGamepad(context);
  const { page, errors } = await openPage(context, served.url);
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
  return served.browser.newContext({ viewport: { width, height }, hasTouch: true, isMobile: true });
}

async function boxOf(page, selector) {
  return page.locator(selector).boundingBox();
}

test("on a touch screen the keypad shows; a thruster moves Zoomling and '?' opens the help", async () => {
  const context = await touchContext(844, 390);
  const { page, errors } = await openPage(context, served.url);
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
  const context = await served.browser.newContext();
  const { page, errors } = await openPage(context, served.url);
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
    const { page, errors } = await openPage(context, served.url);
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
