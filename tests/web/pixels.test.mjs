// The canvas holds the console's pixels: after the same keys through three rooms, typed on the
// keyboard (real key events), its backing store equals kovarn-run --png pixel for pixel, and it
// is shown at a whole multiple of 640 x 480 with square pixels.
import assert from 'node:assert/strict';
import path from 'node:path';
import {test} from 'node:test';

import * as web from './support.mjs';

// After the game's name: the loading message, the two pages of the introduction, then the
// cottage, back through the yard to the landing, where LOOK and INV scroll the text window
// (the canvas gets the rows that moved copied, not converted again).
const presses = ['Enter', 'Enter', 'Enter', 'west', 'Enter', 'take matches', 'Enter', 'east',
                 'Enter', 'south', 'Enter', 'look', 'Enter', 'inv', 'Enter', 'look', 'Enter'];

test('the canvas equals kovarn-run --png after the same keys', async () => {
  const site = web.publishSample();
  const server = await web.serve(site);
  const browser = await web.launch();
  try {
    const page = await web.open(browser, server.url + 'index.html');
    await web.settled(page);
    await page.focus('#kovarn-screen');
    for (const press of presses) {
      if (press === 'Enter') await page.keyboard.press('Enter');
      else await page.keyboard.type(press);
      await web.settled(page);
    }
    const shown = await web.transcript(page);
    web.assertInOrder(shown, ["Keeper's Cottage", 'You take the tin of matches', 'The Landing']);

    const native = web.runNative(
        'lighthouse\r\r\r\rwest\rtake matches\reast\rsouth\rlook\rinv\rlook\r',
        ['--png', 'end.png']);
    assert.equal(native.status, 3);  // its input ended at the next prompt
    assert.equal(shown, native.transcript);
    const expected = web.pngPixels(path.join(native.folder, 'end.png'));
    const actual = await web.canvasPixels(page);
    assert.equal(actual.width, 640);
    assert.equal(actual.height, 480);
    let differing = 0;
    for (let i = 0; i < expected.rgb.length; i += 3) {
      if (expected.rgb.compare(actual.rgb, i, i + 3, i, i + 3) !== 0) ++differing;
    }
    assert.equal(differing, 0, 'pixels that differ from kovarn-run --png');

    const look = await page.$eval('#kovarn-screen', (canvas) => {
      const box = canvas.getBoundingClientRect();
      return {width: box.width * devicePixelRatio, height: box.height * devicePixelRatio,
              rendering: getComputedStyle(canvas).imageRendering,
              focused: document.activeElement === canvas};
    });
    assert.equal(look.width % 640, 0);
    assert.equal(look.width / 640, look.height / 480);
    assert.ok(look.width >= 1280, 'scaled up where the page has room');
    assert.equal(look.rendering, 'pixelated');
    assert.ok(look.focused, 'the keyboard focus stays on the canvas');
    web.assertNoErrors(page);
  } finally {
    await browser.close();
    await server.close();
  }
});
