// Shared replays in the page: a session shared with F9 or the share button plays from its link to
// the native host's trace, a player takes over at any key, and a link that cannot be played says
// why, as the native --verify does, and plays nothing.

import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";
import { test } from "node:test";

import { kPatienceMs, nativeZoomer, openPage, runHeadless, servedPage, start, startMatch, waitForPlay } from "./support.mjs";

const served = servedPage();
const kTracePath = "/tmp/replay-trace";
const kAgainText = "The game has ended";

// Every instance that plays a shared replay writes its trace into its own file system.
async function tracedContext() {
  const context = await served.browser.newContext({ acceptDownloads: true });
  await context.grantPermissions(["clipboard-read", "clipboard-write"]);
  await context.addInitScript((tracePath) => {
    let factory;
    Object.defineProperty(window, "createZoomling", {
      configurable: true,
      get: () => factory,
      set: (made) => {
        factory = (settings) =>
          made(settings).then((instance) => {
            const callMain = instance.callMain;
            instance.callMain = (args) => callMain(args[0] === "--replay" ? [`--trace=${tracePath}`, ...args] : args);
            return instance;
          });
      },
    });
  }, kTracePath);
  return context;
}

// The session so far, shared by pressing F9 (or the share button): its link and recording.
async function share(page, how = "F9") {
  const download = page.waitForEvent("download");
  const message = page.waitForFunction(() => document.getElementById("notice").textContent.startsWith("Shared"));
  if (how === "F9") await page.keyboard.press("F9");
  else await page.click("#share");
  const recording = fs.readFileSync(await (await download).path(), "utf8");
  await message;
  const text = await page.textContent("#notice");
  const link = await page.evaluate(() => navigator.clipboard.readText());
  return { recording, text, link };
}

// A recording's timed lines, without its heading.
function timedLines(recording) {
  return recording.split("\n").filter((line) => /^\d/.test(line));
}

function timeOf(line) {
  return Number(line.split(" ")[0]);
}

function nativeTrace(script) {
  const run = runHeadless([nativeZoomer], script, { ZOOMLING_TRACE: "trace" });
  const trace = fs.readFileSync(path.join(run.directory, "trace"), "utf8");
  fs.rmSync(run.directory, { recursive: true });
  return { trace, status: run.status };
}

function nativeVerify(link) {
  return spawnSync(nativeZoomer, ["--verify", link, "--json"], { encoding: "utf8" });
}

async function waitForNotice(page, text) {
  await page.waitForFunction((wanted) => document.getElementById("notice").textContent.includes(wanted), text, {
    timeout: kPatienceMs,
  });
}

// Until the program has ended; then its trace.
async function traceAtEnd(page) {
  await page.waitForFunction((wanted) => document.getElementById("overlay").textContent.includes(wanted), kAgainText, {
    timeout: kPatienceMs,
  });
  return page.evaluate((tracePath) => new TextDecoder().decode(window.Module.FS.readFile(tracePath)), kTracePath);
}

let shared = null;

// A session of the page's own: into the match, a thrust, out of it with Esc; shared from there.
async function sharedSession() {
  if (shared) return shared;
  const context = await served.browser.newContext({ acceptDownloads: true });
  await context.grantPermissions(["clipboard-read", "clipboard-write"]);
  const { page, errors } = await openPage(context, served.url);
  await start(page);
  await startMatch(page);
  await waitForPlay(page);
  await page.keyboard.press("ArrowUp");
  await page.waitForTimeout(3000);
  await page.keyboard.press("Escape");
  await page.waitForTimeout(500);
  shared = await share(page, "F9");
  assert.deepEqual(errors, []);
  await context.close();
  return shared;
}

test("F9 copies the page's own address with the replay link and offers the recording, which replays natively to its outcome", async () => {
  const { recording, text, link } = await sharedSession();
  assert.match(text, /on the clipboard/);
  assert.ok(link.startsWith(`${served.url}#r=`), link);
  const lines = timedLines(recording);
  assert.match(lines[0], /^0 clock \d\d:\d\d:\d\d\.\d\d$/);
  assert.equal(lines[1], "0 machine 386");
  assert.ok(lines.some((line) => / key Up$/.test(line)) && lines.some((line) => / key Esc$/.test(line)), recording);
  // The link and the file are one recording: both verify natively to the same outcome.
  const byLink = nativeVerify(link);
  const file = path.join(fs.mkdtempSync(path.join(process.env.TMPDIR ?? "/tmp", "zoomling-shared-")), "session.txt");
  fs.writeFileSync(file, recording);
  const byFile = nativeVerify(file);
  assert.equal(byLink.status, 0, byLink.stderr);
  assert.equal(byLink.stdout, byFile.stdout);
  assert.equal(JSON.parse(byLink.stdout).verdict, "left with Esc");
  fs.rmSync(path.dirname(file), { recursive: true });
});
