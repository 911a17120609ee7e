// The WebAssembly build computes exactly what the native game does: the same script through the
// headless host, natively and as zoomer.js under Node, gives the same trace, screens, sound and
// batch file, byte for byte.

import assert from "node:assert/strict";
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
