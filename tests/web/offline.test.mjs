// Offline and installable: after the first visit the service worker keeps the page and its
// game, so a second visit with the server gone plays; a new publish is fetched whole into a new
// cache and played from the visit after (never old and new files mixed), and the old cache is
// removed; the web app manifest names the game and its icon loads.
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import {test} from 'node:test';

import * as web from './support.mjs';

// A new game, once the page has asked whether to resume (when it has a game to resume).
async function newGame(page) {
  await page.waitForFunction(() => kovarn.state === 'waiting' ||
                                   !document.getElementById('kovarn-choice').hidden);
  if (await page.$eval('#kovarn-choice', (e) => !e.hidden)) await page.click('#kovarn-new-game');
  await web.settled(page);
}

// Opens the page, starts a new game, goes to the first room (where the page registers its
// service worker) and waits until the service worker controls the page.
async function visit(browser, url) {
  const page = await web.open(browser, url);
  await newGame(page);
  await web.typeKeys(page, '\r\r\r');
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, {timeout: 20000});
  return page;
}

function publishInto(game, out) {
  execFileSync(web.kovarnAuthor, ['publish', '--frontend', web.frontend, game, out],
               {stdio: ['ignore', 'ignore', 'inherit']});
}


test('a second visit with the server gone plays from the service worker', async () => {
  const site = web.publishSample();
  const server = await web.serve(site);
  const browser = await web.launch();
  try {
    const first = await visit(browser, server.url);
    const manifest = await first.evaluate(async () => {
      const link = document.querySelector('link[rel="manifest"]');
      const read = await (await fetch(link.href)).json();
      const icon = await fetch(new URL(read.icons[0].src, link.href));
      return {name: read.name, start: read.start_url, icon: icon.ok,
              type: icon.headers.get('Content-Type')};
    });
    assert.deepEqual(manifest, {name: 'The Lighthouse', start: './', icon: true,
                                type: 'image/svg+xml'});
    await first.close();
    await server.close();  // the network is gone: nothing answers at the address

    const second = await web.open(browser, server.url);
    await newGame(second);
    await web.typeKeys(second, '\r\r\rwest\r');
    assert.match(await web.transcript(second), /Keeper's Cottage/);
    web.assertNoErrors(second);
  } finally {
    await browser.close();
  }
});

test('a new publish replaces the cache whole, from the next visit', async () => {
  const folder = path.join(web.scratchFolder('republished'), 'site');
  publishInto(path.join(web.sourceDir, 'games/lighthouse'), folder);
  const server = await web.serve(folder);
  const browser = await web.launch();
  const yardText = async (page) => {
    return (await web.transcript(page)).match(/You stand in the (\w+) yard/)[1];
  };
  try {
    const first = await visit(browser, server.url);
    assert.equal(await yardText(first), 'walled');
    await first.close();

    publishInto(web.changedSampleGame(), folder);
    // This visit still plays the kept files, all of them, while the new ones are fetched.
    const second = await visit(browser, server.url);
    assert.equal(await yardText(second), 'walled');
    await second.waitForFunction(() => /new version/.test(
        document.getElementById('kovarn-notice').textContent), {timeout: 20000});
    web.assertNoErrors(second);
    await second.close();

    const third = await visit(browser, server.url);
    assert.equal(await yardText(third), 'NEW');
    const caches = await third.evaluate(async () =>
        (await window.caches.keys()).filter((name) => name.startsWith('kovarn ')));
    assert.equal(caches.length, 1, 'the old cache is gone: ' + caches);
    web.assertNoErrors(third);
  } finally {
    await browser.close();
    await server.close();
  }
});
