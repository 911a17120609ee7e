// A shared replay in the page's address (`#r=...`): checked by the program's own verification
// in an instance of its own before anything plays, its verified outcome shown beside the
// picture, and then watched (`--replay`) until the player takes over. A link that cannot be
// played is said so and plays nothing.

const kLinkMarker = "#r=";

function seconds(ms) {
  return `${(Number(ms) / 1000).toFixed(3)} s`;
}

function row(list, term, value) {
  const name = document.createElement("dt");
  name.textContent = term;
  const text = document.createElement("dd");
  text.textContent = value;
  list.append(name, text);
}

export class SharedReplay {
  // panel: where the outcome or the link's fault is shown; address: the page's.
  constructor(panel, address) {
    this.panel = panel;
    const hash = new URL(address).hash;
    this.link = hash.startsWith(kLinkMarker) ? hash : null;
    this.problem = null;
    this.outcome = null;
    this.checked = null;
  }

  // Runs `--verify` once, in a fresh instance of the loaded program; resolves when it is known
  // whether the link plays.
  check(loaded) {
    this.checked ??= this.verify(loaded);
    return this.checked;
  }

  async verify(loaded) {
    const printed = [];
    const complaints = [];
    const instance = await loaded.createInstance({
      page: {},
      noInitialRun: true,
      print: (text) => printed.push(text),
      printErr: (text) => complaints.push(text),
    });
    const status = instance.callMain(["--verify", this.link]);
    if (status === 0) {
      this.outcome = JSON.parse(printed.join("\n"));
    } else if (status !== 1) {
      const reason = complaints.join(" ").replace(/^zoomer: --verify:? */, "").replace(/; nothing is played$/, "");
      this.problem = reason || `its check ended with status ${status}`;
      this.link = null;
    }
    this.show();
  }

  // The link to play next, once: a new game after it is the player's own, and the panel goes
  // (the key table comes back in its place).
  take() {
    const link = this.link;
    this.link = null;
    if (!link) this.panel.hidden = true;
    return link;
  }

  show() {
    this.panel.replaceChildren();
    const heading = document.createElement("h2");
    heading.textContent = "Shared replay";
    this.panel.append(heading);
    this.panel.hidden = false;
    const text = document.createElement("p");
    if (this.problem) {
      this.panel.classList.add("bad-link");
      this.panel.setAttribute("role", "alert");
      text.textContent = `This replay link cannot be played: ${this.problem}.`;
      this.panel.append(text);
      return;
    }
    if (!this.outcome) {
      text.textContent = "No verified result: the recording ends before its match does.";
      this.panel.append(text);
      return;
    }
    const outcome = this.outcome;
    heading.textContent = "Shared replay, verified";
    const list = document.createElement("dl");
    row(list, "result", outcome.verdict);
    if (outcome.verdict !== "no match") {
      row(list, "player's thrust", `${outcome.player_thrust.toFixed(1)} m/s²`);
      row(list, "orb's thrust", `${outcome.orb_thrust.toFixed(1)} m/s²`);
      row(list, "points", String(outcome.points));
      row(list, "time to the verdict", seconds(outcome.verdict_ms));
    }
    row(list, "machine", outcome.machine);
    if (outcome.verdict !== "no match") {
      row(list, "delay", `${outcome.delay_ms} ms`);
      row(list, "precision", String(outcome.precision));
    }
    this.panel.append(list);
    this.panel.dataset.verdict = outcome.verdict;
  }
}
