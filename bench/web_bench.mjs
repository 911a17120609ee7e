// The WebAssembly build's two figures, each against its anchor measured in the same run:
//
// 1. Speed: the headless host running the unattended attract loop (logo, title, story, over and
//    over) for a stretch of virtual time, as zoomer.js under Node against the native zoomer.
// 2. The page's CPU share while a match waits (every frame pauses with a Delay of 50 ms):
//    Chromium's own count of the time its page's main thread spent on tasks (the Performance
//    domain's TaskDuration) over a stretch of wall time, as a share of that time. The page must
//    sleep through the pauses, yielding to the browser, not spin.
//
// Usage: node bench/web_bench.mjs [VIRTUAL_SECONDS] [MEASURED_SECONDS]
//   VIRTUAL_SECONDS   of attract loop per run (default 14400, so that starting Node counts for
//                     little); the median of three runs counts
//   MEASURED_SECONDS  of the match for the CPU share (default 20)
// Needs script/web build and tests/browser's node_modules (script/test installs them).

import { spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";

import { launchBrowser, openPage, serve, sourceDir, start, webDir } from "../tests/browser/support.mjs";

const virtualSeconds = Number(process.argv[2] ?? 14400);
const measuredSeconds = Number(process.argv[3] ?? 20);
const kRuns = 3;
const kTimeLimitStatus = 4;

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

const native = [];
const wasm = [];
for (let run = 0; run < kRuns; ++run) {
  native.push(attractSeconds([path.join(sourceDir, "build/shell/zoomer")]));
  wasm.push(attractSeconds([process.execPath, path.join(sourceDir, "build-web/shell/zoomer.js")]));
}
const nativeSeconds = median(native);
const wasmSeconds = median(wasm);
console.log(`attract loop, ${virtualSeconds} s of virtual time, median of ${kRuns} runs:`);
console.log(`  native zoomer      ${nativeSeconds.toFixed(3)} s (${(virtualSeconds / nativeSeconds).toFixed(0)} x real time)`);
console.log(`  zoomer.js on Node  ${wasmSeconds.toFixed(3)} s (${(virtualSeconds / wasmSeconds).toFixed(0)} x real time)`);
console.log(`  WebAssembly / native: ${(wasmSeconds / nativeSeconds).toFixed(2)}`);

const server = await serve(webDir);
const browser = await launchBrowser();
try {
  const context = await browser.newContext();
  const { page, errors } = await openPage(context, server.url);
  await start(page);
  // A key during the logo starts the match; its announcement is over well within 15 s.
  await page.waitForTimeout(3000);
  await page.keyboard.press("Space");
  await page.waitForTimeout(15000);
  const session = await context.newCDPSession(page);
  await session.send("Performance.enable");
  const metric = (metrics, name) => metrics.find((entry) => entry.name === name).value;
  const before = (await session.send("Performance.getMetrics")).metrics;
  await page.waitForTimeout(measuredSeconds * 1000);
  const after = (await session.send("Performance.getMetrics")).metrics;
  const busy = metric(after, "TaskDuration") - metric(before, "TaskDuration");
  const script = metric(after, "ScriptDuration") - metric(before, "ScriptDuration");
  const wall = metric(after, "Timestamp") - metric(before, "Timestamp");
  console.log(`page during a match, ${wall.toFixed(1)} s of wall time:`);
  console.log(`  main thread busy ${((100 * busy) / wall).toFixed(2)} % (script ${((100 * script) / wall).toFixed(2)} %)`);
  if (errors.length > 0) console.log(`  console errors: ${errors.join("; ")}`);
} finally {
  await browser.close();
  server.close();
}
