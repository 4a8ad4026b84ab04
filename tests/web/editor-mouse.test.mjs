// The editor page's mouse: a drag over the screen places a segment and a click moves the
// cursor, through the canvas's scaling; the drawing saved is the one the keys make for the same
// segments; the page's title shows the pixel under the mouse.
import assert from 'node:assert/strict';
import {test} from 'node:test';

import * as web from './support.mjs';

// A drawing file of the editor's folder, read from IndexedDB where the page keeps it.
function storedDrawing(page, name) {
  return web.storedFile(page, name, 'kovarn-gfx');
}

// Saves the drawing as name ("U", the name, Enter) and reads the file back once stored.
async function save(page, name) {
  await web.typeKeys(page, 'u' + name + '\r');
  await page.waitForFunction((n) => kovarn.transcript.includes(n + '\n'), {}, name);
  await web.stored(page);
  return storedDrawing(page, name + '.gfx');
}

// The keys that move the cursor from one pixel to another.
function moves(x1, y1, x2, y2) {
  return (x2 > x1 ? 'd' : 'a').repeat(Math.abs(x2 - x1)) +
         (y2 > y1 ? 's' : 'w').repeat(Math.abs(y2 - y1));
}

test('mouse drags and clicks give the drawing the keys give', async () => {
  const server = await web.serve(web.publishSample());
  const browser = await web.launch();
  try {
    const page = await web.open(browser, server.url + 'editor.html');
    // Shown at twice its size, so that a screen pixel is a block of page pixels.
    await page.setViewport({width: 1400, height: 1200});
    await page.addStyleTag({content: '#kovarn-screen { width: 1280px; height: 960px; }'});
    await web.settled(page);
    await page.waitForFunction(() => kovarn.state === 'waiting');
    const box = await page.$eval('#kovarn-screen', (canvas) => {
      const r = canvas.getBoundingClientRect();
      return {x: r.left + canvas.clientLeft, y: r.top + canvas.clientTop,
              w: canvas.clientWidth, h: canvas.clientHeight};
    });
    assert.equal(box.w, 1280);
    const at = (x, y) => [box.x + (x + 0.5) * box.w / 640, box.y + (y + 0.5) * box.h / 480];
    const frame = () => new Promise((resolve) => setTimeout(resolve, 100));

    // A drag from (100, 50) to (200, 80), ending outside the line's straight path on the way.
    await page.mouse.move(...at(100, 50));
    await page.mouse.down();
    await page.mouse.move(...at(160, 200), {steps: 4});
    await page.mouse.move(...at(200, 80), {steps: 4});
    await page.mouse.up();
    await frame();
    // A click at (400, 200), then "T", five "D", "T".
    await page.mouse.click(...at(400, 200));
    await frame();
    await web.typeKeys(page, 'tdddddt');
    // The title shows the pixel under the mouse.
    await page.mouse.move(...at(123, 45));
    await page.waitForFunction(() => document.title.includes('mouse x 123, y 45'));
    assert.match(await page.title(), /^kovarn-gfx - x 405, y 200, step 1, colour 15 - mouse x 123, y 45$/);
    const byMouse = await save(page, 'mouse');
    assert.equal(byMouse, '100 050 200 080 015\r\n400 200 405 200 015\r\n');

    // The same segments with the keys, on a new canvas ("N" puts the cursor back at 300, 120).
    await web.typeKeys(page, 'n' + moves(300, 120, 100, 50) + 't' + moves(100, 50, 200, 80) + 't' +
                       moves(200, 80, 400, 200) + 't' + moves(400, 200, 405, 200) + 't');
    assert.equal(await save(page, 'keys'), byMouse);
    web.assertNoErrors(page);
  } finally {
    await browser.close();
    await server.close();
  }
});
