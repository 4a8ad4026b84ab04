// The single HTML file that kovarn-author publish --single-file writes plays its first rooms
// when opened straight from the disk (file://), with nothing else beside it.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {test} from 'node:test';
import {pathToFileURL} from 'node:url';

import * as web from './support.mjs';

test('the single file plays from file://', async () => {
  const file = web.publishSample(true);
  assert.deepEqual(fs.readdirSync(path.dirname(file)), ['lighthouse.html']);
  const browser = await web.launch();
  try {
    const page = await web.open(browser, pathToFileURL(file).href);
    await web.settled(page);
    await web.typeKeys(page, '\r\r\rwest\reast\rsouth\r');
    web.assertInOrder(await web.transcript(page),
                      ['What game should I load?', 'lighthouse\n', 'Skerry Light', "Keeper's Yard",
                       "Keeper's Cottage", "Keeper's Yard", 'The Landing']);
    assert.equal(await web.state(page), 'waiting');
    assert.equal(await page.title(), 'The Lighthouse');
    web.assertNoErrors(page);
  } finally {
    await browser.close();
  }
});
