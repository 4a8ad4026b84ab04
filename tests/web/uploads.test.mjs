// Savegames brought in with "Upload savegame": onto the name of one already there the page
// asks first, and keeps the old one unless told to replace it; a savegame whose name LOAD can
// never find (lower case, more than 8 characters) is refused, saying why; a file over the size
// limit (1 MB) is refused with a plain message, one of 1 MB is looked at; a file that is no
// savegame is said to be none.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {test} from 'node:test';

import * as web from './support.mjs';

const toTower = '\r\r\rwest\rtake matches\rsearch coat\reast\runlock door\rnorth\r';

async function upload(page, file) {
  await page.evaluate(() => {
    document.getElementById('kovarn-notice').textContent = '';
  });
  const [chooser] = await Promise.all([page.waitForFileChooser(),
                                       page.click('#kovarn-upload-save')]);
  await chooser.accept([file]);
}

async function answer(page) {
  await page.waitForFunction(() => document.getElementById('kovarn-notice').textContent);
  return page.$eval('#kovarn-notice', (e) => e.textContent);
}

// The savegame pack with its files renamed (their sizes stay, so the pack stays whole).
function renamed(file, from, to, folder) {
  const bytes = fs.readFileSync(file, 'latin1').split(from + '.').join(to + '.');
  const out = path.join(folder, to.replace(/\W/g, '_') + '.kovarn-save');
  fs.writeFileSync(out, bytes, 'latin1');
  return out;
}

test('uploads ask before replacing, and refuse what LOAD cannot find', async () => {
  const server = await web.serve(web.publishSample());
  const browser = await web.launch();
  try {
    const page = await web.open(browser, server.url + 'index.html');
    await web.settled(page);
    await web.typeKeys(page, toTower + 'save keeper\r');
    await page.click('#kovarn-download-save');
    const file = path.join(browser.downloads, 'lighthouse-KEEPER.kovarn-save');
    await web.downloaded(file);
    // KEEPER saved again elsewhere: in the cellar below the tower.
    await web.typeKeys(page, 'down\rsave keeper\r');

    await upload(page, file);
    await page.waitForSelector('#kovarn-ask', {visible: true});
    assert.match(await page.$eval('#kovarn-ask-text', (e) => e.textContent), /KEEPER/);
    // The question is a dialog described by its text, with the focus on keeping the old one.
    assert.deepEqual(await page.evaluate(() => {
      const dialog = document.activeElement.closest('[role="alertdialog"]');
      return [document.activeElement.id, dialog && dialog.id,
              dialog && document.getElementById(dialog.getAttribute('aria-describedby')).id];
    }), ['kovarn-ask-no', 'kovarn-ask', 'kovarn-ask-text']);
    await page.click('#kovarn-ask-no');
    assert.match(await answer(page), /left as it was/);
    await web.typeKeys(page, 'load keeper\r');
    assert.match((await web.transcript(page)).slice(-800), /load keeper\n[^]*Oil Cellar/);

    await upload(page, file);
    await page.waitForSelector('#kovarn-ask', {visible: true});
    await page.click('#kovarn-ask-yes');
    assert.match(await answer(page), /type LOAD KEEPER/);
    const before = (await web.transcript(page)).length;
    await web.typeKeys(page, 'load keeper\r');
    web.assertInOrder((await web.transcript(page)).slice(before),
                      ['load keeper', 'Tower Base', '| 20/100']);

    const folder = web.scratchFolder('uploads');
    for (const [name, why] of [['mine', /LOAD cannot find[^]*MINE/],
                               ['TOOLONGNAME', /LOAD cannot find[^]*TOOLONGN/],
                               ['two words', /LOAD cannot find[^]*TWO WORD/]]) {
      await upload(page, renamed(file, 'KEEPER', name, folder));
      assert.match(await answer(page), why, name);
    }
    const names = await page.$$eval('#kovarn-savegames option', (o) => o.map((e) => e.value));
    assert.deepEqual(names, ['KEEPER']);

    // At most 1 MB (1,048,576 bytes) is looked at; one byte more is refused unread.
    for (const [bytes, said] of [[3 * 1024 * 1024, /3\.0 MB: a savegame is at most 1 MB/],
                                 [1024 * 1024 + 1, /1\.0 MB: a savegame is at most 1 MB/],
                                 [1024 * 1024, /no kovarn savegame/],
                                 [1024 * 1024 - 1, /no kovarn savegame/]]) {
      const large = path.join(folder, bytes + '.kovarn-save');
      fs.writeFileSync(large, Buffer.alloc(bytes, 65));
      await upload(page, large);
      assert.match(await answer(page), said, bytes + ' bytes');
    }
    const other = path.join(folder, 'notes.kovarn-save');
    fs.writeFileSync(other, 'KOVARN PACK 1\n5 notes\nhello');
    await upload(page, other);
    assert.match(await answer(page), /no kovarn savegame/);
    web.assertNoErrors(page);
  } finally {
    await browser.close();
    await server.close();
  }
});
