// kovarn-author serve end to end, in Chromium: the served page follows the saves of a copy of
// the sample game. Five commands played, the description of the room the player stands in is
// changed and the new text shows in the same room within a second; an earlier answer changed
// is named in the live bar with the old answer beside the new; a broken room file keeps the old
// game playing with the finding shown, and the next good save resumes; two pages on one server
// each replay their own commands; the commands played are saved as a walkthrough that test
// passes; a request for another Host is refused; SIGINT ends the server with status 0 and
// leaves nothing behind but the walkthrough asked for; --open starts the desktop's browser on
// the address, and SIGTERM ends the server with status 0 too.
import assert from 'node:assert/strict';
import {spawn, spawnSync} from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import {after, before, test} from 'node:test';

import {assertNoErrors, canvasPixels, frontend, kovarnAuthor, launch, open, scratchFolder, settled, sourceDir,
        transcript, typeKeys} from './support.mjs';

let folder, game, server, address, browser;
const output = {stdout: '', stderr: ''};

// The files below the game folder, with their bytes, to see what the server wrote.
function listing(dir, prefix = '') {
  const files = {};
  for (const entry of fs.readdirSync(dir, {withFileTypes: true})) {
    const name = prefix + entry.name;
    if (entry.isDirectory()) Object.assign(files, listing(path.join(dir, entry.name), name + '/'));
    else files[name] = fs.readFileSync(path.join(dir, entry.name), 'latin1');
  }
  return files;
}

// Replaces text in a game file as an editor saves it: the whole file written anew.
function edit(file, from, to) {
  const full = path.join(game, file);
  const text = fs.readFileSync(full, 'latin1');
  assert.ok(text.includes(from), file + ' holds ' + from);
  fs.writeFileSync(full, text.replace(from, to), 'latin1');
}

function bar(page) {
  return page.evaluate(() => {
    const element = document.getElementById('kovarn-live-bar');
    return element && {...element.dataset,
                       status: document.getElementById('kovarn-live-status').textContent,
                       details: document.getElementById('kovarn-live-details').textContent};
  });
}

// Waits until the bar has acted on a pack after the one given (or on a broken save).
async function barAfter(page, pack, results, timeout = 10000) {
  await page.waitForFunction((pack, results) => {
    const element = document.getElementById('kovarn-live-bar');
    return element && results.includes(element.dataset.result) &&
           (element.dataset.result === 'broken' || Number(element.dataset.pack) > pack);
  }, {timeout, polling: 10}, pack, results);
  return bar(page);
}

// Opens the served page and plays the commands, each "Press any key..." answered first.
async function playing(page, commands, opening = true) {
  await settled(page);
  if (opening) {
    await page.waitForFunction(() => document.getElementById('kovarn-live-bar')?.dataset
                                         .result === 'ready', {timeout: 10000});
  }
  for (const command of commands) {
    while (await page.evaluate(() => document.body.dataset.state === 'waiting' &&
                                     !document.getElementById('kovarn-continue').hidden)) {
      await typeKeys(page, ' ');
    }
    await typeKeys(page, command + '\r');
  }
  while (await page.evaluate(() => !document.getElementById('kovarn-continue').hidden)) {
    await typeKeys(page, ' ');
  }
}

function request(host) {
  return new Promise((resolve, reject) => {
    const url = new URL(address);
    http.get({host: '127.0.0.1', port: url.port, path: '/', headers: {Host: host}}, (response) => {
      response.resume();
      response.on('end', () => resolve(response.statusCode));
    }).on('error', reject);
  });
}

before(async () => {
  folder = scratchFolder('serve');
  fs.cpSync(path.join(sourceDir, 'games/lighthouse'), path.join(folder, 'lighthouse'),
            {recursive: true});
  fs.copyFileSync(path.join(sourceDir, 'games/welcome2.gfx'), path.join(folder, 'welcome2.gfx'));
  game = path.join(folder, 'lighthouse');
  server = spawn(kovarnAuthor, ['serve', '--frontend', frontend, game],
                 {stdio: ['ignore', 'pipe', 'pipe']});
  server.stdout.on('data', (data) => output.stdout += data);
  server.stderr.on('data', (data) => output.stderr += data);
  address = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('serve printed no address: ' +
                                                    JSON.stringify(output))), 10000);
    server.stdout.on('data', () => {
      const found = output.stdout.match(/http:\/\/127\.0\.0\.1:\d+\//);
      if (found) {
        clearTimeout(timer);
        resolve(found[0]);
      }
    });
  });
  browser = await launch();
});

after(async () => {
  await browser?.close();
  if (server && server.exitCode === null) server.kill('SIGKILL');
  fs.rmSync(folder, {recursive: true, force: true});
});

const five = ['west', 'search coat', 'east', 'unlock door', 'north'];
let page;

test('a changed description shows in the same room within a second', async () => {
  page = await open(browser, address);
  await playing(page, five);
  assert.match(await transcript(page), /Inside the tower at last[^]*Keeper> $/);
  const before = await bar(page);
  const saved = Date.now();
  edit('rooms/tower.rm', 'Inside the tower at last', 'At last inside the tower');
  await page.waitForFunction(() => kovarn.transcript.includes('At last inside the tower') &&
                                   kovarn.state === 'waiting', {timeout: 5000, polling: 10});
  const took = Date.now() - saved;
  const text = await transcript(page);
  // The same room, reached by the same five commands, now with the new text.
  assert.match(text, /Keeper> north\n[^]*Tower Base[^]*At last inside the tower[^]*Keeper> $/);
  assert.ok(!text.includes('Inside the tower at last'));
  assert.ok(took < 1000, 'the new text showed ' + took + ' ms after the save');
  const shown = await barAfter(page, Number(before.pack), ['changed', 'same']);
  assert.equal(shown.result, 'changed');
  assert.equal(shown.changed, '5');
  assert.deepEqual(await page.evaluate(() => kovarn.live.commands()), five);
  assertNoErrors(page);
});

test('an earlier answer changed is named, the old answer beside the new', async () => {
  const before = await bar(page);
  edit('rooms/cottage.rm', 'the big brass key of the tower door', 'the heavy brass key of the door');
  const shown = await barAfter(page, Number(before.pack), ['changed', 'same']);
  assert.equal(shown.result, 'changed');
  assert.equal(shown.changed, '2');
  assert.match(shown.status, /Command 2, "search coat", answers differently/);
  assert.match(shown.details,
               /before: +In the pocket your fingers close on the big brass key of the tower door\.\n +\^/);
  assert.match(shown.details, /now: +In the pocket your fingers close on the heavy brass key of the door\./);
  // The later commands are replayed too: the player stands in the tower again.
  assert.match(await transcript(page), /At last inside the tower[^]*Keeper> $/);
  assertNoErrors(page);
});

test('a broken room file keeps the old game playing and shows the finding', async () => {
  const before = await bar(page);
  const text = await transcript(page);
  edit('rooms/yard.rm', '[KOVARN ROOM]', '[KOVARN RUM]');
  const shown = await barAfter(page, Number(before.pack), ['broken']);
  assert.equal(shown.result, 'broken');
  assert.match(shown.details, /lighthouse\/rooms\/yard\.rm:1: error: /);
  assert.equal(shown.pack, before.pack);
  assert.equal(await transcript(page), text);
  // The old game plays on: a command still has its answer.
  await typeKeys(page, 'south\r');
  assert.match(await transcript(page), /Keeper> south\n[^]*Keeper's Yard/);
  // The next good save resumes, with every command the player typed.
  edit('rooms/yard.rm', '[KOVARN RUM]\r\nKeeper\'s Yard', '[KOVARN ROOM]\r\nKeeper\'s Garden');
  const resumed = await barAfter(page, Number(before.pack), ['changed', 'same']);
  assert.equal(resumed.result, 'changed');
  assert.equal(resumed.changed, '3');  // "east" comes back into the yard, which has a new title
  assert.deepEqual(await page.evaluate(() => kovarn.live.commands()), [...five, 'south']);
  assertNoErrors(page);
});

test('a picture saved redraws the room in place, the answers the same', async () => {
  const before = await bar(page);
  const screen = await canvasPixels(page);
  // A white line across the yard's pictures, as kovarn-gfx saves a drawing: written whole.
  for (const picture of ['gfx/yard.gfx', 'gfx/yard_open.gfx']) {
    fs.appendFileSync(path.join(game, picture), '041 100 600 100 015\r\n', 'latin1');
  }
  const shown = await barAfter(page, Number(before.pack), ['changed', 'same']);
  assert.equal(shown.result, 'same');
  const redrawn = await canvasPixels(page);
  const row = (pixels, y) => pixels.rgb.subarray(y * pixels.width * 3, (y + 1) * pixels.width * 3);
  assert.notDeepEqual(row(redrawn, 100), row(screen, 100));
  assert.deepEqual(row(redrawn, 300), row(screen, 300));  // the text below it as it was
  assert.deepEqual(await page.evaluate(() => kovarn.live.commands()), [...five, 'south']);
  assertNoErrors(page);
});

test('a replay the game no longer lets reach its end stops and says where', async () => {
  const before = await bar(page);
  edit('rooms/cottage.rm', '@EAST\r\nGOTO yard\r\n', '@EAST\r\nLOSE\r\n');
  const shown = await barAfter(page, Number(before.pack), ['stopped']);
  // "east" loses the game, "unlock door" answers its "Try again?": "north" is never typed.
  assert.match(shown.status, /The replay stopped at command 5, "north": the game ended before it/);
  edit('rooms/cottage.rm', '@EAST\r\nLOSE\r\n', '@EAST\r\nGOTO yard\r\n');
  await barAfter(page, Number(before.pack) + 1, ['changed', 'same']);
  assert.deepEqual(await page.evaluate(() => kovarn.live.commands()), [...five, 'south']);
  assert.match(await transcript(page), /Keeper> south\n[^]*Keeper's Garden[^]*Keeper> $/);
  assertNoErrors(page);
});

test('the bar replays up to a command, and restarts', async () => {
  await page.$eval('#kovarn-live-upto', (input) => input.value = '2');
  await page.click('#kovarn-live-replay');
  await page.waitForFunction(() => kovarn.live.commands().length === 2 &&
                                   document.getElementById('kovarn-live-bar').dataset.result ===
                                   'same', {timeout: 10000});
  assert.match(await transcript(page), /Keeper> search coat\n[^]*brass key[^]*Keeper> $/);
  await page.click('#kovarn-live-restart');
  await page.waitForFunction(() => document.getElementById('kovarn-live-bar').dataset.result ===
                                   'ready', {timeout: 10000});
  assert.deepEqual(await page.evaluate(() => kovarn.live.commands()), []);
  // Played again from the start, the commands are the bar's once more.
  await playing(page, [...five, 'south'], false);
  assertNoErrors(page);
});

test('two pages on one server each replay their own commands', async () => {
  const context = await browser.createBrowserContext();
  context.downloads = browser.downloads;
  const other = await open(context, address);
  await playing(other, ['look', 'inv']);
  const before = [await bar(page), await bar(other)];
  edit('rooms/yard.rm', 'Keeper\'s Garden', 'Keeper\'s Patch');
  await barAfter(page, Number(before[0].pack), ['changed', 'same']);
  await barAfter(other, Number(before[1].pack), ['changed', 'same']);
  assert.deepEqual(await other.evaluate(() => kovarn.live.commands()), ['look', 'inv']);
  assert.deepEqual(await page.evaluate(() => kovarn.live.commands()), [...five, 'south']);
  assert.match(await transcript(other), /Keeper's Patch[^]*Keeper> inv\n/);
  assertNoErrors(other);
  await context.close();
});

test('the commands played are saved as a walkthrough that test passes', async () => {
  const wrote = listing(game);
  await page.type('#kovarn-live-name', 'from_the_page');
  await page.click('#kovarn-live-save');
  await page.waitForFunction(() => document.getElementById('kovarn-live-bar').dataset.saved,
                             {timeout: 10000});
  assert.equal((await bar(page)).saved, '201');
  const file = path.join(game, 'tests', 'from_the_page.txt');
  const walk = fs.readFileSync(file, 'latin1');
  assert.match(walk, /^> lighthouse\r\n[^]*> search coat\r\n[^]*> north\r\n[^]*> south\r\n/m);
  // Only the walkthrough was written.
  const now = listing(game);
  delete now['tests/from_the_page.txt'];
  assert.deepEqual(now, wrote);
  const tested = spawnSync(kovarnAuthor, ['test', file], {cwd: folder, encoding: 'utf8'});
  assert.equal(tested.status, 0, tested.stdout + tested.stderr);
  // A bad name is refused, and nothing is written.
  await page.$eval('#kovarn-live-name', (input) => input.value = '../escape');
  await page.click('#kovarn-live-save');
  await page.waitForFunction(() => document.getElementById('kovarn-live-bar').dataset.saved !==
                                   '201', {timeout: 10000});
  assert.equal((await bar(page)).saved, '400');
  assert.ok(!fs.existsSync(path.join(folder, 'escape.txt')));
});

test('a request for another Host is refused; SIGINT ends the server with status 0', async () => {
  assert.equal(await request('evil.example:' + new URL(address).port), 403);
  assert.equal(await request(new URL(address).host), 200);
  const files = listing(game);
  await page.close();
  const ended = new Promise((resolve) => server.on('exit', (code, signal) => resolve({code,
                                                                                     signal})));
  const stopped = Date.now();
  server.kill('SIGINT');
  assert.deepEqual(await ended, {code: 0, signal: null});
  assert.ok(Date.now() - stopped < 1000, 'it stopped at once');
  assert.deepEqual(listing(game), files);
  // What the terminal was told: the broken save's finding, and nothing else went wrong.
  assert.match(output.stderr, /lighthouse\/rooms\/yard\.rm:1: error: /);
  assert.doesNotMatch(output.stderr, /stopped listening|cannot (listen|watch|write)/);
});

test('--open starts the desktop\'s browser on the address; SIGTERM ends the server', async () => {
  // xdg-open stood in for by a script that writes down what it was asked to open.
  const bin = path.join(folder, 'bin');
  fs.mkdirSync(bin);
  const opened = path.join(folder, 'opened.txt');
  fs.writeFileSync(path.join(bin, 'xdg-open'), `#!/bin/sh\nprintf '%s' "$1" > '${opened}'\n`,
                   {mode: 0o755});
  const other = spawn(kovarnAuthor, ['serve', '--open', '--frontend', frontend, game], {
    stdio: ['ignore', 'pipe', 'inherit'],
    env: {...process.env, PATH: bin + ':' + process.env.PATH}
  });
  let printed = '';
  other.stdout.on('data', (data) => printed += data);
  const ended = new Promise((resolve) => other.on('exit', (code, signal) => resolve({code,
                                                                                    signal})));
  const started = Date.now();
  const done = () => fs.existsSync(opened) && fs.readFileSync(opened, 'utf8');
  while (!done() && Date.now() - started < 10000) {
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
  const address = printed.match(/http:\/\/127\.0\.0\.1:\d+\//);
  assert.ok(address, printed);
  assert.equal(fs.readFileSync(opened, 'utf8'), address[0]);
  other.kill('SIGTERM');
  assert.deepEqual(await ended, {code: 0, signal: null});
});
