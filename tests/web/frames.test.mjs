// Any frame: where storage and locks are refused (a frame sandboxed with allow-scripts alone,
// which gives the page an origin of its own; a browser that refuses this site's storage), the
// page says once, in plain words, that nothing will be kept, never that the game is open in
// another tab, and plays; in Chromium and in Firefox.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {test} from 'node:test';

import * as web from './support.mjs';

// Storage and locks refused as a browser refuses them, on the page itself.
function refuseEverything() {
  const refused = (what) => new DOMException('Access to ' + what + ' is denied in this context.',
                                             'SecurityError');
  for (const name of ['indexedDB', 'localStorage', 'sessionStorage']) {
    Object.defineProperty(window, name, {get() { throw refused(name); }});
  }
  navigator.locks.request = () => Promise.reject(refused('the Locks API'));
}

const cases = {
  'a frame sandboxed with allow-scripts': async (browser, url) => {
    const page = await web.open(browser, url + 'frame.html');
    const frame = await (await page.waitForSelector('iframe')).contentFrame();
    return {page, frame};
  },
  'storage and locks refused': async (browser, url) => {
    const page = await browser.newPage();
    page.errors = [];
    page.on('pageerror', (error) => page.errors.push(error.message));
    page.on('console', (message) => {
      if (message.type() === 'error') page.errors.push(message.text());
    });
    await page.evaluateOnNewDocument(refuseEverything);
    await page.goto(url);
    return {page, frame: page.mainFrame()};
  },
};

for (const kind of web.browsers) {
for (const [name, openPage] of Object.entries(cases)) {
  test(kind + ', ' + name + ': nothing will be kept, said once, and the game plays', async () => {
    const site = web.publishSample();
    fs.writeFileSync(path.join(site, 'frame.html'),
                     '<!DOCTYPE html><title>A game site</title><link rel="icon" href="data:,">\n' +
                     '<iframe sandbox="allow-scripts" src="index.html" width="1000" ' +
                     'height="900"></iframe>\n');
    const server = await web.serve(site, {cors: true});
    const browser = await web.launch(kind);
    try {
      const {page, frame} = await openPage(browser, server.url);
      await frame.waitForFunction(() => window.kovarn && kovarn.state === 'waiting',
                                  {timeout: 20000});
      const said = await frame.evaluate(() => [...document.querySelectorAll(
          '#kovarn-notice, #kovarn-storage-notice, .kovarn-question')]
          .filter((e) => !e.hidden).map((e) => e.textContent.trim()));
      assert.equal(said.length, 1, JSON.stringify(said));
      assert.match(said[0], /nothing will be kept/);
      assert.doesNotMatch(said[0], /Error|denied|context|\(/, 'in plain words');
      await frame.evaluate(() => kovarn.type('\r\r\rwest\r'));
      await frame.waitForFunction(() => kovarn.transcript.includes("Keeper's Cottage") &&
                                        kovarn.state === 'waiting');
      assert.ok(await frame.$eval('#kovarn-elsewhere', (e) => e.hidden),
                'never "open in another tab"');
      web.assertNoErrors(page);
    } finally {
      await browser.close();
      await server.close();
    }
  });
}
}

// A site that sandboxes the frame but does not let it fetch the game's files: the player is
// told in plain words, not with the browser's own error text.
test('a sandboxed frame whose site refuses its fetches says so in plain words', async () => {
  const site = web.publishSample();
  fs.writeFileSync(path.join(site, 'frame.html'),
                   '<!DOCTYPE html><title>A game site</title><link rel="icon" href="data:,">\n' +
                   '<iframe sandbox="allow-scripts" src="index.html" width="1000" ' +
                   'height="900"></iframe>\n');
  const server = await web.serve(site);
  const browser = await web.launch();
  try {
    const page = await web.open(browser, server.url + 'frame.html');
    const frame = await (await page.waitForSelector('iframe')).contentFrame();
    await frame.waitForFunction(
        () => document.querySelector('#kovarn-notice:not([hidden])')?.textContent
                  .includes('could not be loaded'),
        {timeout: 20000});
    const said = await frame.$eval('#kovarn-notice', (e) => e.textContent);
    assert.match(said, /its files could not be fetched from the site/);
    assert.doesNotMatch(said, /Failed to fetch|TypeError/);
  } finally {
    await browser.close();
    await server.close();
  }
});
