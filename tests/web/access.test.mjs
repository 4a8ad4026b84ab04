// The page for keyboard and screen-reader users: axe-core finds no violation, in the screen
// view on a desktop and in the text view on a phone, also while a question is asked; a
// heading names the game; Tab reaches every control, the text view and the command field;
// keys given to kovarn.type() before the page is ready follow the game's name.
import assert from 'node:assert/strict';
import {createRequire} from 'node:module';
import {test} from 'node:test';

import * as web from './support.mjs';

const axePath = createRequire(import.meta.url).resolve('axe-core/axe.min.js');

async function violations(page) {
  if (!(await page.evaluate(() => 'axe' in window))) await page.addScriptTag({path: axePath});
  return page.evaluate(async () => {
    const result = await axe.run(document);
    return result.violations.map((v) => v.id + ': ' + v.nodes.map((n) => n.target).join(' '));
  });
}

test('axe-core finds no violation; Tab reaches the controls, the text and the field', async () => {
  const server = await web.serve(web.publishSample());
  const browser = await web.launch();
  try {
    const page = await web.open(browser, server.url + 'index.html');
    await web.settled(page);
    await web.typeKeys(page, '\r\r\rwest\r');
    assert.deepEqual(await violations(page), []);
    assert.equal(await page.$eval('h1', (e) => e.textContent), 'The Lighthouse');
    assert.deepEqual(await page.evaluate(() => ['header', 'nav', 'main'].map(
                         (name) => document.querySelectorAll(name).length)), [1, 1, 1]);

    const reached = new Set(['kovarn-view-switch']);
    await page.focus('#kovarn-view-switch');
    for (let i = 0; i < 20; ++i) {
      await page.keyboard.press('Tab');
      const id = await page.evaluate(() => document.activeElement.id);
      if (id === 'kovarn-screen') {
        // The screen takes Tab as a key of the game: Shift+Tab is the way on from it.
        reached.add(id);
        break;
      }
      reached.add(id);
    }
    for (const id of ['kovarn-view-switch', 'kovarn-download-transcript', 'kovarn-savegames',
                      'kovarn-upload-save', 'kovarn-screen']) {
      assert.ok(reached.has(id), id + ' is reached by Tab: ' + [...reached]);
    }
    await page.focus('#kovarn-screen');
    await page.keyboard.down('Shift');
    await page.keyboard.press('Tab');
    await page.keyboard.up('Shift');
    assert.notEqual(await page.evaluate(() => document.activeElement.id), 'kovarn-screen');
    const after = [];
    await page.focus('#kovarn-command-line');
    await page.keyboard.down('Shift');
    for (let i = 0; i < 2; ++i) {
      await page.keyboard.press('Tab');
      after.push(await page.evaluate(() => document.activeElement.id));
    }
    await page.keyboard.up('Shift');
    assert.deepEqual(after, ['kovarn-text', 'kovarn-screen']);
    assert.equal(await page.$eval('label[for="kovarn-command-line"]', (e) => e.textContent),
                 'Command');

    // On a phone, in the text view, with a question on the page.
    await page.setViewport({width: 390, height: 844, deviceScaleFactor: 3, isMobile: true,
                            hasTouch: true});
    await page.reload();
    await page.waitForSelector('#kovarn-choice', {visible: true});
    assert.deepEqual(await violations(page), []);
    await page.click('#kovarn-new-game');
    await web.settled(page);
    assert.deepEqual(await violations(page), []);
    web.assertNoErrors(page);
  } finally {
    await browser.close();
    await server.close();
  }
});

test('keys typed before the page is ready follow the game\'s name', async () => {
  const server = await web.serve(web.publishSample());
  const browser = await web.launch();
  try {
    const page = await browser.newPage();
    await page.evaluateOnNewDocument(() => {
      let kept = null;
      Object.defineProperty(window, 'kovarn', {
        configurable: true,
        get: () => kept,
        set: (value) => {
          kept = value;
          window.typedWhile = value.state;
          value.type('\r\r\rwest\r');
        }
      });
    });
    await page.goto(server.url + 'index.html');
    await web.settled(page);
    assert.equal(await page.evaluate(() => window.typedWhile), 'loading');
    const shown = await web.transcript(page);
    web.assertInOrder(shown, ['What game should I load?', 'lighthouse\n', 'loaded successfully',
                              "Keeper's Yard", 'Keeper> west', "Keeper's Cottage"]);
    assert.ok(!shown.includes('not found'));
  } finally {
    await browser.close();
    await server.close();
  }
});
