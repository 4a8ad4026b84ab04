// The page on phones, emulated in Chromium: at 390 x 844 (ratio 3), 844 x 390 and 360 x 640 with
// touch, the screen lies inside the viewport and fills it as far as it fits; a tap on it ends
// "Press any key..." and gives the command field the focus, which it keeps; the winning
// walkthrough played through the command field (inserted text, predictive keyboards' composed
// words, the Continue button and taps for the key presses) wins with kovarn-run's transcript;
// with the visual viewport shortened (a soft keyboard) the command field and the story's last
// line stay in view. On a desktop the field's keys edit the line as the screen's do.
import assert from 'node:assert/strict';
import path from 'node:path';
import {test} from 'node:test';

import * as web from './support.mjs';

const devices = [
  {name: 'phone, portrait', viewport: {width: 390, height: 844, deviceScaleFactor: 3},
   input: 'inserted'},
  {name: 'phone, landscape', viewport: {width: 844, height: 390, deviceScaleFactor: 3},
   input: 'composed'},
  {name: 'small phone', viewport: {width: 360, height: 640, deviceScaleFactor: 2},
   input: 'composed'},
];

async function openOn(browser, url, viewport) {
  const page = await browser.newPage();
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(error.message));
  page.on('console', (message) => {
    if (message.type() === 'error') page.errors.push(message.text());
  });
  await page.setViewport({...viewport, isMobile: true, hasTouch: true});
  await page.goto(url);
  await web.settled(page);
  return page;
}

function screenBox(page) {
  return page.$eval('#kovarn-screen', (canvas) => {
    const box = canvas.getBoundingClientRect();
    return {left: box.left, top: box.top, right: box.right, bottom: box.bottom,
            width: box.width, height: box.height, innerWidth, innerHeight,
            devicePixels: box.width * devicePixelRatio};
  });
}

function focusedId(page) {
  return page.evaluate(() => document.activeElement && document.activeElement.id);
}

async function tapScreen(page) {
  const box = await screenBox(page);
  await page.touchscreen.tap(box.left + box.width / 2, box.top + box.height / 2);
}

// Types a line into the focused command field as a phone's keyboard does: inserted whole, or
// word by word as a predictive keyboard composes it (growing, then committed), then Enter.
async function sendLine(page, session, line, input) {
  if (input === 'inserted') {
    await session.send('Input.insertText', {text: line});
  } else {
    const words = line.split(/( )/);
    for (const word of words) {
      if (word === ' ' || word === '') {
        if (word) await session.send('Input.insertText', {text: ' '});
        continue;
      }
      for (let end = 1; end <= word.length; ++end) {
        await session.send('Input.imeSetComposition',
                           {text: word.slice(0, end), selectionStart: end, selectionEnd: end});
      }
      await session.send('Input.insertText', {text: word});
    }
  }
  assert.equal(await page.$eval('#kovarn-command-line', (e) => e.value), line,
               'what is typed shows in the field');
  await page.keyboard.press('Enter');
}

for (const device of devices) {
  test('the page on a ' + device.name, async () => {
    const walk = web.readWalkthrough(
        path.join(web.sourceDir, 'games/lighthouse/tests/lighthouse_win.txt'));
    const server = await web.serve(web.publishSample());
    const browser = await web.launch();
    try {
      const page = await openOn(browser, server.url + 'index.html', device.viewport);
      const box = await screenBox(page);
      assert.ok(box.left >= 0 && box.top >= 0 && box.right <= box.innerWidth &&
                box.bottom <= box.innerHeight, 'the screen inside the viewport: ' +
                JSON.stringify(box));
      assert.ok(Math.abs(box.width / box.height - 640 / 480) < 0.01, 'not distorted');
      assert.ok(box.width >= box.innerWidth * 0.5 || box.height >= box.innerHeight * 0.45,
                'the screen as large as it fits: ' + JSON.stringify(box));

      // The game waits at "Press any key..." after loading: a tap goes on, and the field keeps
      // the focus, also after the mouse events a tap brings.
      assert.match(await web.transcript(page), /Press any key\.\.\.\n$/);
      await tapScreen(page);
      await web.settled(page);
      assert.match(await web.transcript(page), /Skerry Light/);
      await new Promise((resolve) => setTimeout(resolve, 300));
      assert.equal(await focusedId(page), 'kovarn-command-line');

      const session = await page.createCDPSession();
      let presses = 0;
      assert.equal(walk.steps[1], ' ', 'the tap above was the walkthrough\'s first key press');
      for (const step of walk.steps.slice(2)) {
        if (step === ' ') {
          // "Press any key...": the Continue button and taps on the screen by turns.
          if (presses++ % 2 === 0) {
            await page.waitForSelector('#kovarn-continue', {visible: true});
            await page.tap('#kovarn-continue');
          } else {
            await tapScreen(page);
          }
        } else {
          await sendLine(page, session, step.slice(0, -1), device.input);
        }
        await web.settled(page);
        if (await web.state(page) !== 'ended') {
          assert.equal(await focusedId(page), 'kovarn-command-line');
        }
      }
      assert.equal(await web.state(page), 'ended');
      assert.equal(await page.evaluate(() => kovarn.exitStatus), walk.exit);
      const native = web.runNative(walk.steps.join(''));
      assert.equal(await web.transcript(page), native.transcript);
      assert.deepEqual(page.errors, []);
    } finally {
      await browser.close();
      await server.close();
    }
  });
}

test('a soft keyboard shortens the visual viewport: the command field stays in view', async () => {
  const server = await web.serve(web.publishSample());
  const browser = await web.launch();
  try {
    const page = await openOn(browser, server.url + 'index.html', devices[0].viewport);
    await tapScreen(page);
    await web.typeKeys(page, '\r\rwest\rlook\r');
    await page.setViewport({...devices[0].viewport, height: 420, isMobile: true, hasTouch: true});
    await page.waitForFunction(() => visualViewport.height <= 420);
    // The page follows at the resize events of the next frame.
    await page.evaluate(() => new Promise(
        (resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
    const view = await page.evaluate(() => {
      const field = document.getElementById('kovarn-command-line').getBoundingClientRect();
      const text = document.getElementById('kovarn-text').getBoundingClientRect();
      const last = document.getElementById('kovarn-story').lastElementChild
          .getBoundingClientRect();
      return {field: [field.top, field.bottom], text: [text.top, text.bottom],
              last: [last.top, last.bottom], height: visualViewport.height};
    });
    assert.ok(view.field[0] >= 0 && view.field[1] <= view.height, JSON.stringify(view));
    assert.ok(view.last[1] <= view.text[1] + 1 && view.last[1] > view.text[0],
              'the story\'s end is in view: ' + JSON.stringify(view));
    await tapScreen(page);
    assert.equal(await focusedId(page), 'kovarn-command-line');
    assert.deepEqual(page.errors, []);
  } finally {
    await browser.close();
    await server.close();
  }
});

test('on a desktop the command field edits the line with the keys the screen knows', async () => {
  const server = await web.serve(web.publishSample());
  const browser = await web.launch();
  try {
    const page = await web.open(browser, server.url + 'index.html');
    await web.settled(page);
    await web.typeKeys(page, '\r\r\r');
    await page.focus('#kovarn-command-line');
    const field = () => page.$eval('#kovarn-command-line', (e) => e.value);
    await page.keyboard.type('look');
    await page.keyboard.press('Escape');
    assert.equal(await field(), '', 'Esc empties the line');
    await page.keyboard.type('xwst');
    await page.keyboard.press('Home');
    await page.keyboard.press('Delete');
    await page.keyboard.press('End');
    await page.keyboard.press('ArrowLeft');
    await page.keyboard.press('ArrowLeft');
    await page.keyboard.type('e');
    assert.equal(await field(), 'west');
    await page.keyboard.press('Backspace');
    await page.keyboard.type('e');
    await page.keyboard.press('End');
    await page.keyboard.press('Tab');
    assert.equal(await field(), 'west\t', 'Tab in a line goes into it');
    assert.equal(await focusedId(page), 'kovarn-command-line');
    await page.keyboard.press('Enter');
    await web.settled(page);
    // The line editor turns the Tab into blanks up to the next tab stop, as on the screen.
    assert.match(await web.transcript(page), /Keeper> west {2,}\n[^]*Keeper's Cottage/);
    // An empty field lets Tab move on, and the screen still takes keys.
    await page.keyboard.press('Tab');
    assert.notEqual(await focusedId(page), 'kovarn-command-line');
    await page.focus('#kovarn-screen');
    await page.keyboard.type('east');
    await page.keyboard.press('Enter');
    await web.settled(page);
    assert.match(await web.transcript(page), /Keeper> east\n/);
    web.assertNoErrors(page);
  } finally {
    await browser.close();
    await server.close();
  }
});
