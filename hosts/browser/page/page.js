// The page around the game: its parts wired together. The program is downloaded while the start
// overlay shows, and each game is a fresh instance of it, whose host calls back into
// Module.page (browser_page.js); window.Module is the instance playing, or that last played.

import { PageAudio } from "./audio.js";
import { PageFiles } from "./files.js";
import { Fullscreen } from "./fullscreen.js";
import { askToKeepStorage, offerUpdates } from "./installed.js";
import { gameArguments } from "./launch.js";
import { keepPictureWhole } from "./layout.js";
import { loadProgram } from "./loader.js";
import { Overlay } from "./overlay.js";
import { padSeen } from "./pads.js";
import { PicturePresenter } from "./presenter.js";
import { PageSettings } from "./settings.js";
import { GameWaits } from "./waits.js";
import { readAddressSettings } from "./address_settings.js";
import { mirrorText } from "./text_mirror.js";
import { SharedReplay } from "./replay.js";
import { Sharing } from "./share.js";
import { PlayerSettings } from "./player_settings.js";
import { MenuOverlay } from "./menu_overlay.js";
import { SoundCue } from "./sound_cue.js";
import { buildSettingsPanel } from "./settings_panel.js";

const kStartText = "Click, tap, press a key or a button to start";
const kAgainText = "The game has ended. Click, tap, press a key or a button to play again.";
const kWatchText = "Click, tap, press a key or a button to watch the shared replay";
const kBadLinkText = "The replay link cannot be played (see beside). Click, tap, press a key or a button to play a game of your own.";
const kWatchingText = "A shared replay: any key, button or touch takes over from here; Esc twice stops it";
const kNoticeShownMs = 6000;
const kPlayingLock = `zoomling playing ${new URL(".", location.href).pathname}`;

const stage = document.getElementById("stage");
const notice = document.getElementById("notice");
const overlay = new Overlay(document.getElementById("overlay"));
const presenter = new PicturePresenter(document.getElementById("screen"));
const settings = new PageSettings();
const waits = new GameWaits(settings);
const addressSettings = readAddressSettings(location.search);
const player = new PlayerSettings(addressSettings.chosen);
const audio = new PageAudio(player.get("volume") / 100);
const menu = new MenuOverlay(document.getElementById("menu"), audio);
const cue = new SoundCue(document.getElementById("sound-cue"), audio);
const files = new PageFiles();

const touchScreen = navigator.maxTouchPoints > 0;
if (touchScreen) document.documentElement.classList.add("touch");
keepPictureWhole(document.documentElement);
settings.bindPauseWhenHidden(document.getElementById("pause-when-hidden"));

let noticeTimer = null;
function tell(text) {
  notice.textContent = text;
  notice.hidden = false;
  clearTimeout(noticeTimer);
  noticeTimer = setTimeout(() => (notice.hidden = true), kNoticeShownMs);
}

// On a touch screen the keypad goes fullscreen with the arena.
const fullscreen = new Fullscreen(touchScreen ? document.documentElement : stage, tell);
for (const button of document.querySelectorAll(".fullscreen")) {
  button.addEventListener("click", (event) => {
    fullscreen.toggle();
    event.currentTarget.blur();
  });
}

waits.onHeld = () => audio.hold();
waits.onGoingOn = () => audio.goOn();

let playing = false;
let restarting = false;

player.isFullscreen = () => document.fullscreenElement !== null;
cue.enable(player.get("soundCues"));
player.onChange((name, value) => {
  if (name === "volume") audio.setVolume(value / 100);
  if (name === "soundCues") cue.enable(value);
  if (name === "fullscreen" && value !== player.isFullscreen()) fullscreen.toggle();
});
const playingGame = (call) => playing && window.Module && call(window.Module);
buildSettingsPanel(document.getElementById("settings-panel"), player, {
  chooseMachine: (name) => playingGame((game) => game.ccall("zoomling_choose_machine", null, ["string"], [name])),
  openMenu: () => playingGame((game) => game.ccall("zoomling_touch", null, ["string", "number"], ["Menu", 1])),
});
const replay = new SharedReplay(document.getElementById("replay"), location.href);
const sharing = new Sharing(document.querySelectorAll(".share"), tell);

// Each key of the touch keypad goes to the game by its name, pressed and let go; a finger that
// slides off its key still holds it until lifted. Between games a tap starts the next.
for (const button of document.querySelectorAll("#keypad [data-key]")) {
  const touch = (pressed) => {
    window.Module.ccall("zoomling_touch", null, ["string", "number"], [button.dataset.key, pressed ? 1 : 0]);
  };
  button.addEventListener("pointerdown", (event) => {
    event.preventDefault();
    if (!playing) {
      overlay.go();
      return;
    }
    button.setPointerCapture(event.pointerId);
    button.classList.add("held");
    touch(true);
  });
  const letGo = () => {
    if (!button.classList.contains("held")) return;
    button.classList.remove("held");
    if (playing) touch(false);
  };
  for (const type of ["pointerup", "pointercancel", "lostpointercapture"]) button.addEventListener(type, letGo);
}

let lastProgress = [0, null];
function showProgress(received, total) {
  lastProgress = [received, total];
  overlay.loading(received, total);
}

let program = null;
let programReady = false;
function load() {
  programReady = false;
  program = loadProgram(showProgress);
  program.then(
    () => {
      programReady = true;
      overlay.loaded();
    },
    () => {},
  );
  return program;
}

function failed(error) {
  playing = false;
  console.warn(`Zoomling could not start: ${error.message}`);
  overlay.failed(error.message, () => {
    overlay.show("Loading Zoomling\u2026");
    load();
    play();
  });
}

// Another tab of this page that plays at the same time writes its own zom.bat at its end: the
// player is told, once a game, when one does.
function holdPlayingLock(gameOver) {
  if (!navigator.locks) return;
  navigator.locks.request(kPlayingLock, { ifAvailable: true }, (lock) => {
    if (!lock) {
      tell("Zoomling plays in another tab of this page too: the game that ends last keeps its settings in zom.bat");
      return undefined;
    }
    return gameOver;
  });
}

async function play() {
  let loaded;
  let watched;
  try {
    [loaded] = await Promise.all([program, audio.start(), files.load()]);
    if (replay.link) await replay.check(loaded);
    watched = replay.take();
  } catch (error) {
    failed(error);
    return;
  }
  audio.restart();
  let ended;
  const gameOver = new Promise((resolve) => (ended = resolve));
  const page = {
    sleep: (wait_ms, virtual_ms, resume) => waits.sleep(wait_ms, virtual_ms, resume),
    virtualMs: () => waits.virtualMs,
    wake: () => waits.wakeEarly(),
    showPicture: (rows_rgba, width, height, firstRow, rows) => presenter.show(rows_rgba, width, height, firstRow, rows),
    framePeriodMs: () => presenter.framePeriodMs,
    padSeen,
    audio,
    toggleFullscreen: () => fullscreen.toggle(),
    showText: (text) => mirrorText(document.getElementById("screen-text"), text),
    files,
    shared: (link, recordingText) => sharing.shared(link, recordingText),
    replaying: (on) => {
      if (on) tell(kWatchingText);
      else if (watched) tell("You have the keys now");
    },
    menu,
    player,
    cue,
    restart: () => (restarting = true),
    tell,
    ended: () => {
      playing = false;
      audio.end();
      menu.close();
      cue.clear();
      ended();
      // "Restart now" in the menu starts the next game at once.
      const again = restarting;
      restarting = false;
      files.settled().then(() => (again ? play() : overlay.waitFor(kAgainText, play)));
    },
  };
  try {
    const instance = await loaded.createInstance({
      page,
      noInitialRun: true,
      preRun: [(module) => files.mount(module)],
      print: (text) => console.log(text),
      printErr: (text) => console.warn(text),
      onLoadError: failed,
    });
    window.Module = instance;
    overlay.hide();
    holdPlayingLock(gameOver);
    playing = true;
    const decoder = new TextDecoder("latin1");
    const gameNumbers =
      addressSettings.gameNumbers ??
      gameArguments(location.href, () => {
        const path = "/zoomling/zom.bat";
        return instance.FS.analyzePath(path).exists ? decoder.decode(instance.FS.readFile(path)) : null;
      });
    const replayOptions = watched ? ["--replay", watched] : [];
    instance.callMain([...replayOptions, ...player.options(), "--", ...gameNumbers]);
  } catch (error) {
    failed(error);
  }
}

if (addressSettings.problems.length > 0) tell(`Left out of the address: ${addressSettings.problems.join("; ")}.`);
load().catch(failed);
function begin() {
  if (player.get("fullscreen")) fullscreen.toggle();
  if (!programReady) {
    overlay.show("Loading Zoomling\u2026");
    overlay.loading(...lastProgress);
  }
  play();
}
overlay.waitFor(replay.link ? kWatchText : kStartText, begin);
if (replay.link) {
  program
    .then((loaded) => replay.check(loaded))
    .then(() => {
      if (!replay.link && overlay.waiting) overlay.waitFor(kBadLinkText, begin);
    })
    .catch(() => {});
}

askToKeepStorage(document.getElementById("storage-kept"));
if ("serviceWorker" in navigator) {
  navigator.serviceWorker
    .register("service_worker.js")
    .then((registration) => offerUpdates(registration, document.getElementById("update"), tell))
    .catch((error) => console.warn(`Not kept for offline play: ${error}`));
}
