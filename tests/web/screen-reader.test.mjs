// What a screen reader reads: the story's log reads command, answer, command, answer in order,
// without the prompt; each of the page's questions is a dialog that takes the focus, its text
// its description; the notices that change what the player can do are announced (live
// regions). Read from Chromium's accessibility tree.
import assert from 'node:assert/strict';
import {test} from 'node:test';

import * as web from './support.mjs';

// The texts of the accessibility tree below the element, in reading order.
async function readOut(page, selector) {
  const root = await page.$(selector);
  const tree = await page.accessibility.snapshot({root, interestingOnly: false});
  const texts = [];
  const walk = (node) => {
    if (node.role === 'StaticText' || node.role === 'text') {
      if (node.name && node.name.trim()) texts.push(node.name.trim());
      return;
    }
    for (const child of node.children || []) walk(child);
  };
  walk(tree);
  return texts;
}

// The focused element's dialog, as the accessibility tree has it.
async function focusedDialog(page) {
  const tree = await page.accessibility.snapshot({interestingOnly: false});
  let found = null;
  const walk = (node, dialog) => {
    const inside = node.role === 'alertdialog' || node.role === 'dialog' ? node : dialog;
    if (node.focused) found = {dialog: inside && {role: inside.role, name: inside.name,
                                                  description: inside.description},
                               focused: node.name};
    for (const child of node.children || []) walk(child, inside);
  };
  walk(tree, null);
  return found;
}

async function withGame(body) {
  const server = await web.serve(web.publishSample());
  const browser = await web.launch();
  try {
    await body(browser, server.url);
  } finally {
    await browser.close();
    await server.close();
  }
}

test('the log reads command, answer, command, answer, without the prompt', () =>
    withGame(async (browser, url) => {
  const page = await web.open(browser, url);
  await web.settled(page);
  await web.typeKeys(page, '\r\r\r');
  for (const command of ['west', 'take matches', 'east']) {
    await web.typeKeys(page, command + '\r');
  }
  const read = await readOut(page, '#kovarn-story');
  assert.ok(!read.some((text) => text.includes('Keeper>')), 'no prompt: ' + read.join(' | '));
  const at = (text, from = 0, whole = false) => {
    const index = read.findIndex((piece, i) => i >= from &&
                                               (whole ? piece === text : piece.includes(text)));
    assert.ok(index >= 0, JSON.stringify(text) + ' read after ' + from + ': ' + read.join(' | '));
    return index;
  };
  let from = at('You stand in the walled yard');
  for (const [command, answer] of [['west', 'Your oilskin coat'],
                                   ['take matches', 'You take the tin of matches'],
                                   ['east', 'You stand in the walled yard']]) {
    const said = at(command, from, true);  // read by itself, after the answer before it
    from = at(answer, said + 1);
  }
  web.assertNoErrors(page);
}));

test('each question is a dialog that takes the focus, its text its description', () =>
    withGame(async (browser, url) => {
  const page = await web.open(browser, url);
  await web.settled(page);
  await web.typeKeys(page, '\r\r\rwest\r');

  // Another tab of the game.
  const other = await web.open(browser, url);
  await other.waitForSelector('#kovarn-play-here', {visible: true});
  assert.deepEqual(await focusedDialog(other), {
    dialog: {role: 'alertdialog', name: 'Another tab',
             description: 'This game is open in another tab.'},
    focused: 'Play here'});
  await other.close();

  // A game to resume.
  await page.reload();
  await page.waitForSelector('#kovarn-resume', {visible: true});
  assert.deepEqual(await focusedDialog(page), {
    dialog: {role: 'alertdialog', name: 'Game in progress',
             description: 'A game in progress was kept from your last visit.'},
    focused: 'Resume'});
  await page.click('#kovarn-resume');
  await web.settled(page);

  // The end.
  await web.typeKeys(page, 'quit\r');
  assert.deepEqual(await focusedDialog(page), {
    dialog: {role: 'alertdialog', name: 'End', description: 'The program has ended.'},
    focused: 'Start again'});
  // Notices are live regions.
  assert.deepEqual(await page.$$eval('#kovarn-notice, #kovarn-storage-notice',
                                     (list) => list.map((e) => e.getAttribute('role'))),
                   ['status', 'alert']);
  web.assertNoErrors(page);
}));
