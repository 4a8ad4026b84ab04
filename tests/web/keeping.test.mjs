// What the page keeps at the edges: a game ended with QUIT leaves no automatic savegame and the
// next visit offers no Resume; a store the browser aborts is made again at the next command,
// even one that writes nothing; a savegame uploaded before any command is kept through a reload
// and found by LOAD.
import assert from 'node:assert/strict';
import path from 'node:path';
import {test} from 'node:test';

import * as web from './support.mjs';

const toTower = '\r\r\rwest\rtake matches\rsearch coat\reast\runlock door\rnorth\r';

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

const autosave = 'lighthouse/autosave/game.sav';

test('QUIT, then a reload offers no Resume and keeps no automatic savegame', () =>
    withSite(async (url, browser) => {
  const page = await web.open(browser, url);
  await web.settled(page);
  await web.typeKeys(page, toTower);
  await web.stored(page);
  assert.match(await web.storedFile(page, autosave), /tower/i);
  await web.typeKeys(page, 'quit\r');
  assert.equal(await web.state(page), 'ended');
  await web.stored(page);
  assert.equal(await web.storedFile(page, autosave), null);
  await page.reload();
  await web.settled(page);
  assert.ok(await page.$eval('#kovarn-choice', (e) => e.hidden), 'no Resume offered');
  web.assertNoErrors(page);
}));

test('a store the browser aborts is made at the next command that writes nothing', () =>
    withSite(async (url, browser) => {
  const page = await web.open(browser, url);
  await web.settled(page);
  await web.typeKeys(page, '\r\r\r');
  await web.stored(page);
  // The next transaction that writes is aborted by the browser (as when its disk is full).
  await page.evaluate(() => {
    const open = IDBDatabase.prototype.transaction;
    IDBDatabase.prototype.transaction = function (names, mode, ...rest) {
      const transaction = open.call(this, names, mode, ...rest);
      if (mode === 'readwrite' && !window.abortedOnce) {
        window.abortedOnce = true;
        queueMicrotask(() => transaction.abort());
      }
      return transaction;
    };
  });
  await web.typeKeys(page, 'west\r');
  await web.stored(page);
  assert.ok(await page.evaluate(() => window.abortedOnce));
  assert.doesNotMatch(await web.storedFile(page, autosave), /cottage/i, 'not stored yet');
  assert.match(await page.$eval('#kovarn-storage-notice', (e) => e.textContent),
               /could not be stored/);
  await web.typeKeys(page, 'look\r');  // writes nothing of its own
  await web.stored(page);
  assert.match(await web.storedFile(page, autosave), /cottage/i);
  assert.ok(await page.$eval('#kovarn-storage-notice', (e) => e.hidden), 'the notice is gone');
  web.assertNoErrors(page);
}));

test('a savegame uploaded, then a reload before any command: LOAD finds it', () =>
    withSite(async (url, browser) => {
  const page = await web.open(browser, url);
  await web.settled(page);
  await web.typeKeys(page, toTower + 'save keeper\r');
  await page.click('#kovarn-download-save');
  const file = path.join(browser.downloads, 'lighthouse-KEEPER.kovarn-save');
  await web.downloaded(file);

  const other = await web.launch();
  try {
    const fresh = await web.open(other, url);
    await web.settled(fresh);
    const [chooser] = await Promise.all([fresh.waitForFileChooser(),
                                         fresh.click('#kovarn-upload-save')]);
    await chooser.accept([file]);
    await fresh.waitForFunction(() => /LOAD KEEPER/.test(
        document.getElementById('kovarn-notice').textContent));
    await web.stored(fresh);
    await fresh.reload();
    await web.settled(fresh);
    await web.typeKeys(fresh, '\r\r\rload keeper\r');
    web.assertInOrder(await web.transcript(fresh), ['load keeper', 'Tower Base', '| 20/100']);
    web.assertNoErrors(fresh);
  } finally {
    await other.close();
  }
  web.assertNoErrors(page);
}));
