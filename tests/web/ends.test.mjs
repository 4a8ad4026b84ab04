// How the page ends and starts again: Break (Ctrl+C on the keyboard) ends the program with
// status 130 and the page offers a new start, which plays again; with IndexedDB missing or
// refused the page says so and still plays; the editor page runs kovarn-gfx and downloads the
// drawing it saved last.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {test} from 'node:test';

import * as web from './support.mjs';

async function withSite(body) {
  const server = await web.serve(web.publishSample());
  const browser = await web.launch();
  try {
    await body(server.url, browser);
  } finally {
    await browser.close();
    await server.close();
  }
}

test('Break ends the program and the page offers a new start', () =>
    withSite(async (url, browser) => {
  const page = await web.open(browser, url + 'index.html');
  await web.settled(page);
  await web.typeKeys(page, '\r\r\r');
  await page.focus('#kovarn-screen');
  await page.keyboard.type('look');
  await page.keyboard.down('Control');
  await page.keyboard.press('c');
  await page.keyboard.up('Control');
  await web.settled(page);
  assert.equal(await web.state(page), 'ended');
  assert.equal(await page.evaluate(() => kovarn.exitStatus), 130);
  assert.match(await web.transcript(page), /Keeper> \*Break\*\n$/);
  assert.match(await page.$eval('#kovarn-end-text', (e) => e.textContent), /Break/);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'kovarn-restart');

  await page.keyboard.press('Enter');  // the focused "Start again"
  await page.waitForSelector('#kovarn-resume', {visible: true});
  await page.keyboard.press('Tab');
  await page.keyboard.press('Enter');  // "New game"
  await web.settled(page);
  assert.equal(await web.state(page), 'waiting');
  web.assertInOrder(await web.transcript(page), ['Kovarn v0.30b', 'lighthouse\n',
                                                 'loaded successfully']);
  await web.typeKeys(page, '\r\r\rquit\r');
  assert.equal(await page.evaluate(() => kovarn.exitStatus), 0);
  web.assertNoErrors(page);
}));

// No IndexedDB at all, one that throws when touched, and one that refuses to open: each time
// the page says that nothing will be kept, and the game reaches its first room.
const refusals = {
  'no IndexedDB': () => {
    delete window.indexedDB;
    Object.defineProperty(window, 'indexedDB', {value: undefined});
  },
  'IndexedDB throws': () => {
    Object.defineProperty(window, 'indexedDB', {get() { throw new Error('refused'); }});
  },
  'IndexedDB refuses to open': () => {
    IDBFactory.prototype.open = function () {
      const request = {};
      setTimeout(() => {
        request.error = new DOMException('refused', 'UnknownError');
        request.onerror?.();
      }, 10);
      return request;
    };
  },
};
for (const [name, refuse] of Object.entries(refusals)) {
  test('storage refused is said on the page, and play goes on: ' + name, () =>
      withSite(async (url, browser) => {
    const page = await browser.newPage();
    page.errors = [];
    page.on('pageerror', (error) => page.errors.push(error.message));
    await page.evaluateOnNewDocument(refuse);
    await page.goto(url + 'index.html');
    await web.settled(page);
    assert.match(await page.$eval('#kovarn-storage-notice', (e) => e.hidden ? '' : e.textContent),
                 /nothing will be kept/);
    await web.typeKeys(page, '\r\r\rwest\r');
    assert.match(await web.transcript(page), /Keeper's Cottage/);
    assert.deepEqual(page.errors, []);
  }));
}

test('the editor page saves a drawing and downloads it', () => withSite(async (url, browser) => {
  const page = await web.open(browser, url + 'editor.html');
  await web.settled(page);
  await page.waitForFunction(() => kovarn.state === 'waiting');
  // A segment from the start point 50 pixels to the right, saved as "pic".
  await web.typeKeys(page, 't' + 'pddddd' + 't' + 'u' + 'pic\r');
  await page.waitForFunction(() => kovarn.transcript.includes('pic\n'));
  await web.stored(page);
  await page.click('#kovarn-download-drawing');
  const file = path.join(browser.downloads, 'pic.gfx');
  await web.downloaded(file);
  const drawing = fs.readFileSync(file, 'latin1');
  assert.equal(drawing, '300 120 350 120 015\r\n');  // from the start point, 50 to the right
  await web.typeKeys(page, 'my\r');
  await page.waitForFunction(() => kovarn.state === 'ended');
  assert.equal(await page.evaluate(() => kovarn.exitStatus), 0);
  web.assertNoErrors(page);
}));
