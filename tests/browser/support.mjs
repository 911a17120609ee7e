// What the page's tests share: the page served from 127.0.0.1 as script/web serves it, Debian's
// Chromium, the page's canvas and console as a test sees them.

import { spawn, spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import zlib from "node:zlib";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";

export const sourceDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
export const webDir = process.env.ZOOMLING_WEB_DIR ?? path.join(sourceDir, "build/web");
const chromiumPath = process.env.ZOOMLING_CHROMIUM ?? "/usr/bin/chromium";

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

export async function launchBrowser() {
  return chromium.launch({
    executablePath: chromiumPath,
    args: ["--autoplay-policy=no-user-gesture-required"],
  });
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
