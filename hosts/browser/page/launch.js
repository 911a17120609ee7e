// The arguments a game starts with: those of the saved zom.bat (`zoomer DELAY PRECISION`, as the
// game writes it at its end), so that the next game plays with the settings last used, unless
// the page's address gives its own (`?args=70+2.67`; `?args=` for none).

const kArgumentsParameter = "args";

function words(text) {
  return text.split(/\s+/).filter((word) => word !== "");
}

// The arguments of the first line that calls zoomer; none from a file that has no such line.
export function argumentsOfBatchFile(text) {
  for (const line of text.split(/\r?\n/)) {
    const [command, ...rest] = words(line);
    if (command && /^zoomer(\.exe)?$/i.test(command)) return rest;
  }
  return [];
}

// readBatchFile() gives zom.bat's text, or null when there is none.
export function gameArguments(address, readBatchFile) {
  const parameters = new URL(address).searchParams;
  if (parameters.has(kArgumentsParameter)) return words(parameters.get(kArgumentsParameter));
  const text = readBatchFile();
  return text === null ? [] : argumentsOfBatchFile(text);
}
