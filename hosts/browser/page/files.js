// The game's folder, /zoomling: kept in the browser's storage (IndexedDB), so that zom.bat and a
// rebuilt file_id.diz are still there after a reload. The shipped file_id.diz comes with the page
// and goes into the folder when the folder has none.

const kFolder = "/zoomling";
const kShippedDescription = "/shipped/file_id.diz";

export class PageFiles {
  constructor() {
    this.FS = null;
    this.syncing = false;
    this.again = false;
    this.waiters = [];
  }

  // Before the program runs: the folder from storage, then the program's current directory.
  mount(module) {
    const FS = module.FS;
    this.FS = FS;
    FS.mkdir(kFolder);
    FS.mount(FS.filesystems.IDBFS, {}, kFolder);
    module.addRunDependency("zoomling-files");
    FS.syncfs(true, (error) => {
      if (error) console.warn(`Zoomling keeps no files across reloads here: ${error}`);
      if (!FS.analyzePath(`${kFolder}/file_id.diz`).exists) {
        FS.writeFile(`${kFolder}/file_id.diz`, FS.readFile(kShippedDescription));
      }
      FS.chdir(kFolder);
      module.removeRunDependency("zoomling-files");
    });
  }

  persist() {
    if (!this.FS) return;
    if (this.syncing) {
      this.again = true;
      return;
    }
    this.syncing = true;
    this.FS.syncfs(false, (error) => {
      if (error) console.warn(`Zoomling could not keep its files: ${error}`);
      this.syncing = false;
      if (this.again) {
        this.again = false;
        this.persist();
        return;
      }
      for (const resolve of this.waiters.splice(0)) resolve();
    });
  }

  // Resolves once everything written so far is in storage.
  settled() {
    if (!this.syncing) return Promise.resolve();
    return new Promise((resolve) => this.waiters.push(resolve));
  }
}
