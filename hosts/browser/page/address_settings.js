// The settings a page address carries: ?machine=486&adapter=ega&volume=30&fullscreen=1 and the
// game's own numbers, &delay=30&precision=1.5, which reach it as its command line (args is
// launch.js's). A parameter that cannot be used is named and left out; the others still count.

const kMachines = ["286", "386", "486", "pentium"];
const kAdapters = ["vga", "ega", "cga", "cga4", "herc", "att", "pc3270", "none"];
const kDefaultVolumePercent = 40;

const kParameters = {
  machine: (value) => (kMachines.includes(value) ? { machine: value } : null),
  adapter: (value) => (kAdapters.includes(value) ? { adapter: value } : null),
  volume: (value) => (/^\d+$/.test(value) && Number(value) <= 100 ? { volume: Number(value) } : null),
  fullscreen: (value) => (value === "0" || value === "1" ? { fullscreen: value === "1" } : null),
  delay: (value) => (/^-?\d+$/.test(value) ? { delay: value } : null),
  precision: (value) => (/^\d+(\.\d+)?$/.test(value) ? { precision: value } : null),
  args: () => ({}),
};

const kExpected = {
  machine: kMachines.join(", "),
  adapter: kAdapters.join(", "),
  volume: "a whole number from 0 to 100",
  fullscreen: "0 or 1",
  delay: "a whole number of milliseconds",
  precision: "a number such as 1.5",
};

export { kMachines, kAdapters, kDefaultVolumePercent };

// The player's settings the address gives (chosen: machine, adapter, volume in percent,
// fullscreen, each only where given), the game's two numbers if it gives them (else null), and
// one line for each parameter left out.
export function readAddressSettings(search) {
  const settings = {
    chosen: {},
    gameNumbers: null,
    problems: [],
  };
  let delay = null;
  let precision = null;
  for (const [name, value] of new URLSearchParams(search)) {
    const read = Object.hasOwn(kParameters, name) ? kParameters[name](value) : undefined;
    if (read === undefined) {
      settings.problems.push(`"${name}" is not a setting of the page (${Object.keys(kParameters).join(", ")})`);
    } else if (read === null) {
      settings.problems.push(`${name}=${value} is not valid: expected ${kExpected[name]}`);
    } else {
      for (const name of ["machine", "adapter", "volume", "fullscreen"]) {
        if (read[name] !== undefined) settings.chosen[name] = read[name];
      }
      if (read.delay !== undefined) delay = read.delay;
      if (read.precision !== undefined) precision = read.precision;
    }
  }
  // The game takes both of its numbers or neither; one alone stands for the other's default.
  if (delay !== null || precision !== null) settings.gameNumbers = [delay ?? "50", precision ?? "2.0"];
  return settings;
}
