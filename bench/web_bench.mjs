// The WebAssembly build's figures, each against its anchor measured in the same run:
//
// 1. Speed: the headless host running the unattended attract loop (logo, title, story, over and
//    over) for a stretch of virtual time, as zoomer.js under Node against the native zoomer.
// 2. The page's cost in headless Chromium, phase by phase (logo and title, match, help, hidden,
//    goodbye, after the end), side by side with a browser DOS emulator (js-dos) running a
//    two-byte busy loop in a Chromium of its own: each page's main thread (Chromium's own count
//    of the time it spent on tasks, the Performance domain's TaskDuration) and each Chromium's
//    whole process tree (user and system CPU time from /proc), as shares of the wall time, and
//    the page's tree against the emulator's.
//
// Usage: node bench/web_bench.mjs [VIRTUAL_SECONDS] [PHASE_SECONDS] [RUNS]
//   VIRTUAL_SECONDS   of attract loop per run (default 14400, so that starting Node counts for
//                     little); the median of the runs counts; 0 leaves the speed out
//   PHASE_SECONDS     measured of each phase (default 10)
//   RUNS              of each figure (default 3); the phases' table is printed for each run
// Needs script/web build, tests/browser's node_modules (script/test installs them) and
// bench/js-dos's (cd bench/js-dos && npm ci).

import { spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";

import { launchBrowserProcess, openPage, serve, setHidden, sourceDir, start, webDir } from "../tests/browser/support.mjs";

const virtualSeconds = Number(process.argv[2] ?? 14400);
const phaseSeconds = Number(process.argv[3] ?? 10);
const runs = Number(process.argv[4] ?? 3);
const kTimeLimitStatus = 4;
const yardstickDir = path.join(sourceDir, "bench/js-dos");

function attractSeconds(program) {
  const directory = fs.mkdtempSync(path.join(os.tmpdir(), "zoomling-web-bench-"));
  fs.copyFileSync(path.join(sourceDir, "file_id.diz"), path.join(directory, "file_id.diz"));
  const started = process.hrtime.bigint();
  const result = spawnSync(program[0], program.slice(1), {
    cwd: directory,
    env: { ...process.env, ZOOMLING_HOST: "headless", ZOOMLING_LIMIT_MS: String(virtualSeconds * 1000) },
  });
  const seconds = Number(process.hrtime.bigint() - started) / 1e9;
  fs.rmSync(directory, { recursive: true });
  if (result.status !== kTimeLimitStatus) throw new Error(`${program.join(" ")} ended with ${result.status}`);
  return seconds;
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

function measureSpeed() {
  const native = [];
  const wasm = [];
  for (let run = 0; run < runs; ++run) {
    native.push(attractSeconds([path.join(sourceDir, "build/shell/zoomer")]));
    wasm.push(attractSeconds([process.execPath, path.join(sourceDir, "build-web/shell/zoomer.js")]));
  }
  const nativeSeconds = median(native);
  const wasmSeconds = median(wasm);
  console.log(`attract loop, ${virtualSeconds} s of virtual time, median of ${runs} runs:`);
  console.log(`  native zoomer      ${nativeSeconds.toFixed(3)} s (${(virtualSeconds / nativeSeconds).toFixed(0)} x real time)`);
  console.log(`  zoomer.js on Node  ${wasmSeconds.toFixed(3)} s (${(virtualSeconds / wasmSeconds).toFixed(0)} x real time)`);
  console.log(`  WebAssembly / native: ${(wasmSeconds / nativeSeconds).toFixed(2)}`);
}

const kClockTicksPerSecond = 100;

// The user and system CPU seconds of a process and all its descendants, from /proc.
function treeCpuSeconds(rootPid) {
  const parents = new Map();
  const times = new Map();
  for (const entry of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    let stat;
    try {
      stat = fs.readFileSync(`/proc/${entry}/stat`, "utf8");
    } catch {
      continue; // gone meanwhile
    }
    const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
    parents.set(Number(entry), Number(fields[1]));
    times.set(Number(entry), (Number(fields[11]) + Number(fields[12])) / kClockTicksPerSecond);
  }
  let total = 0;
  for (const [pid, seconds] of times) {
    for (let at = pid; at > 1; at = parents.get(at)) {
      if (at === rootPid) {
        total += seconds;
        break;
      }
    }
  }
  return total;
}

// A page's main thread and its Chromium's process tree, measured from now until done().
async function meter(pid, session) {
  const metrics = async () => (await session.send("Performance.getMetrics")).metrics;
  const value = (list, name) => list.find((entry) => entry.name === name).value;
  const before = await metrics();
  const treeBefore = treeCpuSeconds(pid);
  return async () => {
    const after = await metrics();
    const wall = value(after, "Timestamp") - value(before, "Timestamp");
    return {
      mainThread: (value(after, "TaskDuration") - value(before, "TaskDuration")) / wall,
      tree: (treeCpuSeconds(pid) - treeBefore) / wall,
    };
  };
}

const textScreen = (page) => page.evaluate(() => document.getElementById("screen").width === 720);

// Esc ends the match (a key may be lost while a point's pause fills the keyboard buffer: it is
// pressed again until the verdict's text screen shows); the verdict's question answered, Esc
// ends the game and its goodbye begins.
async function endGame(page) {
  for (let attempt = 0; !(await textScreen(page)); ++attempt) {
    if (attempt === 10) throw new Error("the match never ended");
    await page.keyboard.press("Escape");
    await page.waitForTimeout(1500);
  }
  for (const key of ["y", "Escape"]) {
    await page.keyboard.press(key);
    await page.waitForTimeout(1500);
  }
}

// Each phase: what leads into it, then phaseSeconds measured.
const kPhases = [
  ["logo and title", async (page) => page.waitForTimeout(1000)],
  [
    "match",
    async (page) => {
      await page.keyboard.press("Space");
      await page.waitForTimeout(15000); // the bout's announcement and countdown
    },
  ],
  [
    "help",
    async (page) => {
      await page.keyboard.press("?");
      await page.waitForTimeout(1000);
    },
  ],
  [
    "hidden (match)",
    async (page) => {
      await page.keyboard.press("Escape");
      await page.waitForTimeout(2000);
      await setHidden(page, true);
      await page.waitForTimeout(1000);
    },
  ],
  [
    "goodbye",
    async (page) => {
      await setHidden(page, false);
      await endGame(page);
    },
  ],
  [
    "after the end",
    async (page) => {
      await page.waitForFunction(() => document.getElementById("overlay").textContent.includes("ended"), null, {
        timeout: 60000,
      });
      await page.waitForTimeout(2000); // the audio context's second of silence
    },
  ],
];

function percent(share) {
  return `${(100 * share).toFixed(1)} %`.padStart(8);
}

async function measurePhases(run, server, yardstickServer) {
  const pageBrowser = await launchBrowserProcess();
  const yardstickBrowser = await launchBrowserProcess();
  try {
    const yardstick = await openPage(await yardstickBrowser.browser.newContext(), `${yardstickServer.url}busy_loop.html`);
    // The emulator loads and starts its loop while the page loads.
    const yardstickSession = await yardstick.page.context().newCDPSession(yardstick.page);
    await yardstickSession.send("Performance.enable");
    const context = await pageBrowser.browser.newContext();
    const { page, errors } = await openPage(context, server.url);
    const session = await context.newCDPSession(page);
    await session.send("Performance.enable");
    await yardstick.page.waitForTimeout(5000);
    await start(page);
    console.log(`run ${run}: share of a core over ${phaseSeconds} s of wall time per phase`);
    console.log("  phase                       page main   page tree   emulator main   emulator tree   page / emulator tree");
    for (const [name, lead] of kPhases) {
      await lead(page);
      const pageDone = await meter(pageBrowser.pid, session);
      const yardstickDone = await meter(yardstickBrowser.pid, yardstickSession);
      await page.waitForTimeout(phaseSeconds * 1000);
      const [own, anchor] = [await pageDone(), await yardstickDone()];
      console.log(
        `  ${name.padEnd(26)} ${percent(own.mainThread)}    ${percent(own.tree)}    ${percent(anchor.mainThread)}        ${percent(anchor.tree)}        ${(own.tree / anchor.tree).toFixed(3)}`,
      );
    }
    if (errors.length > 0) console.log(`  console errors: ${errors.join("; ")}`);
  } finally {
    await pageBrowser.close();
    await yardstickBrowser.close();
  }
}

// js-dos's files with the yardstick's page, served as they are.
function yardstickFolder() {
  const dist = path.join(yardstickDir, "node_modules/js-dos/dist");
  if (!fs.existsSync(dist)) throw new Error("no js-dos: run (cd bench/js-dos && npm ci)");
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "zoomling-yardstick-"));
  fs.cpSync(dist, folder, { recursive: true });
  fs.copyFileSync(path.join(yardstickDir, "busy_loop.html"), path.join(folder, "busy_loop.html"));
  return folder;
}

if (virtualSeconds > 0) measureSpeed();
const folder = yardstickFolder();
const server = await serve(webDir);
const yardstickServer = await serve(folder);
try {
  for (let run = 1; run <= runs; ++run) await measurePhases(run, server, yardstickServer);
} finally {
  server.close();
  yardstickServer.close();
  fs.rmSync(folder, { recursive: true });
}
