// The text view: after the winning walkthrough it holds the text window's lines without the
// blank runs of screen clears, the status line as a line of its own ("Keeper's Yard — 0/100")
// once per change and never in the story, and each typed command once; it is set in the
// browser's font size; a picture's description (gfx/NAME.txt) is shown in it, inside its live
// region; narrow screens open on it, and the player's choice of view is kept; older answers
// are folded away while the transcript keeps everything.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {test} from 'node:test';

import * as web from './support.mjs';

async function withPage(site, viewport, body, kind = 'chromium') {
  const server = await web.serve(site);
  const browser = await web.launch(kind);
  try {
    const page = await web.open(browser, server.url + 'index.html');
    if (viewport) {
      await page.setViewport(viewport);
      await page.reload();
    }
    await web.settled(page);
    await body(page, server.url);
  } finally {
    await browser.close();
    await server.close();
  }
}

function storyView(page) {
  return page.$eval('#kovarn-story', (story) => ({
    text: story.innerText,
    statuses: [...story.querySelectorAll('.status')].map((e) => e.textContent),
    typed: [...story.querySelectorAll('.typed')].map((e) => e.textContent),
    pictures: [...story.querySelectorAll('.picture')].map((e) => e.textContent),
    live: [...story.querySelectorAll('.picture')].every((e) => e.closest('[aria-live]')),
  }));
}

for (const kind of web.browsers) {
test(kind + ': the text view after the winning walkthrough', () =>
    withPage(web.publishSample(), null, async (page) => {
  const walk = web.readWalkthrough(
      path.join(web.sourceDir, 'games/lighthouse/tests/lighthouse_win.txt'));
  await web.typeKeys(page, walk.steps.slice(1).join(''));
  const view = await storyView(page);
  const lines = view.text.split('\n');
  assert.ok(!/\n\s*\n\s*\n/.test(view.text), 'no run of blank lines');
  const blank = lines.filter((line) => !line.trim()).length;
  // The window's own empty lines stay (before each prompt, and where an answer starts on a new
  // page or with the status line); a screen clear's line breaks (a window's worth) leave none.
  assert.ok(blank <= 2 * view.typed.length,
            blank + ' blank lines for ' + view.typed.length + ' commands');
  assert.ok(!/\| *\d+\/100/.test(view.text.replace(/.* \u2014 \d+\/100\n/g, '')),
            'no status line in the story');
  assert.deepEqual(view.statuses.slice(0, 2), ['Skerry Light \u2014 0/100',
                                                "Keeper's Yard \u2014 0/100"]);
  assert.ok(view.statuses.includes("Keeper's Cottage \u2014 5/100"));
  assert.equal(view.statuses[view.statuses.length - 1], 'Lantern Room \u2014 100/100');
  for (let i = 1; i < view.statuses.length; ++i) {
    assert.notEqual(view.statuses[i], view.statuses[i - 1], 'once per change');
  }
  const commands = walk.steps.filter((step) => step.endsWith('\r'))
      .map((step) => step.slice(0, -1) + '\n');
  assert.deepEqual(view.typed, commands, 'each typed command once');
  // Every line the text window printed is there, in order.
  web.assertInOrder(view.text, ['Skerry Light', 'For three days a winter gale',
                                'The tower door is shut and locked.', 'Keeper> look at ship',
                                'Skerry Light is burning again!', 'Try again? (Y/N) n']);

  if (kind === 'firefox') {
    web.assertNoErrors(page);
    return;
  }
  // The browser's font size sets the text's, and the text reflows.
  const size = () => page.$eval('#kovarn-story', (e) => parseFloat(getComputedStyle(e).fontSize));
  const before = await size();
  const session = await page.createCDPSession();
  await session.send('Page.setFontSizes', {fontSizes: {standard: 32}});
  await page.waitForFunction((old) => parseFloat(getComputedStyle(
      document.getElementById('kovarn-story')).fontSize) > old, {}, before);
  assert.equal(await size(), before * 2);
  assert.ok(await page.$eval('#kovarn-text', (e) => e.scrollWidth <= e.clientWidth),
            'no line runs out of the view');
  web.assertNoErrors(page);
}, kind));
}

test('a picture with a description shows it in the text view', () => {
  const games = web.scratchFolder('described');
  const game = path.join(games, 'lighthouse');
  fs.cpSync(path.join(web.sourceDir, 'games/lighthouse'), game, {recursive: true});
  fs.copyFileSync(path.join(web.sourceDir, 'games/welcome2.gfx'),
                  path.join(games, 'welcome2.gfx'));
  // Only the yard is described here, whatever descriptions the sample game ships.
  for (const name of fs.readdirSync(path.join(game, 'gfx'))) {
    if (name.endsWith('.txt')) fs.rmSync(path.join(game, 'gfx', name));
  }
  fs.writeFileSync(path.join(game, 'gfx/yard.txt'),
                   'A walled yard under a white tower;\r\nthe cottage to the left.\r\n');
  return withPage(web.publishSample(false, game), null, async (page) => {
    await web.typeKeys(page, '\r\r\rwest\r');
    const view = await storyView(page);
    assert.deepEqual(view.pictures,
                     ['A walled yard under a white tower;\nthe cottage to the left.']);
    assert.ok(view.live, 'inside a live region');
    web.assertInOrder(view.text, ["Keeper's Yard", 'A walled yard under a white tower',
                                  'You stand in the walled yard', "Keeper's Cottage"]);
    web.assertNoErrors(page);
  });
});

test('narrow screens open on the text view; the choice of view is kept', () =>
    withPage(web.publishSample(), {width: 390, height: 844, deviceScaleFactor: 2},
             async (page) => {
  const textView = () => page.evaluate(
      () => document.body.classList.contains('kovarn-text-view'));
  assert.ok(await textView());
  assert.equal(await page.$eval('#kovarn-view-switch', (e) => e.getAttribute('aria-pressed')),
               'true');
  // On a narrow screen the switch is in the menu.
  await page.click('#kovarn-menu-button');
  await page.click('#kovarn-view-switch');
  assert.ok(!(await textView()));
  await page.reload();
  await web.settled(page);
  assert.ok(!(await textView()), 'kept across a reload');
  await page.click('#kovarn-menu-button');
  await page.click('#kovarn-view-switch');
  await page.setViewport({width: 1400, height: 1100});
  await page.reload();
  await web.settled(page);
  assert.ok(await textView(), 'the text view, chosen, also on a wide screen');
  web.assertNoErrors(page);
}));

test('older answers are folded away; the transcript keeps them', () =>
    withPage(web.publishSample(), null, async (page) => {
  await web.typeKeys(page, '\r\r\r');
  const answers = 260;
  await page.evaluate(async (count) => {
    for (let i = 0; i < count; ++i) {
      await new Promise((resolve) => {
        const done = (event) => {
          if (event.detail !== 'waiting') return;
          window.removeEventListener('kovarnstate', done);
          resolve();
        };
        window.addEventListener('kovarnstate', done);
        kovarn.type('inv\r');
      });
    }
  }, answers);
  const shown = await page.$eval('#kovarn-story', (story) => ({
    turns: story.querySelectorAll('.turn').length,
    elements: story.querySelectorAll('*').length,
    folded: !document.getElementById('kovarn-folded').hidden,
  }));
  assert.ok(shown.folded);
  assert.ok(shown.turns <= 200 && shown.elements < 1000, JSON.stringify(shown));
  const transcript = await web.transcript(page);
  assert.equal(transcript.match(/Keeper> inv\n/g).length, answers);
  assert.match(transcript, /For three days a winter gale/);
  web.assertNoErrors(page);
}));

// Commands of a game made for the cases: what each adds to the text view, and what it must not.
test('what a command adds to the text view, and what it leaves out', () => {
  const games = web.scratchFolder('cases');
  const game = path.join(games, 'lighthouse');
  fs.cpSync(path.join(web.sourceDir, 'games/lighthouse'), game, {recursive: true});
  fs.copyFileSync(path.join(web.sourceDir, 'games/welcome2.gfx'),
                  path.join(games, 'welcome2.gfx'));
  const actions = path.join(game, 'act.vor');
  fs.writeFileSync(actions, '@NOTHING\r\nSCORE 0\r\nEND\r\n' +
                            '@STAY\r\nGOTO yard\r\nEND\r\n' +
                            '@TWICE\r\nSAY One.\r\nSAY \r\nSAY \r\nSAY Two.\r\nEND\r\n' +
                            '@BELL\r\nSAY Ding\x07dong.\r\nEND\r\n' +
                            fs.readFileSync(actions, 'latin1'), 'latin1');
  return withPage(web.publishSample(false, game), null, async (page) => {
    await web.typeKeys(page, '\r\r\r');
    const cases = [
      // SCORE 0 redraws the status line as it was, GOTO to the room the player is in shows the
      // room again: no second status line either way.
      {command: 'nothing', statuses: 0},
      {command: 'stay', statuses: 0, text: /You stand in the walled yard/},
      // Two empty lines in a row show as one.
      {command: 'twice', statuses: 0, text: /One\.\n\nTwo\./},
      // The bell (byte 7) sounds and shows nothing, not even its code page 437 figure.
      {command: 'bell', statuses: 0, text: /Dingdong\./},
    ];
    for (const {command, statuses, text} of cases) {
      const before = await storyView(page);
      await web.typeKeys(page, command + '\r');
      const after = await storyView(page);
      assert.equal(after.statuses.length - before.statuses.length, statuses, command);
      const added = after.text.slice(after.text.lastIndexOf(command + '\n') + command.length);
      if (text) assert.match(added, text, command + ': ' + JSON.stringify(added));
      assert.doesNotMatch(added, /\n\s*\n\s*\n|\u2022|\u0007/, command + ': ' + JSON.stringify(added));
    }
    assert.match(await web.transcript(page), /Ding\x07dong\./, 'the transcript keeps the byte');
    web.assertNoErrors(page);
  });
});
