// Two tabs of one game never lose a savegame. With Web Locks the second tab says that the game
// is open in another tab and takes it over when asked: the first stores its files and stops.
// Without them both tabs play, each storing only the files it changed, so neither writes its
// folder over the other's. Either way a third tab, opened once both are closed, loads the
// savegames made in both. After a command the page stores only the savegame files it changed.
import assert from 'node:assert/strict';
import {test} from 'node:test';

import * as web from './support.mjs';

// After the game's name: the loading message and the introduction's two pages, then to the
// tower's base with matches and the key (score 20).
const toTower = '\r\r\rwest\rtake matches\rsearch coat\reast\runlock door\rnorth\r';

async function withSite(body) {
  const server = await web.serve(web.publishSample());
  const browser = await web.launch();
  try {
    await body(server.url + 'index.html', browser);
  } finally {
    await browser.close();
    await server.close();
  }
}

async function newGameIfAsked(page) {
  await page.waitForFunction(() => kovarn.state === 'waiting' ||
                                   !document.getElementById('kovarn-choice').hidden);
  if (await page.$eval('#kovarn-choice', (e) => !e.hidden)) {
    await page.click('#kovarn-new-game');
  }
  await web.settled(page);
}

async function loadsInAThirdTab(browser, url, names) {
  const third = await web.open(browser, url);
  await newGameIfAsked(third);
  await web.typeKeys(third, '\r\r\r' + names.map((name) => 'load ' + name + '\r').join(''));
  const shown = await web.transcript(third);
  assert.ok(!shown.includes('not found'), shown.slice(-400));
  web.assertInOrder(shown, names.flatMap((name) => ['load ' + name, '| 20/100']));
  web.assertNoErrors(third);
}

test('a second tab takes the game over, and the savegames of both are kept', () =>
    withSite(async (url, browser) => {
  const first = await web.open(browser, url);
  await web.settled(first);
  await web.typeKeys(first, toTower + 'save one\r');
  await web.stored(first);

  const second = await web.open(browser, url);
  await second.waitForSelector('#kovarn-play-here', {visible: true});
  assert.match(await second.$eval('#kovarn-elsewhere', (e) => e.textContent),
               /open in another tab/);
  assert.equal(await web.state(second), 'loading');
  await second.click('#kovarn-play-here');
  await first.waitForSelector('#kovarn-play-here', {visible: true});
  assert.match(await first.$eval('#kovarn-elsewhere', (e) => e.textContent),
               /now played in another tab/);
  await newGameIfAsked(second);
  await web.typeKeys(second, toTower + 'save two\rwest\r');
  await web.stored(second);
  // The first tab, given up, answers no keys and stores nothing more.
  await first.evaluate(() => kovarn.type('quit\r'));
  assert.equal(await web.state(first), 'loading');
  web.assertNoErrors(first);
  web.assertNoErrors(second);
  await first.close();
  await second.close();
  await loadsInAThirdTab(browser, url, ['one', 'two']);
}));

test('without Web Locks two tabs play side by side, and the savegames of both are kept', () =>
    withSite(async (url, browser) => {
  const tabs = [];
  for (let i = 0; i < 2; ++i) {
    const page = await browser.newPage();
    page.errors = [];
    page.on('pageerror', (error) => page.errors.push(error.message));
    await page.evaluateOnNewDocument(() => {
      Object.defineProperty(Navigator.prototype, 'locks', {value: undefined});
      delete Navigator.prototype.locks;
    });
    await page.goto(url);
    await web.settled(page);
    tabs.push(page);
  }
  await web.typeKeys(tabs[0], toTower + 'save one\r');
  await web.stored(tabs[0]);
  await web.typeKeys(tabs[1], toTower + 'save two\r');
  await web.stored(tabs[1]);
  await web.typeKeys(tabs[0], 'south\r');
  await web.stored(tabs[0]);
  for (const page of tabs) {
    assert.deepEqual(page.errors, []);
    await page.close();
  }
  await loadsInAThirdTab(browser, url, ['one', 'two']);
}));

test('after a command the page stores only the savegame files it changed', () =>
    withSite(async (url, browser) => {
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(() => {
    window.storedPaths = [];
    const put = IDBObjectStore.prototype.put;
    IDBObjectStore.prototype.put = function (value, key) {
      window.storedPaths.push(key);
      return put.call(this, value, key);
    };
  });
  await page.goto(url);
  await web.settled(page);
  await web.typeKeys(page, '\r\r\r');
  await web.stored(page);
  // The game's own files come from its pack at every start: none is stored, nor kovarn's
  // working files, only the savegames.
  const first = await page.evaluate(() => window.storedPaths.splice(0));
  assert.deepEqual(first.filter((key) => !/^\/kovarn\/lighthouse\/(autosave|saves)\//.test(key)),
                   [], 'only the savegames are stored on the first visit');
  const after = async (keys) => {
    await web.typeKeys(page, keys);
    await web.stored(page);
    return (await page.evaluate(() => window.storedPaths.splice(0)))
        .map((key) => key.replace(/^\/kovarn\//, '')).sort();
  };
  assert.deepEqual(await after('look\r'), [], 'LOOK changes nothing');
  // Of the automatic savegame's three files, those whose bytes changed: the room is in its
  // record, the items carried in its inventory copy.
  const autosave = (...suffixes) => suffixes.map((suffix) => 'lighthouse/autosave/game.' + suffix);
  assert.deepEqual(await after('west\r'), autosave('sav'));
  assert.deepEqual(await after('take matches\r'), autosave('inv', 'sav'));
  const saved = await after('save one\r');
  // SAVE counts as a step, which the automatic savegame keeps.
  assert.deepEqual(saved, [...autosave('sav'), 'lighthouse/saves/ONE.inv',
                           'lighthouse/saves/ONE.sav', 'lighthouse/saves/ONE.tim']);
}));
