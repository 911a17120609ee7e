// Shared replays in the page: a session shared with F9 or the share button plays from its link to
// the native host's trace, a player takes over at any key, and a link that cannot be played says
// why, as the native --verify does, and plays nothing.

import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";
import { test } from "node:test";

import {
  kFramePixels,
  kPatienceMs,
  nativeZoomer,
  openPage,
  runHeadless,
  servedPage,
  start,
  startMatch,
  waitForPixels,
  waitForPlay,
} from "./support.mjs";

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
            instance.callMain = (args) =>
              callMain(args[0] === "--replay" ? [...args.slice(0, 2), `--trace=${tracePath}`, ...args.slice(2)] : args);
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
  // Later than a watcher takes over below, who presses a key as soon as the match plays.
  await page.waitForTimeout(1500);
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

// The page's verified outcome beside the replay, as the native --verify prints it.
async function assertShowsOutcome(page, native) {
  await page.waitForSelector("#replay:not([hidden])", { timeout: kPatienceMs });
  const shown = await page.textContent("#replay");
  // A recording that ends before its match does (a machine change, then nothing) has no result.
  if (native.status !== 0) {
    assert.match(native.stderr, /ends before its match does/);
    assert.ok(shown.includes("No verified result: the recording ends before its match does."), shown);
    return;
  }
  const outcome = JSON.parse(native.stdout);
  const expected = [outcome.verdict, `machine${outcome.machine}`];
  if (outcome.verdict !== "no match") {
    expected.push(
      `player's thrust${outcome.player_thrust.toFixed(1)}`,
      `orb's thrust${outcome.orb_thrust.toFixed(1)}`,
      `points${outcome.points}`,
      `time to the verdict${(outcome.verdict_ms / 1000).toFixed(3)} s`,
      `delay${outcome.delay_ms} ms`,
      `precision${outcome.precision}`,
    );
  }
  for (const part of expected) assert.ok(shown.includes(part), `"${part}" in "${shown}"`);
}

test("every link of the corpus shows the outcome the native --verify prints", async () => {
  const corpus = path.join(path.dirname(new URL(import.meta.url).pathname), "../recording_links");
  const context = await served.browser.newContext();
  for (const name of fs.readdirSync(corpus).filter((file) => file.endsWith(".link"))) {
    const link = fs.readFileSync(path.join(corpus, name), "utf8").trim();
    const native = nativeVerify(link);
    const { page, errors } = await openPage(context, `${served.url}${link}`);
    await assertShowsOutcome(page, native);
    assert.deepEqual(errors, [], name);
    await page.close();
  }
  await context.close();
});

// Watches the shared session in a fresh page; act(page) plays the player's part once the replay
// runs, until the program ends. The page's trace, its session as shared after the end, and the
// errors on the way.
async function watch(link, act) {
  const context = await tracedContext();
  const { page, errors } = await openPage(context, link);
  await assertShowsOutcome(page, nativeVerify(link));
  await start(page);
  await waitForNotice(page, "A shared replay");
  await act(page);
  const trace = await traceAtEnd(page);
  const session = await share(page, "button");
  await context.close();
  return { trace, session: timedLines(session.recording), errors };
}

// The player's keys end the program: after the match any key does (a key at the very moment the
// match is left is taken with it). Once the program has ended a key would start the next game.
async function endGame(page) {
  const deadline = Date.now() + 3 * kPatienceMs;
  for (;;) {
    await page.waitForTimeout(1000);
    await page.keyboard.press("x");
    try {
      await page.waitForFunction(
        (wanted) => document.getElementById("overlay").textContent.includes(wanted),
        kAgainText,
        { timeout: 10000 },
      );
      return;
    } catch (error) {
      if (Date.now() > deadline) throw error;
    }
  }
}

test("a shared link plays to the native trace of its recording, and at its end the player has the keys", async () => {
  const { recording, link } = await sharedSession();
  const { trace, session, errors } = await watch(link, async (page) => {
    await waitForNotice(page, "You have the keys now");
    await endGame(page);
  });
  const recorded = timedLines(recording);
  assert.deepEqual(session.slice(0, recorded.length), recorded, "the replayed keystrokes at their own times");
  assert.ok(session.slice(recorded.length).every((line) => / key x$/.test(line)), session.join("\n"));
  const native = nativeTrace(`${session.join("\n")}\n`);
  assert.equal(native.status, 0);
  assert.equal(trace, native.trace);
  assert.deepEqual(errors, []);
});

test("a key while the replay plays takes over there: the recording cut at that moment, then the player's keys", async () => {
  const { recording, link } = await sharedSession();
  const { trace, session, errors } = await watch(link, async (page) => {
    await waitForPixels(page, "the arena's frame", kFramePixels);
    await waitForPlay(page);
    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("Escape");
    await endGame(page);
  });
  const takeOver = session.findIndex((line) => / key Down$/.test(line));
  assert.ok(takeOver > 0, session.join("\n"));
  // The recording's keystrokes of the very moment of the take-over come before the player's.
  const cut = timedLines(recording).filter((line) => timeOf(line) <= timeOf(session[takeOver]));
  assert.deepEqual(session.slice(0, takeOver), cut);
  assert.ok(cut.length < timedLines(recording).length, "the recording goes on after the take-over");
  const players = session.slice(takeOver).map((line) => line.split(" ").slice(1).join(" "));
  assert.deepEqual(players.slice(0, 2), ["key Down", "key Esc"]);
  assert.ok(players.slice(2).every((command) => command === "key x"), players.join(", "));
  assert.equal(trace, nativeTrace(`${session.join("\n")}\n`).trace);
  assert.deepEqual(errors, []);
});

test("Esc twice while the replay plays stops watching there, as a quit at that moment ends the native run", async () => {
  const { recording, link } = await sharedSession();
  const { trace, errors } = await watch(link, async (page) => {
    await waitForPixels(page, "the arena's frame", kFramePixels);
    await waitForPlay(page);
    await page.keyboard.press("Escape");
    await page.keyboard.press("Escape");
  });
  const stopped_ms = Number(trace.trim().split("\n").at(-1).match(/^([\d.]+) exit 0$/)[1]);
  const cut = timedLines(recording).filter((line) => timeOf(line) < stopped_ms);
  assert.ok(cut.length < timedLines(recording).length, "stopped before the recording's Esc");
  assert.equal(trace, nativeTrace(`${cut.join("\n")}\n${stopped_ms.toFixed(3)} quit\n`).trace);
  assert.deepEqual(errors, []);
});

function linkOf(bytes) {
  return `#r=${zlib.deflateSync(Buffer.from(bytes)).toString("base64url")}`;
}

test("a link that cannot be played says why, as the native --verify does, and plays nothing", async () => {
  const { link } = await sharedSession();
  const fragment = link.slice(link.indexOf("#"));
  const tag = Buffer.from("ZMR");
  const links = {
    "cut short": fragment.slice(0, -12),
    damaged: `${fragment.slice(0, 24)}${fragment[24] === "A" ? "B" : "A"}${fragment.slice(25)}`,
    "another tag": linkOf([...Buffer.from("ZIP"), 1, 0, 0]),
    "a later version": linkOf([...tag, 99, 0, 0]),
    "a part a recording does not hold": linkOf([...tag, 1, 8, 0]),
    "an event a recording does not hold": linkOf([...tag, 1, 0, 1, 0, 0xd8, 0x04]),
    "not base64url": "#r=abc$def",
  };
  const context = await served.browser.newContext();
  for (const [what, bad] of Object.entries(links)) {
    const native = nativeVerify(bad);
    assert.equal(native.status, 2, what);
    const reason = native.stderr.trim().replace(/^zoomer: --verify: /, "").replace(/; nothing is played$/, "");
    const { page, errors } = await openPage(context, `${served.url}${bad}`);
    await page.waitForSelector("#replay.bad-link", { timeout: kPatienceMs });
    assert.equal(await page.textContent("#replay p"), `This replay link cannot be played: ${reason}.`, what);
    await page.waitForFunction(() => document.getElementById("overlay").textContent.includes("cannot be played"));
    await start(page);
    await page.waitForTimeout(500);
    assert.ok(!(await page.textContent("#notice")).includes("shared replay"), what);
    assert.deepEqual(errors, [], what);
    await page.close();
  }
  await context.close();
});

test("a machine chosen during the game is in the shared recording at its moment, and the link replays with it", async () => {
  const context = await served.browser.newContext({ acceptDownloads: true });
  await context.grantPermissions(["clipboard-read", "clipboard-write"]);
  const { page, errors } = await openPage(context, served.url);
  await start(page);
  await startMatch(page);
  await page.locator("#settings-panel select").first().selectOption("486");
  await page.waitForTimeout(500);
  await page.keyboard.press("Escape");
  await page.waitForTimeout(500);
  const { recording, link } = await share(page, "F9");
  const lines = timedLines(recording);
  assert.equal(lines[1], "0 machine 386");
  assert.ok(lines.slice(2).some((line) => / machine 486$/.test(line)), recording);
  const file = path.join(fs.mkdtempSync(path.join(process.env.TMPDIR ?? "/tmp", "zoomling-shared-")), "session.txt");
  fs.writeFileSync(file, recording);
  const byLink = nativeVerify(link);
  assert.equal(byLink.status, 0, byLink.stderr);
  assert.equal(byLink.stdout, nativeVerify(file).stdout);
  fs.rmSync(path.dirname(file), { recursive: true });
  assert.deepEqual(errors, []);
  await context.close();
});
