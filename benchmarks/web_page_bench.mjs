// The web front end's targets, timed over whole runs in headless Chromium:
//   - the .js and .wasm together under 1.5 MB, and the page's own files (with its HTML, script
//     and style) under 1.5 MB; the sample game's pack is told beside them;
//   - from opening the page on localhost to the welcome picture, and on to the first room (the
//     keys for the loading message and the introduction typed as soon as they are asked for):
//     under 1 s; and the same on a second visit of the browser (after QUIT), served by the
//     page's service worker once it has one (KOVARN_FRONTEND=DIR of an earlier front end gives
//     the figure without one);
//   - the winning walkthrough replayed in the page within 3 times kovarn-run's time for the same
//     keys; also replayed 20 times over in one run ("Try again? Y"), where the page's fixed
//     costs (loading the pictures, showing the transcript) weigh less;
//   - a long evening: 5,000 commands (LOOK and INV by turns) typed one at a time, each given an
//     animation frame as a player's would be: commands 4,501 to 5,000 cost at most 1.5 times
//     commands 1 to 500 and under 2 ms each (from type() to the next wait, with the layout of
//     what the answer added forced at once, so that it is counted too), and the tab's memory
//     after them (the renderer's resident memory) under 250 MB.
// Usage: node benchmarks/web_page_bench.mjs NATIVE_BUILD_DIR (with build/web/frontend built;
// KOVARN_FRONTEND=DIR measures another front end, KOVARN_BENCH_COMMANDS another length).
import fs from 'node:fs';
import path from 'node:path';
import {performance} from 'node:perf_hooks';
import {spawnSync} from 'node:child_process';

const here = path.dirname(new URL(import.meta.url).pathname);
const source = path.resolve(here, '..');
const native = path.resolve(process.argv[2] ?? path.join(source, 'build/release'));
process.env.KOVARN_RUN = path.join(native, 'apps/kovarn-run');
process.env.KOVARN_AUTHOR = path.join(native, 'apps/kovarn-author');
const web = await import(path.join(source, 'tests/web/support.mjs'));
const runs = 5;
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ms = (value) => value.toFixed(1) + ' ms';

const frontend = process.env.KOVARN_FRONTEND ?? path.join(source, 'build/web/frontend');
process.env.KOVARN_FRONTEND = frontend;
const bytes = ['kovarn.js', 'kovarn.wasm'].map((f) => fs.statSync(path.join(frontend, f)).size);
const total = bytes[0] + bytes[1];
console.log(`kovarn.js ${bytes[0]} + kovarn.wasm ${bytes[1]} = ${total} bytes ` +
            `(${(total / 1048576).toFixed(2)} MiB; target under 1.5 MB: ` +
            `${total < 1.5e6 ? 'met' : 'MISSED'})`);

const walk = web.readWalkthrough(path.join(source, 'games/lighthouse/tests/lighthouse_win.txt'));
const keys = walk.steps.slice(1).join('');
const repeats = 20;
if (!keys.endsWith('n\r')) throw new Error('the walkthrough should end by declining to try again');
const repeated = (keys.slice(0, -2) + 'y\r').repeat(repeats - 1) + keys;
const site = web.publishSample();
const pageFiles = ['index.html', 'kovarn.js', 'kovarn.wasm', 'kovarn-page.js', 'kovarn.css',
                   'kovarn-sw.js', 'manifest.webmanifest', 'kovarn-icon.svg']
    .filter((f) => fs.existsSync(path.join(site, f)));
const pageBytes = pageFiles.reduce((sum, f) => sum + fs.statSync(path.join(site, f)).size, 0);
console.log(`the page's files (${pageFiles.join(', ')}): ${pageBytes} bytes ` +
            `(target under 1.5 MB: ${pageBytes < 1.5e6 ? 'met' : 'MISSED'}); the sample game's ` +
            `pack ${fs.statSync(path.join(site, 'game.pack')).size} bytes`);
const server = await web.serve(site);
const toWelcome = [], toRoom = [], toRoomAgain = [], inPage = [], inPageRepeated = [];
let servedByWorker = false;
try {
  for (let i = 0; i < runs; ++i) {
    const browser = await web.launch();
    try {
      const page = await browser.newPage();
      const start = performance.now();
      await page.goto(server.url + 'index.html');
      await page.waitForFunction(() => window.kovarn && kovarn.state === 'waiting', {polling: 5});
      toWelcome.push(performance.now() - start);
      for (const key of ['\r', '\r', '\r']) {
        await page.evaluate((k) => kovarn.type(k), key);
        await page.waitForFunction(() => kovarn.state === 'waiting', {polling: 5});
      }
      toRoom.push(performance.now() - start);
      toRoomAgain.push(await secondVisit(page));
      await page.reload();
      await page.waitForSelector('#kovarn-new-game', {visible: true});
      await page.click('#kovarn-new-game');
      await web.settled(page);
      const play = (typed) => page.evaluate(async (text) => {
        const begin = performance.now();
        await new Promise((resolve) => {
          window.addEventListener('kovarnstate', (e) => e.detail === 'ended' && resolve());
          kovarn.type(text);
        });
        return performance.now() - begin;
      }, typed);
      inPage.push(await play(keys));
      await page.click('#kovarn-restart');  // a game that ended so keeps nothing to resume
      await page.waitForFunction(() => kovarn.state === 'waiting', {polling: 5});
      inPageRepeated.push(await play(repeated));
    } finally {
      await browser.close();
    }
  }
  await longEvening(Number(process.env.KOVARN_BENCH_COMMANDS ?? 5000));
} finally {
  await server.close();
}

// The page opened again after QUIT (so as the first time, with no game to resume) once its
// service worker, if it has one, has taken over; the time to the first room.
async function secondVisit(page) {
  await page.evaluate(() => kovarn.type('quit\r'));
  await page.waitForFunction(() => kovarn.state === 'ended', {polling: 5});
  await page.waitForFunction(async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    return !registration || registration.active !== null;
  }, {polling: 50});
  const start = performance.now();
  await page.goto(server.url + 'index.html');
  await page.waitForFunction(() => window.kovarn && kovarn.state === 'waiting', {polling: 5});
  for (const key of ['\r', '\r', '\r']) {
    await page.evaluate((k) => kovarn.type(k), key);
    await page.waitForFunction(() => kovarn.state === 'waiting', {polling: 5});
  }
  const time = performance.now() - start;
  const served = await page.evaluate(() => navigator.serviceWorker.controller !== null);
  if (served) servedByWorker = true;
  return time;
}

// The renderer processes' resident memory, largest first (the page's tab is the only one).
function rendererMemory(browser) {
  const found = [];
  const pid = browser.process().pid;
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const status = fs.readFileSync(`/proc/${entry}/status`, 'utf8');
      const parent = Number(/PPid:\s+(\d+)/.exec(status)[1]);
      const command = fs.readFileSync(`/proc/${entry}/cmdline`, 'utf8');
      if (!command.includes('--type=renderer')) continue;
      const ancestors = [parent, Number(/PPid:\s+(\d+)/.exec(
          fs.readFileSync(`/proc/${parent}/status`, 'utf8'))[1])];
      if (!ancestors.includes(pid)) continue;
      found.push(Number(/VmRSS:\s+(\d+)/.exec(status)[1]) * 1024);
    } catch (e) {
      // a process that ended while it was looked at
    }
  }
  return found.sort((a, b) => b - a);
}

async function longEvening(count) {
  const browser = await web.launch();
  try {
    for (const other of await browser.pages()) await other.close();
    const page = await browser.newPage();
    await page.goto(server.url + 'index.html');
    await web.settled(page);
    await page.evaluate(() => kovarn.type('\r\r\r'));
    await web.settled(page);
    const mb = (value) => (value / 1e6).toFixed(0) + ' MB';
    const before = rendererMemory(browser)[0];
    // In runs of 500 commands, each one call into the page.
    const times = {answer: [], laidOut: []};
    for (let done = 0; done < count; done += 500) {
      const run = await page.evaluate(async (first, commands) => {
        const answer = [];
        const laidOut = [];
        const frame = () => new Promise((resolve) => requestAnimationFrame(() => resolve()));
        for (let i = first; i < first + commands; ++i) {
          const begin = performance.now();
          await new Promise((resolve) => {
            const finished = (event) => {
              if (event.detail !== 'waiting') return;
              window.removeEventListener('kovarnstate', finished);
              resolve();
            };
            window.addEventListener('kovarnstate', finished);
            kovarn.type(i % 2 ? 'inv\r' : 'look\r');
          });
          answer.push(performance.now() - begin);
          void document.body.offsetHeight;
          laidOut.push(performance.now() - begin);
          await frame();
        }
        return {answer, laidOut};
      }, done, Math.min(500, count - done));
      times.answer.push(...run.answer);
      times.laidOut.push(...run.laidOut);
    }
    const session = await page.createCDPSession();
    await session.send('HeapProfiler.collectGarbage');
    await new Promise((resolve) => setTimeout(resolve, 500));
    const after = rendererMemory(browser)[0];
    const metrics = await page.metrics();
    const mean = (values) => values.reduce((a, b) => a + b, 0) / values.length;
    const first = times.laidOut.slice(0, 500);
    const last = times.laidOut.slice(-500);
    const ratio = mean(last) / mean(first);
    // The answer alone (type() to the wait: the program and the page's script) and the layout
    // forced after it.
    const parts = (answer, laidOut) => `answer alone ${mean(answer).toFixed(2)} ms, its layout ` +
        `${(mean(laidOut) - mean(answer)).toFixed(2)} ms`;
    console.log(`a long evening, ${count} commands one at a time: commands 1-500 ` +
                `${mean(first).toFixed(2)} ms each ` +
                `(${parts(times.answer.slice(0, 500), first)}), commands ` +
                `${count - 499}-${count} ${mean(last).toFixed(2)} ms each ` +
                `(${parts(times.answer.slice(-500), last)}): ${ratio.toFixed(2)} times ` +
                `(targets at most 1.5 times: ${ratio <= 1.5 ? 'met' : 'MISSED'}; under 2 ms: ` +
                `${mean(last) < 2 ? 'met' : 'MISSED'})`);
    console.log(`the tab's memory: ${mb(before)} before, ${mb(after)} after ${count} commands ` +
                `(target under 250 MB: ${after < 250e6 ? 'met' : 'MISSED'}); JS heap ` +
                `${mb(metrics.JSHeapUsedSize)}, ${metrics.Nodes} DOM nodes`);
  } finally {
    await browser.close();
  }
}

function timeNative(typed) {
  const times = [];
  for (let i = 0; i < runs; ++i) {
    const folder = web.scratchFolder('bench');
    fs.cpSync(path.join(source, 'games'), folder, {recursive: true});
    const begin = performance.now();
    const run = spawnSync(process.env.KOVARN_RUN, [], {cwd: folder, input: 'lighthouse\r' + typed});
    times.push(performance.now() - begin);
    if (run.status !== 0) throw new Error('kovarn-run ended with ' + (run.error ?? run.status));
    fs.rmSync(folder, {recursive: true, force: true});
  }
  return times;
}
const nativeTimes = timeNative(keys);
const nativeRepeated = timeNative(repeated);
const opened = median(toRoom);
console.log(`page opened to the welcome picture: ${ms(median(toWelcome))}; ` +
            `to the first room: ${ms(opened)} (median of ${runs}; target under 1 s: ` +
            `${opened < 1000 ? 'met' : 'MISSED'}); on a second visit ` +
            `${servedByWorker ? '(served by the service worker)' : '(no service worker)'}: ` +
            `${ms(median(toRoomAgain))}`);
const ratio = median(inPage) / median(nativeTimes);
console.log(`winning walkthrough: ${ms(median(inPage))} in the page, ${ms(median(nativeTimes))} ` +
            `with kovarn-run: ${ratio.toFixed(2)} times (target within 3: ` +
            `${ratio <= 3 ? 'met' : 'MISSED'})`);
const ratioRepeated = median(inPageRepeated) / median(nativeRepeated);
console.log(`the walkthrough ${repeats} times over: ${ms(median(inPageRepeated))} in the page, ` +
            `${ms(median(nativeRepeated))} with kovarn-run: ${ratioRepeated.toFixed(2)} times`);
