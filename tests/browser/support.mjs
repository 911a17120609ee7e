// What the page's tests share: the page served from 127.0.0.1 as script/web serves it, Debian's
// Chromium, the page's canvas and console as a test sees them.

import { spawn, spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import zlib from "node:zlib";
import { fileURLToPath } from "node:url";
import { after, before } from "node:test";
import { chromium } from "playwright-core";

export const sourceDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
export const webDir = process.env.ZOOMLING_WEB_DIR ?? path.join(sourceDir, "build-web/web");
// Debian's Chromium, found on PATH as a shell finds it.
function onPath(program) {
  for (const directory of (process.env.PATH ?? "").split(path.delimiter)) {
    const candidate = path.join(directory, program);
    try {
      fs.accessSync(candidate, fs.constants.X_OK);
      return candidate;
    } catch {
      // not in this directory
    }
  }
  throw new Error(`${program} is not on PATH; set ZOOMLING_CHROMIUM`);
}
const chromiumPath = process.env.ZOOMLING_CHROMIUM ?? onPath("chromium");

// Polling for a condition the page reaches in its own time; a test fails only after this long.
export const kPatienceMs = 30000;

export async function serve(directory) {
  const server = spawn("python3", ["-u", "-m", "http.server", "0", "--bind", "127.0.0.1"], {
    cwd: directory,
    stdio: ["ignore", "pipe", "pipe"],
  });
  const port = await new Promise((resolve, reject) => {
    let output = "";
    server.stdout.on("data", (chunk) => {
      output += chunk;
      const match = output.match(/port (\d+)/);
      if (match) resolve(Number(match[1]));
    });
    server.on("exit", (code) => reject(new Error(`the server ended (${code}) before serving: ${output}`)));
  });
  server.stdout.removeAllListeners("data");
  server.stdout.resume();
  server.stderr.resume();
  return { url: `http://127.0.0.1:${port}/`, close: () => server.kill() };
}

const kLaunchOptions = { executablePath: chromiumPath, args: ["--autoplay-policy=no-user-gesture-required"] };

export async function launchBrowser() {
  return chromium.launch(kLaunchOptions);
}

// A browser with a profile of its own in `profileDir` rather than an incognito one, as a player's
// is (Chromium installs no app from an incognito window).
export async function launchProfile(profileDir) {
  return chromium.launchPersistentContext(profileDir, kLaunchOptions);
}

// A browser and the process it started as, whose descendants are all of that Chromium.
export async function launchBrowserProcess() {
  const server = await chromium.launchServer(kLaunchOptions);
  const browser = await chromium.connect(server.wsEndpoint());
  return { browser, pid: server.process().pid, close: () => server.close() };
}

// For a file of tests: the page served and a browser, from before its first test to after its
// last; served.url and served.browser.
export function servedPage() {
  const served = {};
  let server;
  before(async () => {
    server = await serve(webDir);
    served.url = server.url;
    served.browser = await launchBrowser();
  });
  after(async () => {
    await served.browser?.close();
    server?.close();
  });
  return served;
}

// A page that records every console error and uncaught exception on the way.
export async function openPage(context, url) {
  const page = await context.newPage();
  const errors = [];
  page.on("console", (message) => {
    if (message.type() === "error") errors.push(message.text());
  });
  page.on("pageerror", (error) => errors.push(error.message));
  await page.goto(url);
  return { page, errors };
}

// Dismisses the start overlay, which starts the audio and the game.
export async function start(page) {
  await page.waitForSelector("#overlay:not([hidden])");
  await page.click("#overlay");
  await page.waitForSelector("#overlay", { state: "hidden" });
}

// Hides or shows the page as a tab behind another would be (the Page Visibility API).
export async function setHidden(page, hidden) {
  await page.evaluate((hide) => {
    Object.defineProperty(document, "hidden", { value: hide, configurable: true });
    Object.defineProperty(document, "visibilityState", { value: hide ? "hidden" : "visible", configurable: true });
    document.dispatchEvent(new Event("visibilitychange"));
  }, hidden);
}

// The canvas as the page last drew it.
export async function canvasPixels(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById("screen");
    const data = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
    return { width: canvas.width, height: canvas.height, rgba: Array.from(data) };
  });
}

export function pixelAt(pixels, x, y) {
  const at = (y * pixels.width + x) * 4;
  return pixels.rgba.slice(at, at + 3);
}

export async function waitForCanvas(page, what, condition) {
  const deadline = Date.now() + kPatienceMs;
  for (;;) {
    const pixels = await canvasPixels(page);
    if (condition(pixels)) return pixels;
    if (Date.now() > deadline) throw new Error(`the canvas never showed ${what}`);
    await page.waitForTimeout(100);
  }
}

// An 8-bit RGB PNG as the headless host writes its shots.
export function readPng(bytes) {
  const { inflateSync } = zlib;
  let position = 8;
  let width = 0;
  let height = 0;
  const compressed = [];
  while (position < bytes.length) {
    const length = bytes.readUInt32BE(position);
    const kind = bytes.toString("latin1", position + 4, position + 8);
    const body = bytes.subarray(position + 8, position + 8 + length);
    if (kind === "IHDR") {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[9] !== 2 || body[12] !== 0) throw new Error("not an 8-bit RGB PNG");
    } else if (kind === "IDAT") {
      compressed.push(body);
    }
    position += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(compressed));
  const stride = width * 3;
  const rgb = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    for (let i = 0; i < stride; ++i) {
      const value = raw[y * (stride + 1) + 1 + i];
      const left = i >= 3 ? rgb[y * stride + i - 3] : 0;
      const up = y > 0 ? rgb[(y - 1) * stride + i] : 0;
      const upLeft = i >= 3 && y > 0 ? rgb[(y - 1) * stride + i - 3] : 0;
      let predictor = 0;
      if (filter === 1) predictor = left;
      else if (filter === 2) predictor = up;
      else if (filter === 3) predictor = (left + up) >> 1;
      else if (filter === 4) {
        const estimate = left + up - upLeft;
        const [a, b, c] = [Math.abs(estimate - left), Math.abs(estimate - up), Math.abs(estimate - upLeft)];
        predictor = a <= b && a <= c ? left : b <= c ? up : upLeft;
      }
      rgb[y * stride + i] = (value + predictor) & 0xff;
    }
  }
  return { width, height, rgb };
}

// Runs a native build's zoomer headless on a script in a fresh directory with the shipped
// file_id.diz, and returns the directory.
// prepare(directory) puts more into the run's folder first; a run past timeout (ms) is ended.
export function runHeadless(program, script, extraEnvironment = {}, { prepare, timeout } = {}) {
  const directory = fs.mkdtempSync(path.join(os.tmpdir(), "zoomling-page-test-"));
  fs.copyFileSync(path.join(sourceDir, "file_id.diz"), path.join(directory, "file_id.diz"));
  fs.writeFileSync(path.join(directory, "script"), script);
  prepare?.(directory);
  const result = spawnSync(program[0], program.slice(1), {
    cwd: directory,
    env: { ...process.env, ZOOMLING_HOST: "headless", ZOOMLING_SCRIPT: "script", ...extraEnvironment },
    encoding: "utf8",
    timeout,
  });
  if (result.error) throw result.error;
  return { directory, status: result.status, stderr: result.stderr };
}
// The logo's emblem once its colours have settled: the gold and brown rings, the white petals.
export const kLogoPixels = [
  { x: 147, y: 96, rgb: [255, 170, 0] },
  { x: 140, y: 96, rgb: [130, 85, 0] },
  { x: 84, y: 60, rgb: [255, 255, 255] },
];
// The arena's frame: its colour ramp at the left and the top.
export const kFramePixels = [
  { x: 5, y: 240, rgb: [85, 0, 186] },
  { x: 10, y: 240, rgb: [170, 0, 101] },
  { x: 320, y: 10, rgb: [170, 0, 101] },
];

// Whether a sample of canvasAt shows the expected colours at its points.
export function shows(sample, expected) {
  return expected.every(({ rgb }, index) => rgb.every((value, channel) => sample.rgba[index * 4 + channel] === value));
}

// The canvas, a few pixels of it: a whole frame is too much to hand out at every poll.
export async function canvasAt(page, points) {
  return page.evaluate((wanted) => {
    const canvas = document.getElementById("screen");
    const context = canvas.getContext("2d");
    const rgba = [];
    for (const { x, y } of wanted) rgba.push(...context.getImageData(x, y, 1, 1).data);
    return { width: canvas.width, height: canvas.height, rgba };
  }, points);
}

export async function waitForPixels(page, what, expected) {
  const deadline = Date.now() + kPatienceMs;
  for (;;) {
    const sample = await canvasAt(page, expected);
    if (shows(sample, expected) && sample.width === 640 && sample.height === 480) return;
    if (Date.now() > deadline) throw new Error(`the canvas never showed ${what}`);
    await page.waitForTimeout(100);
  }
}


// A key while the logo shows ends logo and title; the match starts on the arena.
export async function startMatch(page) {
  await waitForPixels(page, "the logo's settled colours", kLogoPixels);
  await page.keyboard.press("Space");
  await waitForPixels(page, "the arena's frame", kFramePixels);
}


// The figures inside the arena: each cluster of lit pixels, by its top and its middle column.
export async function figures(page) {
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
export const kFigurePixelsAtMost = 200;

// Once the bout is announced and counted down, the arena holds nothing but the two figures, and
// they fall: the match is being played.
export async function waitForPlay(page) {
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


// A standard-layout game pad, the page's only one, whose buttons and axes the test sets.
export async function withGamepad(context) {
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
    // A browser tells of a pad once it is there; the page asks the Gamepad API nothing before.
    window.addEventListener("DOMContentLoaded", () => window.dispatchEvent(new Event("gamepadconnected")));
  });
}

export const kSouthButton = 0;
export const kDpadUpButton = 12;

export async function holdPadButton(page, button, held_ms) {
  await page.evaluate((index) => window.zoomlingPad.press(index, true), button);
  await page.waitForTimeout(held_ms);
  await page.evaluate((index) => window.zoomlingPad.press(index, false), button);
}


export const nativeZoomer = process.env.ZOOMLING_NATIVE_ZOOMER ?? path.join(sourceDir, "build/shell/zoomer");

// Where a text screen's dump shows text (a native host's screen and shot): the cells' box on the
// 720 x 400 screen and its RGB pixels.
export function textBox(dump, shot, text) {
  const row = dump.findIndex((line) => line.includes(text));
  if (row < 0) throw new Error(`the native host never showed ${text}`);
  const box = { x: dump[row].indexOf(text) * 9, y: row * 16, width: text.length * 9, height: 16 };
  const rgb = [];
  for (let y = box.y; y < box.y + box.height; ++y) {
    for (let x = box.x; x < box.x + box.width; ++x) rgb.push(...shot.rgb.subarray((y * shot.width + x) * 3, (y * shot.width + x) * 3 + 3));
  }
  return { text, box, rgb };
}

// The native host's text screen where it shows text, a second after script's last keystroke,
// with the game started with args.
export function nativeText(args, script, text) {
  const shown_ms = Math.max(...script.trim().split("\n").map((line) => Number(line.split(" ")[0]))) + 1000;
  const reference = runHeadless(
    [nativeZoomer, ...args],
    `${script}${shown_ms} screen shown.txt\n${shown_ms} shot shown.png\n${shown_ms} quit\n`,
  );
  const dump = fs.readFileSync(path.join(reference.directory, "shown.txt"), "utf8").split("\n");
  const shot = readPng(fs.readFileSync(path.join(reference.directory, "shown.png")));
  fs.rmSync(reference.directory, { recursive: true });
  return textBox(dump, shot, text);
}

// Until the canvas shows each text box (one or a list) as the native host draws it.
export async function waitForText(page, expected) {
  const boxes = [].concat(expected);
  const deadline = Date.now() + kPatienceMs;
  for (;;) {
    const shown = await page.evaluate((areas) => {
      const canvas = document.getElementById("screen");
      if (canvas.width !== 720 || canvas.height !== 400) return null;
      return areas.map((area) =>
        Array.from(canvas.getContext("2d").getImageData(area.x, area.y, area.width, area.height).data.filter((_, index) => index % 4 !== 3)),
      );
    }, boxes.map(({ box }) => box));
    if (shown && boxes.every(({ rgb }, at) => shown[at].every((value, index) => value === rgb[index]))) return;
    if (Date.now() > deadline) {
      throw new Error(`the canvas never showed ${boxes.map(({ text }) => text).join(", ")} as the native host draws it`);
    }
    await page.waitForTimeout(100);
  }
}

// The game playing in `page` writes `text` as its zom.bat, and the page saves it.
export async function saveZomBat(page, text) {
  await page.waitForFunction(() => window.Module?.FS, null, { timeout: kPatienceMs });
  await page.evaluate(async (text) => {
    window.Module.FS.writeFile("/zoomling/zom.bat", text);
    window.Module.page.files.persist();
    await window.Module.page.files.settled();
  }, text);
}

// zom.bat as the page's folder stores it now, read as the page reads it; null when there is none.
export async function storedZomBat(page) {
  return page.evaluate(async () => {
    const { PageFiles } = await import("./files.js");
    const files = new PageFiles();
    await files.load();
    const entry = files.known.get("zom.bat");
    return entry ? new TextDecoder().decode(entry.bytes) : null;
  });
}
