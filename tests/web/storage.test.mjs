// What the page keeps in IndexedDB: a SAVE survives reloading the page and LOADs again; a game
// left in the middle comes back with Resume in the same room with the same score, inventory and
// timers, and plays on exactly as an uninterrupted game; a savegame downloaded from one browser
// uploads into another (in Chromium and in Firefox); two games published on one site keep their
// own.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {test} from 'node:test';

import * as web from './support.mjs';

// After the game's name: the loading message and the introduction's two pages, then to the
// tower's base with matches and the key (score 20).
const toTower = '\r\r\rwest\rtake matches\rsearch coat\reast\runlock door\rnorth\r';

async function newGame(page) {
  await page.waitForSelector('#kovarn-new-game', {visible: true});
  await page.click('#kovarn-new-game');
  await web.settled(page);
}

for (const kind of web.browsers) {
test(kind + ': SAVE, reload, LOAD', async () => {
  const server = await web.serve(web.publishSample());
  const browser = await web.launch(kind);
  try {
    let page = await web.open(browser, server.url);
    await web.settled(page);
    await web.typeKeys(page, toTower + 'save keeper\r');
    await web.stored(page);
    assert.deepEqual(await page.$$eval('#kovarn-savegames option', (o) => o.map((e) => e.value)),
                     ['KEEPER']);  // commands are upper-cased
    await page.reload();
    await newGame(page);
    await web.typeKeys(page, '\r\r\rload keeper\rinv\r');
    web.assertInOrder(await web.transcript(page),
                      ["Keeper's Yard", '| 0/100', 'load keeper', 'Tower Base', '| 20/100',
                       'You are carrying: matches, brass key.']);

    // Download it, and upload it into a browser that has never seen the game.
    await page.click('#kovarn-download-save');
    const file = path.join(browser.downloads, 'lighthouse-KEEPER.kovarn-save');
    await web.downloaded(file);
    web.assertNoErrors(page);
    const other = await web.launch(kind);
    try {
      const fresh = await web.open(other, server.url + 'index.html');
      await web.settled(fresh);
      const [chooser] = await Promise.all([fresh.waitForFileChooser(),
                                           fresh.click('#kovarn-upload-save')]);
      await chooser.accept([file]);
      await fresh.waitForFunction(() => document.getElementById('kovarn-notice').textContent);
      assert.match(await fresh.$eval('#kovarn-notice', (e) => e.textContent), /LOAD KEEPER/);
      await fresh.focus('#kovarn-screen');
      await web.typeKeys(fresh, '\r\r\rload keeper\r');
      web.assertInOrder(await web.transcript(fresh), ['load keeper', 'Tower Base', '| 20/100']);
      web.assertNoErrors(fresh);
    } finally {
      await other.close();
    }
  } finally {
    await browser.close();
    await server.close();
  }
});

test(kind + ': reload in the middle of a game and Resume', async () => {
  const server = await web.serve(web.publishSample());
  const browser = await web.launch(kind);
  try {
    let page = await web.open(browser, server.url + 'index.html');
    await web.settled(page);
    await web.typeKeys(page, toTower);
    await web.stored(page);
    const inventory = await web.storedFile(page, 'lighthouse/autosave/game.inv');
    const timers = await web.storedFile(page, 'lighthouse/autosave/game.tim');
    assert.match(inventory, /brass key/);
    assert.match(timers, /SHIP1/);
    // Only the savegames are kept: kovarn's working files and the game's own files (which come
    // from its pack at every start) are not.
    for (const file of ['inv', 'tim', 'lighthouse/int.vor', 'lighthouse/autosave']) {
      assert.equal(await web.storedFile(page, file), null, file + ' is not stored');
    }
    assert.equal(await web.storedFile(page, 'lighthouse/saves/game.sav'), null,
                 'the automatic savegame is not among the player\'s');

    await page.reload();
    await page.waitForSelector('#kovarn-resume', {visible: true});
    assert.equal(await web.state(page), 'loading');
    await page.click('#kovarn-resume');
    await web.settled(page);
    const resumed = await web.transcript(page);
    web.assertInOrder(resumed, ['Tower Base', '| 20/100', 'Keeper>']);
    assert.ok(!resumed.includes('Kovarn v0.30b'), 'no start-up pages');
    await web.stored(page);
    assert.equal(await web.storedFile(page, 'lighthouse/autosave/game.inv'), inventory);
    assert.equal(await web.storedFile(page, 'lighthouse/autosave/game.tim'), timers);

    // Play on past the ship's timer: the page shows what an uninterrupted game shows.
    const more = 'inv\r' + 'wait\r'.repeat(36);
    await web.typeKeys(page, more);
    const native = web.runNative('lighthouse\r' + toTower + more);
    const tail = (text) => text.slice(text.lastIndexOf('north\n') + 6);
    const played = (await web.transcript(page)).slice(resumed.length);
    assert.ok(played.length > 1000);
    assert.equal(played, tail(native.transcript).slice(tail(native.transcript).indexOf('inv\n')));
    web.assertNoErrors(page);
  } finally {
    await browser.close();
    await server.close();
  }
});

}

test('two games on one site keep their own savegames', async () => {
  const site = web.scratchFolder('two');
  for (const name of ['one', 'two']) fs.cpSync(web.publishSample(), path.join(site, name),
                                              {recursive: true});
  const server = await web.serve(site);
  const browser = await web.launch();
  try {
    const one = await web.open(browser, server.url + 'one/index.html');
    await web.settled(one);
    await web.typeKeys(one, toTower + 'save keeper\r');
    await web.stored(one);
    const two = await web.open(browser, server.url + 'two/');
    await web.settled(two);
    assert.ok(await two.$eval('#kovarn-choice', (e) => e.hidden), 'no game in progress here');
    await web.typeKeys(two, '\r\r\rload keeper\r');
    assert.match(await web.transcript(two), /Savegame KEEPER not found\./);
    assert.equal(await web.storedFile(two, 'lighthouse/saves/KEEPER.sav'), null);
    assert.match(await web.storedFile(one, 'lighthouse/saves/KEEPER.sav'), /tower/);
    web.assertNoErrors(one);
    web.assertNoErrors(two);
  } finally {
    await browser.close();
    await server.close();
  }
});

test('a command that writes nothing stores nothing; a move stores the automatic savegame',
     async () => {
  const server = await web.serve(web.publishSample());
  const browser = await web.launch();
  try {
    const page = await web.open(browser, server.url);
    await web.settled(page);
    await web.typeKeys(page, '\r\r\r');
    await web.stored(page);
    await page.evaluate(() => {
      window.stores = 0;
      new MutationObserver(() => {
        if (document.body.dataset.storing === 'yes') ++window.stores;
      }).observe(document.body, {attributes: true, attributeFilter: ['data-storing']});
    });
    for (const command of ['look\r', 'inv\r', 'look\r']) await web.typeKeys(page, command);
    await web.stored(page);
    assert.equal(await page.evaluate(() => window.stores), 0, 'LOOK and INV store nothing');
    await web.typeKeys(page, 'west\r');
    await web.stored(page);
    assert.ok(await page.evaluate(() => window.stores) > 0, 'the move is stored');
    assert.match(await web.storedFile(page, 'lighthouse/autosave/game.sav'), /cottage/i);
    web.assertNoErrors(page);
  } finally {
    await browser.close();
    await server.close();
  }
});
