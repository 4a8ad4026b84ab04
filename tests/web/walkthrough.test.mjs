// The winning walkthrough of the sample game typed into the published page: the page has typed
// the game's name itself, the win text ends the transcript, the exit status is 0, and the
// transcript the page offers for download holds exactly kovarn-run's bytes for the same keys; in
// Chromium and in Firefox.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {test} from 'node:test';

import * as web from './support.mjs';

for (const kind of web.browsers) {
test(kind + ': the winning walkthrough played in the page', async () => {
  const walk = web.readWalkthrough(
      path.join(web.sourceDir, 'games/lighthouse/tests/lighthouse_win.txt'));
  assert.equal(walk.steps[0], 'lighthouse\r', 'the walkthrough starts with the game\'s name');
  const keys = walk.steps.slice(1).join('');
  const site = web.publishSample();
  const server = await web.serve(site);
  const browser = await web.launch(kind);
  try {
    const page = await web.open(browser, server.url + 'index.html');
    await web.settled(page);
    await web.typeKeys(page, keys);
    assert.equal(await web.state(page), 'ended');
    assert.equal(await page.evaluate(() => kovarn.exitStatus), walk.exit);
    const shown = await web.transcript(page);
    web.assertInOrder(shown, walk.expected);
    assert.match(shown, /You have won the game in 31 steps and your final score is 100/);

    const native = web.runNative('lighthouse\r' + keys);
    assert.equal(native.status, walk.exit);
    assert.equal(shown, native.transcript);
    await page.click('#kovarn-download-transcript');
    const file = path.join(browser.downloads, 'lighthouse-transcript.txt');
    await web.downloaded(file);
    assert.equal(fs.readFileSync(file, 'latin1'), native.transcript);
    assert.match(await page.$eval('#kovarn-end-text', (e) => e.textContent), /ended/);
    web.assertNoErrors(page);
  } finally {
    await browser.close();
    await server.close();
  }
});
}
