// Reading and typing on the page: Up and Down recall this game's commands, after a resume too
// (in Chromium and in Firefox);
// the text view reflows the game's lines into paragraphs and keeps the breaks the game means;
// the colour scheme follows the system's and can be switched, the text size set, both kept;
// a paste that is cut says so; a disabled button looks disabled; an empty savegame list says
// there is none.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {test} from 'node:test';

import * as web from './support.mjs';

async function withPage(site, body, kind = 'chromium') {
  const server = await web.serve(site);
  const browser = await web.launch(kind);
  try {
    const page = await web.open(browser, server.url);
    await web.settled(page);
    await body(page);
    web.assertNoErrors(page);
  } finally {
    await browser.close();
    await server.close();
  }
}

const field = '#kovarn-command-line';

async function sendLine(page, line) {
  await page.focus(field);
  await page.keyboard.type(line);
  await page.keyboard.press('Enter');
  await web.settled(page);
}

async function recalled(page, keys) {
  await page.focus(field);
  for (const key of keys) await page.keyboard.press(key);
  return page.$eval(field, (e) => e.value);
}

for (const kind of web.browsers) {
test(kind + ': Up and Down recall the commands of this game, after a resume too', () =>
    withPage(web.publishSample(), async (page) => {
  await web.typeKeys(page, '\r\r\r');
  for (const line of ['west', 'take matches', 'take matches', 'east']) await sendLine(page, line);
  await page.$eval(field, (e) => { e.value = 'half typ'; });
  assert.equal(await recalled(page, ['ArrowUp']), 'east');
  // A line the same as the one shown is passed over.
  assert.equal(await recalled(page, ['ArrowUp']), 'take matches');
  assert.equal(await recalled(page, ['ArrowUp']), 'west');
  assert.equal(await recalled(page, ['ArrowUp']), 'west', 'nothing before the first');
  assert.equal(await recalled(page, ['ArrowDown', 'ArrowDown']), 'east');
  assert.equal(await recalled(page, ['ArrowDown']), 'half typ', 'back to the line typed');

  await page.reload();
  await page.waitForSelector('#kovarn-resume', {visible: true});
  await page.click('#kovarn-resume');
  await web.settled(page);
  assert.equal(await recalled(page, ['ArrowUp']), 'east', 'the resumed game has them');
  assert.deepEqual(await page.evaluate(() => kovarn.live.commands()),
                   ['west', 'take matches', 'take matches', 'east']);
  await page.$eval(field, (e) => { e.value = ''; });
  // A new game starts with none.
  await page.reload();
  await page.waitForSelector('#kovarn-new-game', {visible: true});
  await page.click('#kovarn-new-game');
  await web.settled(page);
  assert.equal(await recalled(page, ['ArrowUp']), '');
}, kind));
}

test('the text view reflows the game\'s lines and keeps the breaks it means', () => {
  const games = web.scratchFolder('reflow');
  const game = path.join(games, 'lighthouse');
  fs.cpSync(path.join(web.sourceDir, 'games/lighthouse'), game, {recursive: true});
  fs.copyFileSync(path.join(web.sourceDir, 'games/welcome2.gfx'),
                  path.join(games, 'welcome2.gfx'));
  const yard = path.join(game, 'rooms/yard.rm');
  fs.writeFileSync(yard, fs.readFileSync(yard, 'latin1').replace(
      'drops south to the landing.\r\n',
      'drops south to the landing. On the wall, chalked in the keeper\'s hand, a list:\r\n' +
      '- oil for the lamp\r\n' +
      '- wind the clockwork\r\n' +
      '  (and do not forget the kettle)\r\n'), 'latin1');
  return withPage(web.publishSample(false, game), async (page) => {
    await web.typeKeys(page, '\r\r\r');
    const text = await page.$eval('#kovarn-story', (e) => e.innerText);
    // The screen's lines, which break at 80 columns, are one paragraph here.
    assert.match(text, new RegExp('The white tower climbs into the rain above you, dark where ' +
                                  'its beam should be, and the wind screams over the wall\\.\n'));
    // A short line ends where the game ended it; a list's items and an indented line keep theirs.
    assert.match(text, /over the wall\.\nThe iron-bound tower door/);
    assert.match(text, /a list:\n- oil for the lamp\n- wind the clockwork\n {2}\(and do not forget/);
    // The transcript keeps the game's own line breaks.
    assert.match(await web.transcript(page), /white tower\nclimbs into the rain/);
  });
});

test('the colour scheme follows the system and is switched; text size; both kept', () =>
    withPage(web.publishSample(), async (page) => {
  const looks = () => page.evaluate(() => ({
    scheme: getComputedStyle(document.documentElement).colorScheme,
    story: getComputedStyle(document.body).backgroundColor,  // behind the text view
    size: parseFloat(getComputedStyle(document.getElementById('kovarn-story')).fontSize),
  }));
  await page.emulateMediaFeatures([{name: 'prefers-color-scheme', value: 'dark'}]);
  const dark = await looks();
  assert.equal(dark.scheme, 'dark');
  assert.equal(dark.story, 'rgb(0, 0, 0)');
  await page.emulateMediaFeatures([{name: 'prefers-color-scheme', value: 'light'}]);
  const light = await looks();
  assert.equal(light.scheme, 'light');
  assert.notEqual(light.story, dark.story);

  // Switched to dark on a light system, and larger, kept across a reload.
  await page.click('#kovarn-reading-button');
  await page.select('#kovarn-scheme', 'dark');
  await page.select('#kovarn-font-size', '1.5');
  const chosen = await looks();
  assert.equal(chosen.scheme, 'dark');
  assert.equal(chosen.story, dark.story);
  assert.equal(chosen.size, light.size * 1.5);
  await page.reload();
  await web.settled(page);
  assert.deepEqual(await looks(), chosen);
}));

test('a cut paste is said; disabled buttons look disabled; no savegame says so', () =>
    withPage(web.publishSample(), async (page) => {
  await web.typeKeys(page, '\r\r\r');
  // No savegame yet: the list says so, and its download button looks disabled.
  assert.deepEqual(await page.$$eval('#kovarn-savegames option', (list) => list.map(
                       (e) => e.textContent)), ['None saved yet']);
  const download = await page.$eval('#kovarn-download-save', (e) => ({
    disabled: e.disabled, opacity: Number(getComputedStyle(e).opacity)}));
  assert.deepEqual(download, {disabled: true, opacity: 0.45});
  assert.equal(await page.$eval('#kovarn-upload-save', (e) => getComputedStyle(e).opacity), '1');

  const paste = (text) => page.$eval(field, (e, pasted) => {
    e.focus();
    const data = new DataTransfer();
    data.setData('text/plain', pasted);
    e.dispatchEvent(new ClipboardEvent('paste', {clipboardData: data, bubbles: true,
                                                 cancelable: true}));
    return document.getElementById('kovarn-notice').textContent;
  }, text);
  assert.equal(await paste('look'), '');
  assert.match(await paste('x'.repeat(300)), /cut to fit: a command holds at most 255/);
}));
