// Helpers of the browser tests: the sample game published with kovarn-author into a scratch
// folder, a static web server for it on the loopback address, Debian's Chromium (through the
// DevTools protocol) or Firefox ESR (through WebDriver BiDi) driven by puppeteer-core with a
// fresh profile, and the page's interface (window.kovarn) read from it. Every page opened
// records its console errors and page errors; close() fails on any.
import assert from 'node:assert/strict';
import {execFileSync, spawnSync} from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

import puppeteer from 'puppeteer-core';

export const sourceDir = process.env.KOVARN_SOURCE_DIR ??
    path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
const nativeBuild = process.env.KOVARN_NATIVE_BUILD ?? path.join(sourceDir, 'build/ci');
export const kovarnRun = process.env.KOVARN_RUN ?? path.join(nativeBuild, 'apps/kovarn-run');
export const kovarnAuthor = process.env.KOVARN_AUTHOR ??
    path.join(nativeBuild, 'apps/kovarn-author');
export const frontend = process.env.KOVARN_FRONTEND ??
    path.join(sourceDir, 'build/web/frontend');

export function scratchFolder(name) {
  return fs.mkdtempSync(path.join(os.tmpdir(), 'kovarn-web-' + name + '-'));
}

// A copy of the sample game with the yard described anew, as an author changes it while playing,
// with the welcome picture beside it.
export function changedSampleGame() {
  const folder = path.join(scratchFolder('changed'), 'lighthouse');
  fs.cpSync(path.join(sourceDir, 'games/lighthouse'), folder, {recursive: true});
  fs.copyFileSync(path.join(sourceDir, 'games/welcome2.gfx'), path.join(folder, '../welcome2.gfx'));
  const yard = path.join(folder, 'rooms/yard.rm');
  fs.writeFileSync(yard, fs.readFileSync(yard, 'latin1')
                             .replace('You stand in the walled yard', 'You stand in the NEW yard'),
                   'latin1');
  return folder;
}

// Publishes games/lighthouse, or the game folder given (as a folder with the drawing editor, or
// with singleFile as one HTML file) into a scratch folder; returns the folder or the file.
export function publishSample(singleFile = false,
                              game = path.join(sourceDir, 'games/lighthouse')) {
  const folder = scratchFolder('site');
  const out = singleFile ? path.join(folder, 'lighthouse.html') : path.join(folder, 'site');
  const args = ['publish', '--frontend', frontend];
  args.push(singleFile ? '--single-file' : '--editor');
  execFileSync(kovarnAuthor, [...args, game, out],
               {stdio: ['ignore', 'ignore', 'inherit']});
  return out;
}

const types = {'.html': 'text/html; charset=utf-8', '.js': 'text/javascript',
               '.css': 'text/css', '.wasm': 'application/wasm', '.svg': 'image/svg+xml',
               '.webmanifest': 'application/manifest+json'};

// Serves folder on 127.0.0.1 at a free port; resolves to {url, close}. With cors, every answer
// lets any origin read it (as a site must for a page in a frame sandboxed to an origin of its
// own).
export function serve(folder, {cors = false} = {}) {
  const server = http.createServer((request, response) => {
    let file = path.join(folder, decodeURIComponent(new URL(request.url, 'http://x').pathname));
    if (fs.existsSync(file) && fs.statSync(file).isDirectory()) {
      file = path.join(file, 'index.html');
    }
    if (!file.startsWith(folder) || !fs.existsSync(file)) {
      response.writeHead(404).end();
      return;
    }
    const headers = {'Content-Type': types[path.extname(file)] ?? 'application/octet-stream'};
    if (cors) headers['Access-Control-Allow-Origin'] = '*';
    response.writeHead(200, headers);
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve({
    url: 'http://127.0.0.1:' + server.address().port + '/',
    close: () => new Promise((done) => server.close(done))
  })));
}

function programPath(variable, name, pkg) {
  if (process.env[variable]) return process.env[variable];
  const found = spawnSync('sh', ['-c', 'command -v ' + name], {encoding: 'utf8'});
  assert.equal(found.status, 0, name + ' is not on PATH (Debian package ' + pkg + ')');
  return found.stdout.trim();
}

// The browsers the tests that hold in both run in.
export const browsers = ['chromium', 'firefox'];

// Firefox ESR with a fresh profile, through WebDriver BiDi; downloads go to a scratch folder.
async function launchFirefox() {
  const profile = scratchFolder('profile');
  const downloads = scratchFolder('downloads');
  const browser = await puppeteer.launch({
    browser: 'firefox', executablePath: programPath('KOVARN_FIREFOX', 'firefox-esr', 'firefox-esr'),
    headless: true, userDataDir: profile,
    extraPrefsFirefox: {
      'browser.download.dir': downloads, 'browser.download.folderList': 2,
      'browser.download.useDownloadDir': true, 'browser.download.always_ask_before_handling_new_types': false,
      'browser.helperApps.neverAsk.saveToDisk': 'application/octet-stream,text/plain',
    }});
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    fs.rmSync(profile, {recursive: true, force: true});
  };
  browser.downloads = downloads;
  browser.kind = 'firefox';
  return browser;
}

// Chromium (or, named, Firefox) with a fresh profile (so IndexedDB starts empty); downloads go
// to a scratch folder.
export async function launch(kind = 'chromium') {
  if (kind === 'firefox') return launchFirefox();
  const profile = scratchFolder('profile');
  const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-sync',
                '--disable-background-networking', '--disable-component-update',
                '--allow-file-access-from-files'];
  // Chromium refuses to start its sandbox as root (as in CI); users never run the tests so.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: programPath('KOVARN_CHROMIUM', 'chromium', 'chromium'), headless: true,
    userDataDir: profile, args});
  const downloads = scratchFolder('downloads');
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    fs.rmSync(profile, {recursive: true, force: true});
  };
  browser.downloads = downloads;
  browser.kind = 'chromium';
  return browser;
}

// Opens url in a new page that keeps the errors it logs in page.errors.
export async function open(browser, url) {
  const page = await browser.newPage();
  await page.setViewport({width: 1400, height: 1100});
  page.errors = [];
  page.on('console', (message) => {
    if (message.type() === 'error') page.errors.push('console: ' + message.text());
  });
  page.on('pageerror', (error) => page.errors.push('page error: ' + error.message));
  page.on('requestfailed', (request) => page.errors.push('request failed: ' + request.url()));
  if (browser.kind !== 'firefox') {
    const session = await page.createCDPSession();
    await session.send('Browser.setDownloadBehavior',
                       {behavior: 'allow', downloadPath: browser.downloads});
  }
  await page.goto(url);
  return page;
}

export function assertNoErrors(page) {
  assert.deepEqual(page.errors, [], 'the page logged errors');
}

export function state(page) {
  return page.evaluate(() => window.kovarn && window.kovarn.state);
}

// Waits until the program waits for a key (or has ended).
export async function settled(page, timeout = 20000) {
  try {
    await page.waitForFunction(
        () => window.kovarn && (kovarn.state === 'waiting' || kovarn.state === 'ended'),
        {timeout, polling: 20});
  } catch (error) {
    // What the page shows instead, for the failure's message.
    const shown = await page.evaluate(() => ({
      state: window.kovarn && kovarn.state,
      shown: [...document.querySelectorAll('#kovarn-notice, #kovarn-storage-notice, ' +
                                           '.kovarn-question')]
          .filter((e) => !e.hidden).map((e) => e.textContent.trim()),
    })).catch((e) => String(e));
    error.message += ' (the page: ' + JSON.stringify(shown) + ')';
    throw error;
  }
}

export async function typeKeys(page, text) {
  await page.evaluate((keys) => kovarn.type(keys), text);
  await settled(page);
}

export function transcript(page) {
  return page.evaluate(() => kovarn.transcript);
}

// The canvas's backing store as RGB triples.
export async function canvasPixels(page) {
  const base64 = await page.evaluate(() => {
    const canvas = document.getElementById('kovarn-screen');
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let binary = '';
    for (let i = 0; i < data.length; i += 4) {
      binary += String.fromCharCode(data[i], data[i + 1], data[i + 2]);
    }
    return [canvas.width, canvas.height, btoa(binary)];
  });
  return {width: base64[0], height: base64[1], rgb: Buffer.from(base64[2], 'base64')};
}

// The RGB triples of a palette PNG (as kovarn-run --png writes: 4 bits a pixel, no interlace).
export function pngPixels(file) {
  const bytes = fs.readFileSync(file);
  let offset = 8;
  let width = 0, height = 0, depth = 0, palette = null;
  const data = [];
  while (offset < bytes.length) {
    const length = bytes.readUInt32BE(offset);
    const type = bytes.toString('latin1', offset + 4, offset + 8);
    const body = bytes.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      depth = body[8];
      assert.equal(body[9], 3, 'a palette PNG');
      assert.equal(body[12], 0, 'not interlaced');
    } else if (type === 'PLTE') {
      palette = body;
    } else if (type === 'IDAT') {
      data.push(body);
    }
    offset += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = Math.ceil(width * depth / 8);
  const rows = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const left = x > 0 ? rows[y * stride + x - 1] : 0;
      const up = y > 0 ? rows[(y - 1) * stride + x] : 0;
      const corner = x > 0 && y > 0 ? rows[(y - 1) * stride + x - 1] : 0;
      let value = line[x];
      if (filter === 1) value += left;
      else if (filter === 2) value += up;
      else if (filter === 3) value += (left + up) >> 1;
      else if (filter === 4) {
        const p = left + up - corner;
        const [pa, pb, pc] = [Math.abs(p - left), Math.abs(p - up), Math.abs(p - corner)];
        value += pa <= pb && pa <= pc ? left : pb <= pc ? up : corner;
      }
      rows[y * stride + x] = value & 255;
    }
  }
  const rgb = Buffer.alloc(width * height * 3);
  const perByte = 8 / depth;
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      const byte = rows[y * stride + Math.floor(x / perByte)];
      const shift = 8 - depth * (x % perByte + 1);
      const index = (byte >> shift) & ((1 << depth) - 1);
      palette.copy(rgb, (y * width + x) * 3, index * 3, index * 3 + 3);
    }
  }
  return {width, height, rgb};
}

// Runs kovarn-run in a fresh copy of games/ with keys on standard input and the options given.
export function runNative(keys, options = []) {
  const folder = scratchFolder('native');
  fs.cpSync(path.join(sourceDir, 'games'), folder, {recursive: true});
  const run = spawnSync(kovarnRun, options, {cwd: folder, input: keys, encoding: 'latin1'});
  return {folder, status: run.status, transcript: run.stdout};
}

// The keys of a walkthrough (a game's tests folder), as the walkthrough runner types them, with the
// texts its "=" lines expect in order and its exit status.
export function readWalkthrough(file) {
  const steps = [];
  const expected = [];
  let exit = null;
  for (const raw of fs.readFileSync(file, 'latin1').split('\n')) {
    const line = raw.replace(/\r$/, '');
    if (!line || line[0] === '#') continue;
    const rest = line.slice(1).replace(/^ /, '');
    if (line[0] === '>') steps.push(rest + '\r');
    else if (line === '+') steps.push(' ');
    else if (line[0] === '*') {
      for (let i = 0; i < Number(rest); ++i) steps.push(steps[steps.length - 1]);
    } else if (line[0] === '=') expected.push(rest);
    else if (line.startsWith('exit ')) exit = Number(line.slice(5));
  }
  return {steps, expected, exit};
}

// Asserts that the texts appear in transcript in this order.
export function assertInOrder(text, expected) {
  let at = 0;
  for (const piece of expected) {
    const found = text.indexOf(piece, at);
    assert.ok(found >= 0, 'missing, in order: ' + JSON.stringify(piece));
    at = found + piece.length;
  }
}

// Reads a file of the page's play folder straight from the browser's IndexedDB, where the page
// keeps it (null when it is not there); program names the page's program (kovarn-gfx for the
// drawing editor's page).
export function storedFile(page, relativePath, program = 'kovarn') {
  return page.evaluate(async (name, program) => {
    const folder = '/' + program +
        decodeURIComponent(location.pathname.replace(/[^/]*$/, '')).replace(/\/+$/, '');
    const db = await new Promise((resolve, reject) => {
      const request = indexedDB.open(folder);
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
    const entry = await new Promise((resolve, reject) => {
      const request = db.transaction('FILE_DATA').objectStore('FILE_DATA')
          .get(folder + '/' + name);
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
    db.close();
    return entry && entry.contents ? String.fromCharCode(...entry.contents) : null;
  }, relativePath, program);
}

// Waits until the page has written its play folder to IndexedDB.
export function stored(page) {
  return page.waitForFunction(() => document.body.dataset.storing !== 'yes', {timeout: 10000});
}

// Waits (a few seconds at most) until the browser has saved the download file.
export async function downloaded(file) {
  // Chromium may make the file empty first and write the download beside it (.crdownload),
  // renaming it into place at the end: the download is there once that is done.
  // Firefox writes FILE.part beside it.
  const done = () => fs.existsSync(file) && !fs.existsSync(file + '.crdownload') &&
      !fs.existsSync(file + '.part') && fs.statSync(file).size > 0;
  for (let i = 0; i < 200 && !done(); ++i) {
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  assert.ok(fs.existsSync(file), 'no download ' + file);
}
