// The page's text screens in the accessibility tree: a live region that holds the help's pages as
// they turn, for a screen reader; the canvas has a label and the page a language.

import assert from "node:assert/strict";
import { test } from "node:test";

import { kPatienceMs, openPage, servedPage, start } from "./support.mjs";

const served = servedPage();

async function regionText(page) {
  return (await page.locator("#screen-text").textContent()) ?? "";
}

// Polls the live region until it holds the text; the action, if any, runs between the polls.
async function waitForText(page, text, action) {
  const deadline = Date.now() + kPatienceMs;
  while (!(await regionText(page)).includes(text)) {
    if (Date.now() > deadline) throw new Error(`the live region never held "${text}"`);
    if (action) await action();
    await page.waitForTimeout(action ? 2000 : 100);
  }
}

test("after '?' the live region holds the help's page 1 of 7, and each page after PgDn", async () => {
  const context = await served.browser.newContext();
  const { page, errors } = await openPage(context, served.url);
  assert.equal(await page.getAttribute("html", "lang"), "en");
  assert.ok(await page.getAttribute("#screen", "aria-label"));
  assert.equal(await page.getAttribute("#screen-text", "aria-live"), "polite");
  await start(page);
  await page.keyboard.press("Space");
  // The help opens once the match takes keys.
  await waitForText(page, "Page 1 of 7", async () => {
    if ((await regionText(page)) === "") await page.keyboard.press("?");
  });
  for (let number = 2; number <= 7; ++number) {
    await page.keyboard.press("PageDown");
    await waitForText(page, `Page ${number} of 7`);
  }
  await page.keyboard.press("Escape");
  const deadline = Date.now() + kPatienceMs;
  while ((await regionText(page)) !== "" && Date.now() < deadline) await page.waitForTimeout(100);
  assert.equal(await regionText(page), "", "a graphics screen leaves the region empty");
  assert.deepEqual(errors, []);
  await context.close();
});

// Two arrows held together fire the diagonal between them: Up and Right give PgUp, which the help
// pager takes (it takes no arrow), and letting go fires no page turn of its own.
test("Up and Right held together give the up-right thruster's key, PgUp, which turns the help back", async () => {
  const context = await served.browser.newContext();
  const { page, errors } = await openPage(context, served.url);
  await start(page);
  await page.keyboard.press("Space");
  await waitForText(page, "Page 1 of 7", async () => {
    if ((await regionText(page)) === "") await page.keyboard.press("?");
  });
  await page.keyboard.press("PageDown");
  await page.keyboard.press("PageDown");
  await waitForText(page, "Page 3 of 7");
  await page.keyboard.down("ArrowUp");
  await page.keyboard.down("ArrowRight");
  await waitForText(page, "Page 2 of 7");
  await page.keyboard.up("ArrowRight");
  await page.keyboard.up("ArrowUp");
  await page.waitForTimeout(1000);
  assert.match(await regionText(page), /Page 2 of 7/);
  assert.deepEqual(errors, []);
  await context.close();
});
