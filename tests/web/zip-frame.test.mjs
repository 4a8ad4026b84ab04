// The zip that `kovarn-author publish --zip` makes for a game-hosting site, unpacked and served
// from another origin than the page that embeds it, as such a site serves it: in a frame made
// with the embedding snippet of docs/publishing.md, the game plays, may go full screen, and keeps
// a savegame across a reload of the embedding page.
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import {test} from 'node:test';

import * as web from './support.mjs';

// The sample game published as a zip and unpacked; returns the folder.
function unpackedZip() {
  const folder = web.scratchFolder('zip');
  const zip = path.join(folder, 'lighthouse.zip');
  execFileSync(web.kovarnAuthor,
               ['publish', '--zip', '--frontend', web.frontend,
                path.join(web.sourceDir, 'games/lighthouse'), zip],
               {stdio: ['ignore', 'ignore', 'inherit']});
  const site = path.join(folder, 'site');
  execFileSync('python3', ['-m', 'zipfile', '-e', zip, site]);
  return site;
}

// The embedding page: the guide's frame snippet, its address pointed at the game.
function embeddingPage(gameUrl) {
  const guide = fs.readFileSync(path.join(web.sourceDir, 'docs/publishing.md'), 'utf8');
  const snippet = guide.match(/<iframe[^]*?<\/iframe>/);
  assert.ok(snippet, 'docs/publishing.md has no <iframe> snippet');
  const frame = snippet[0].replace(/src="[^"]*"/, 'src="' + gameUrl + '"');
  const folder = web.scratchFolder('embedding');
  fs.writeFileSync(path.join(folder, 'index.html'),
                   '<!DOCTYPE html>\n<html lang="en"><head><meta charset="utf-8">' +
                   '<link rel="icon" href="data:,"><title>A game site</title></head>\n' +
                   '<body><h1>A game site</h1>\n' + frame + '\n</body></html>\n');
  return folder;
}

async function gameFrame(page, gameUrl) {
  await page.waitForFunction((url) => [...document.querySelectorAll('iframe')]
                                          .some((f) => f.src.startsWith(url)),
                             {}, gameUrl);
  for (let i = 0; i < 200; ++i) {
    const frame = page.frames().find((f) => f.url().startsWith(gameUrl));
    if (frame) return frame;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  throw new Error('no frame of ' + gameUrl);
}

test('the zip in a frame of another origin plays and keeps a savegame', async () => {
  const site = unpackedZip();
  assert.ok(fs.existsSync(path.join(site, 'index.html')), 'index.html at the zip\'s root');
  const game = await web.serve(site);
  // Another host name as well as another port: a site of its own, as a hosting site's frame is.
  const gameUrl = game.url.replace('127.0.0.1', 'localhost');
  const embedding = await web.serve(embeddingPage(gameUrl));
  const browser = await web.launch();
  try {
    const page = await web.open(browser, embedding.url);
    let frame = await gameFrame(page, gameUrl);
    assert.notEqual(new URL(frame.url()).origin, new URL(page.url()).origin);
    await web.settled(frame);
    assert.equal(await frame.evaluate(() => document.fullscreenEnabled), true,
                 'the snippet lets the game go full screen');
    await web.typeKeys(frame, '\r\r\rwest\rtake matches\rsave shed\r');
    await web.stored(frame);
    web.assertInOrder(await web.transcript(frame),
                      ["Keeper's Yard", 'west', 'take matches', 'save shed']);

    await page.reload();
    frame = await gameFrame(page, gameUrl);
    await frame.waitForSelector('#kovarn-new-game', {visible: true});
    await frame.click('#kovarn-new-game');
    await web.settled(frame);
    await web.typeKeys(frame, '\r\r\rinv\rload shed\rinv\r');
    const played = await web.transcript(frame);
    web.assertInOrder(played, ["Keeper's Yard", 'inv', 'load shed', 'inv', 'matches']);
    assert.doesNotMatch(played.slice(0, played.indexOf('load shed')), /matches/,
                        'a new game carries nothing before the LOAD');
    web.assertNoErrors(page);
  } finally {
    await browser.close();
    await embedding.close();
    await game.close();
  }
});
