// The page's interface for an extra module (kovarn.live): a list of commands replayed from a
// new game gives each command's answer; the commands typed so far are read back; a new game
// pack is loaded in place, and the savegames stay; restart starts a new game.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {test} from 'node:test';

import * as web from './support.mjs';

// The sample game's pack with the yard's description changed.
function changedPack() {
  const site = web.publishSample(false, web.changedSampleGame());
  return [...fs.readFileSync(path.join(site, 'game.pack'))];
}

test('replay, commands, a new pack in place and restart', async () => {
  const server = await web.serve(web.publishSample());
  const browser = await web.launch();
  try {
    const page = await web.open(browser, server.url);
    await web.settled(page);
    const answers = await page.evaluate(() => kovarn.live.replay(['west', 'take matches',
                                                                  'save live']));
    assert.deepEqual(answers.map((a) => a.command), ['west', 'take matches', 'save live']);
    assert.match(answers[0].answer, /Cottage/);
    assert.doesNotMatch(answers[0].answer, /^west/, 'the answer starts after the command');
    assert.match(answers[1].answer, /You take the tin of matches/);
    assert.doesNotMatch(answers[0].answer, /You take/, 'each answer is its command\'s only');
    assert.deepEqual(await page.evaluate(() => kovarn.live.commands()),
                     ['west', 'take matches', 'save live']);
    await web.typeKeys(page, 'inv\r');
    assert.deepEqual(await page.evaluate(() => kovarn.live.commands()),
                     ['west', 'take matches', 'save live', 'inv'], 'what the player types too');

    const pack = changedPack();
    await page.evaluate((bytes) => kovarn.live.loadPack(new Uint8Array(bytes)), pack);
    assert.equal(await web.state(page), 'waiting');
    assert.deepEqual(await page.evaluate(() => kovarn.live.commands()), []);
    const [look, load] = await page.evaluate(() => kovarn.live.replay(['look', 'load live']));
    assert.match(look.answer, /You stand in the NEW yard/);
    assert.match(load.answer, /Cottage/, 'the savegame made before the new pack loads');

    await page.evaluate(() => kovarn.live.restart());
    assert.deepEqual(await page.evaluate(() => kovarn.live.commands()), []);
    assert.doesNotMatch(await web.transcript(page), /load live/, 'a new game\'s transcript');
    web.assertNoErrors(page);
  } finally {
    await browser.close();
    await server.close();
  }
});
