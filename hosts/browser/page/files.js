// The game's folder, /zoomling: kept in the browser's storage (IndexedDB), in a database of the
// page's own folder on its origin, so that zom.bat and a rebuilt file_id.diz are still there
// after a reload, and two copies of the page at two paths keep two folders. The shipped
// file_id.diz comes with the page and goes into the folder when the folder has none.
//
// Tabs of one page share the folder. Each game starts from the folder as stored; a save writes
// only the files this tab changed since, one tab at a time (a Web Lock), and removes a file only
// if no other tab has written it since: an older tab never undoes another's save.

const kFolder = "/zoomling";
const kShippedDescription = "/shipped/file_id.diz";
const kPagePath = new URL(".", location.href).pathname;
const kDatabase = `zoomling ${kPagePath}`;
const kStore = "files";
const kWritersLock = `zoomling files ${kPagePath}`;
// Where the page kept its folder before it kept one per path (emscripten's IDBFS).
const kEarlierDatabase = "/zoomling";
const kEarlierStore = "FILE_DATA";

function done(request) {
  return new Promise((resolve, reject) => {
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
}

function finished(transaction) {
  return new Promise((resolve, reject) => {
    transaction.oncomplete = () => resolve();
    transaction.onerror = () => reject(transaction.error);
    transaction.onabort = () => reject(transaction.error);
  });
}

function openDatabase() {
  const request = indexedDB.open(kDatabase, 1);
  request.onupgradeneeded = () => request.result.createObjectStore(kStore);
  return done(request);
}

async function storedFiles(database) {
  const transaction = database.transaction(kStore, "readonly");
  const store = transaction.objectStore(kStore);
  const [names, entries] = await Promise.all([done(store.getAllKeys()), done(store.getAll())]);
  return new Map(names.map((name, index) => [name, entries[index]]));
}

// The folder as the page kept it before, once, into a folder of this path that has none yet.
async function earlierFiles() {
  if (!indexedDB.databases) return new Map();
  const databases = await indexedDB.databases();
  if (!databases.some((database) => database.name === kEarlierDatabase)) return new Map();
  const database = await done(indexedDB.open(kEarlierDatabase));
  try {
    if (!database.objectStoreNames.contains(kEarlierStore)) return new Map();
    const store = database.transaction(kEarlierStore, "readonly").objectStore(kEarlierStore);
    const [paths, entries] = await Promise.all([done(store.getAllKeys()), done(store.getAll())]);
    const files = new Map();
    paths.forEach((path, index) => {
      const name = String(path).slice(kFolder.length + 1);
      const contents = entries[index]?.contents;
      if (String(path).startsWith(`${kFolder}/`) && !name.includes("/") && contents) {
        files.set(name, new Uint8Array(contents));
      }
    });
    return files;
  } finally {
    database.close();
  }
}

function sameBytes(a, b) {
  return a.length === b.length && a.every((byte, index) => byte === b[index]);
}

// One writer at a time among the page's tabs, where the browser can say so.
function asTheOnlyWriter(work) {
  return navigator.locks ? navigator.locks.request(kWritersLock, work) : work();
}

export class PageFiles {
  constructor() {
    this.FS = null;
    this.database = null;
    // Each file as this tab last read or wrote it, with the stamp it had in storage then.
    this.known = new Map();
    this.saving = Promise.resolve();
    this.stampCount = 0;
  }

  // Before a game: the folder as stored now. A browser that keeps nothing leaves it empty.
  async load() {
    try {
      this.database ??= await openDatabase();
      let stored = await storedFiles(this.database);
      if (stored.size === 0) {
        const earlier = await earlierFiles();
        if (earlier.size > 0) {
          await asTheOnlyWriter(() => this.write(earlier, new Map()));
          stored = await storedFiles(this.database);
        }
      }
      this.known = stored;
    } catch (error) {
      console.warn(`Zoomling keeps no files across reloads here: ${error}`);
      this.database = null;
      this.known = new Map();
    }
  }

  // As the program starts (its preRun): the folder, then the program's current directory.
  mount(module) {
    const FS = module.FS;
    this.FS = FS;
    FS.mkdir(kFolder);
    for (const [name, { bytes }] of this.known) FS.writeFile(`${kFolder}/${name}`, bytes);
    if (!FS.analyzePath(`${kFolder}/file_id.diz`).exists) {
      FS.writeFile(`${kFolder}/file_id.diz`, FS.readFile(kShippedDescription));
    }
    FS.chdir(kFolder);
  }

  // The folder's files as the program left them.
  folder() {
    const files = new Map();
    for (const name of this.FS.readdir(kFolder)) {
      const path = `${kFolder}/${name}`;
      if (name !== "." && name !== ".." && this.FS.isFile(this.FS.stat(path).mode)) {
        files.set(name, this.FS.readFile(path));
      }
    }
    return files;
  }

  persist() {
    if (!this.FS || !this.database) return;
    const folder = this.folder();
    this.saving = this.saving
      .then(() => asTheOnlyWriter(() => this.write(folder, this.known)))
      .catch((error) => console.warn(`Zoomling could not keep its files: ${error}`));
  }

  // Writes the files of folder that differ from known, and removes those known that folder has
  // lost unless another tab wrote them since.
  async write(folder, known) {
    const stored = await storedFiles(this.database);
    const transaction = this.database.transaction(kStore, "readwrite");
    const store = transaction.objectStore(kStore);
    const nowKnown = new Map(known);
    for (const [name, bytes] of folder) {
      if (known.has(name) && sameBytes(known.get(name).bytes, bytes)) continue;
      const entry = { bytes, stamp: `${Date.now()}.${Math.random()}.${++this.stampCount}` };
      store.put(entry, name);
      nowKnown.set(name, entry);
    }
    for (const [name, entry] of known) {
      if (folder.has(name)) continue;
      nowKnown.delete(name);
      if (stored.get(name)?.stamp === entry.stamp) store.delete(name);
    }
    await finished(transaction);
    this.known = nowKnown;
  }

  // Resolves once everything saved so far is in storage.
  settled() {
    return this.saving;
  }
}
