// The page's address carries settings: the adapter the game detects, and a parameter it cannot
// use named in the page and left out, the game starting all the same.

import assert from "node:assert/strict";
import { test } from "node:test";

import { openPage, servedPage, start, waitForCanvas } from "./support.mjs";

const served = servedPage();

async function startedAt(search) {
  const context = await served.browser.newContext();
  const { page, errors } = await openPage(context, served.url + search);
  await start(page);
  return { context, page, errors };
}

test("?adapter=cga shows the CGA's picture of 640 x 200 and ?adapter=ega the EGA's of 640 x 350", async () => {
  for (const [adapter, height] of [
    ["cga", 200],
    ["ega", 350],
  ]) {
    const { context, page, errors } = await startedAt(`?adapter=${adapter}&machine=486`);
    await waitForCanvas(page, `the ${adapter} picture`, (pixels) => pixels.width === 640 && pixels.height === height);
    assert.equal(await page.locator("#notice").isHidden(), true);
    assert.deepEqual(errors, []);
    await context.close();
  }
});

test("a bad parameter is named in the page and left out, and the good ones still count", async () => {
  const { context, page, errors } = await startedAt("?machine=8086&volume=300&colour=red&adapter=ega");
  const notice = await page.locator("#notice").textContent();
  assert.match(notice, /machine=8086 is not valid/);
  assert.match(notice, /volume=300 is not valid/);
  assert.match(notice, /"colour" is not a setting/);
  assert.doesNotMatch(notice, /adapter=/);
  await waitForCanvas(page, "the EGA picture", (pixels) => pixels.width === 640 && pixels.height === 350);
  assert.deepEqual(errors, []);
  await context.close();
});
