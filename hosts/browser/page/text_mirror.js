// The game's text screens (the help's pages, the description check and its prompt, the goodbye)
// as text in a live region, which the browser's accessibility tree holds and screen readers read
// out as it changes; the canvas alone is pixels.

export function mirrorText(region, text) {
  // Rows without their trailing blanks, and no blank rows at the end.
  region.textContent = text
    .split("\n")
    .map((row) => row.trimEnd())
    .join("\n")
    .trimEnd();
}
