// The WebAssembly build computes exactly what the native game does: the same script through the
// headless host, natively and as zoomer.js under Node, gives the same trace, screens, sound and
// batch file, byte for byte.

import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { test } from "node:test";

import { runHeadless, sourceDir } from "./support.mjs";

const nativeZoomer = process.env.ZOOMLING_NATIVE_ZOOMER ?? path.join(sourceDir, "build/shell/zoomer");
const wasmZoomer = process.env.ZOOMLING_WASM_ZOOMER ?? path.join(sourceDir, "build-web/shell/zoomer.js");

// Logo, title, a match with thrust, a stop and settings, the help's first six pages (the sixth
// with the emulated PC's own folder and memory), the verdict and the goodbye.
const kScript = `
0 clock 09:15:42.37
2500 screen logo.txt
3000 key Space
15000 key Up Up Left
15200 key Home PgUp
15600 key Ins
18000 key s
18400 key s
19000 key ] ]
19500 key +
21000 key ?
21500 screen help1.txt
22000 key PgDn
22500 screen help2.txt
23000 key PgDn
23500 screen help3.txt
24000 key PgDn
24500 screen help4.txt
25000 key PgDn
25500 screen help5.txt
26000 key PgDn
26500 screen help6.txt
27000 key Esc
28000 key Right Right Down End PgDn
32000 key Esc
33000 key y
34000 key Esc
47000 quit
`;
const kOutputs = ["trace", "run.wav", "logo.txt", "help1.txt", "help2.txt", "help3.txt", "help4.txt", "help5.txt", "help6.txt", "zom.bat"];

test("the WebAssembly headless host under Node gives the native host's files byte for byte", () => {
  const environment = { ZOOMLING_TRACE: "trace", ZOOMLING_WAV: "run.wav" };
  const native = runHeadless([nativeZoomer], kScript, environment);
  const wasm = runHeadless([process.execPath, wasmZoomer], kScript, environment);
  try {
    assert.equal(native.status, 0, native.stderr);
    assert.equal(wasm.status, native.status, wasm.stderr);
    assert.equal(wasm.stderr, native.stderr);
    const trace = fs.readFileSync(path.join(native.directory, "trace"), "utf8");
    assert.match(trace, / text\n/, "the run reaches the help");
    assert.match(fs.readFileSync(path.join(native.directory, "help1.txt"), "utf8"), /Page 1 of 7/);
    assert.match(fs.readFileSync(path.join(native.directory, "help6.txt"), "utf8"), /Working directory: C:\\ZOOMLING/);
    for (const name of kOutputs) {
      const nativeFile = path.join(native.directory, name);
      const wasmFile = path.join(wasm.directory, name);
      assert.ok(fs.readFileSync(wasmFile).equals(fs.readFileSync(nativeFile)), `${name} differs`);
      // Files the game makes can be read again, as natively.
      assert.equal(fs.statSync(wasmFile).mode & 0o777, fs.statSync(nativeFile).mode & 0o777, `${name}'s permissions`);
    }
  } finally {
    fs.rmSync(native.directory, { recursive: true });
    fs.rmSync(wasm.directory, { recursive: true });
  }
});

// What a bad input gets is the same in both: a FIFO where the description file should be is read
// without waiting, a script's file outside its folder is refused, and a temporary of a writer that
// has gone is removed while a running writer's stays.
test("the WebAssembly headless host under Node meets bad input as the native host does", () => {
  const ended = spawnSync("true");
  const stale = `.trace.zoomling-${ended.pid}-AbCdEf`;
  const live = `.trace.zoomling-${process.pid}-AbCdEf`;
  const cases = [
    {
      what: "a FIFO as file_id.diz",
      script: "2500 screen alert.txt\n3000 key n\n3100 quit\n",
      prepare: (directory) => {
        fs.rmSync(path.join(directory, "file_id.diz"));
        spawnSync("mkfifo", [path.join(directory, "file_id.diz")]);
      },
      files: ["alert.txt"],
    },
    { what: "a screen dump outside the folder", script: "100 screen ../outside.txt\n200 quit\n", files: [] },
    {
      what: "temporaries of writers gone and running",
      script: "100 quit\n",
      prepare: (directory) => {
        for (const name of [stale, live]) fs.writeFileSync(path.join(directory, name), "left");
      },
      files: ["trace"],
      check: (directory) => {
        assert.ok(!fs.existsSync(path.join(directory, stale)), "a gone writer's temporary is removed");
        assert.ok(fs.existsSync(path.join(directory, live)), "a running writer's temporary stays");
      },
    },
  ];
  for (const c of cases) {
    const runs = [nativeZoomer, [process.execPath, wasmZoomer]].map((program) =>
      runHeadless([program].flat(), c.script, { ZOOMLING_TRACE: "trace" }, { prepare: c.prepare, timeout: 60000 }),
    );
    const [native, wasm] = runs;
    try {
      assert.equal(wasm.status, native.status, `${c.what}: ${wasm.stderr}`);
      assert.equal(wasm.stderr, native.stderr, c.what);
      for (const name of c.files) {
        const nativeFile = fs.readFileSync(path.join(native.directory, name));
        assert.ok(fs.readFileSync(path.join(wasm.directory, name)).equals(nativeFile), `${c.what}: ${name} differs`);
      }
      for (const run of runs) c.check?.(run.directory);
    } finally {
      for (const run of runs) fs.rmSync(run.directory, { recursive: true });
    }
  }
});

test("the WebAssembly headless host refuses a video with status 2 and a line", () => {
  const wasm = runHeadless([process.execPath, wasmZoomer], "100 quit\n", { ZOOMLING_VIDEO: "run.webm" });
  try {
    assert.equal(wasm.status, 2);
    assert.match(wasm.stderr, /^zoomer: ZOOMLING_VIDEO=run\.webm: this build makes no video/);
    assert.deepEqual(fs.readdirSync(wasm.directory).sort(), ["file_id.diz", "script"]);
  } finally {
    fs.rmSync(wasm.directory, { recursive: true });
  }
});
