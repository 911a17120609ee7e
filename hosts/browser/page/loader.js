// The program's files: zoomling.js (the factory of its instances) and zoomling.wasm, downloaded
// with its progress told and compiled once, however many games the page plays. A file that fails
// to load, or a browser without what the page needs, rejects with the reason in plain words.

const kProgram = "zoomling.wasm";
const kFactoryScript = "zoomling.js";

export class LoadError extends Error {}

// What the page needs of the browser, by the name a player may look up.
export function missingFeatures() {
  const missing = [];
  if (typeof WebAssembly !== "object") missing.push("WebAssembly");
  if (typeof fetch !== "function" || typeof ReadableStream !== "function") missing.push("the Fetch API with streams");
  if (typeof HTMLCanvasElement === "undefined" || !document.createElement("canvas").getContext("2d")) {
    missing.push("a 2D canvas");
  }
  return missing;
}

function loadScript(source) {
  return new Promise((resolve, reject) => {
    const script = document.createElement("script");
    script.src = source;
    script.onload = () => resolve();
    script.onerror = () => reject(new LoadError(`${source} could not be loaded`));
    document.head.appendChild(script);
  });
}

// onProgress(received, total) as the bytes come; total is null without the response's length.
async function download(source, onProgress) {
  let response;
  try {
    response = await fetch(source);
  } catch (error) {
    throw new LoadError(`${source} could not be downloaded (${error.message})`);
  }
  if (!response.ok) throw new LoadError(`${source} could not be downloaded (${response.status} ${response.statusText})`.trim());
  const length = Number(response.headers.get("Content-Length"));
  const total = Number.isFinite(length) && length > 0 ? length : null;
  const reader = response.body.getReader();
  const chunks = [];
  let received = 0;
  onProgress(0, total);
  for (;;) {
    let part;
    try {
      part = await reader.read();
    } catch (error) {
      throw new LoadError(`${source} broke off after ${received} bytes (${error.message})`);
    }
    if (part.done) break;
    chunks.push(part.value);
    received += part.value.length;
    onProgress(received, total);
  }
  const bytes = new Uint8Array(received);
  let offset = 0;
  for (const chunk of chunks) {
    bytes.set(chunk, offset);
    offset += chunk.length;
  }
  return bytes;
}

// Resolves to { createInstance(moduleSettings) }, each call a fresh instance of the program.
export async function loadProgram(onProgress) {
  const missing = missingFeatures();
  if (missing.length > 0) throw new LoadError(`this browser lacks ${missing.join(", ")}`);
  const [bytes] = await Promise.all([download(kProgram, onProgress), loadScript(kFactoryScript)]);
  let compiled;
  try {
    compiled = await WebAssembly.compile(bytes);
  } catch (error) {
    throw new LoadError(`${kProgram} is not a program this browser can run (${error.message})`);
  }
  if (typeof window.createZoomling !== "function") throw new LoadError(`${kFactoryScript} is not the game's`);
  return {
    createInstance: (settings) =>
      window.createZoomling({
        ...settings,
        instantiateWasm: (imports, receive) => {
          WebAssembly.instantiate(compiled, imports).then(
            (instance) => receive(instance, compiled),
            (error) => settings.onLoadError?.(error),
          );
          return {};
        },
      }),
  };
}
