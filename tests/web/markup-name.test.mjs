// A game whose folder is named with markup ("<!--", "<script>", "&", quotes) published: the
// page's configuration still parses to that name, the page holds no script element but its own,
// and the game loads under that name.
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import {test} from 'node:test';

import * as web from './support.mjs';

test('a game named with markup is published with its configuration whole', async () => {
  const name = '<!--<script>&"x" \'y\'';
  const folder = web.scratchFolder('markup');
  fs.cpSync(path.join(web.sourceDir, 'games/lighthouse'), path.join(folder, name),
            {recursive: true});
  fs.copyFileSync(path.join(web.sourceDir, 'games/welcome2.gfx'),
                  path.join(folder, 'welcome2.gfx'));
  const site = path.join(folder, 'site');
  execFileSync(web.kovarnAuthor, ['publish', '--frontend', web.frontend,
                                  path.join(folder, name), site],
               {stdio: ['ignore', 'ignore', 'inherit']});
  const server = await web.serve(site);
  const browser = await web.launch();
  try {
    const page = await web.open(browser, server.url);
    assert.equal(await page.evaluate(() => JSON.parse(
                     document.getElementById('kovarn-config').textContent).game), name);
    assert.equal(await page.evaluate(() => document.querySelectorAll('script').length),
                 await page.evaluate(async () => {
                   const text = await (await fetch('index.html')).text();
                   return (text.match(/<script/g) || []).length;
                 }), 'no script element more or less than the page\'s own');
    await web.settled(page);
    await web.typeKeys(page, '\r\r\r');
    web.assertInOrder(await web.transcript(page),
                      ['`The Lighthouse` loaded successfully.', "Keeper's Yard"]);
    web.assertNoErrors(page);
  } finally {
    await browser.close();
    await server.close();
  }
});
