// The web front end's targets, timed over whole runs in headless Chromium:
//   - the .js and .wasm together under 1.5 MB;
//   - from opening the page on localhost to the welcome picture, and on to the first room (the
//     keys for the loading message and the introduction typed as soon as they are asked for):
//     under 1 s;
//   - the winning walkthrough replayed in the page within 3 times kovarn-run's time for the same
//     keys; also replayed 20 times over in one run ("Try again? Y"), where the page's fixed
//     costs (loading the pictures, showing the transcript) weigh less.
// Usage: node benchmarks/web_page_bench.mjs NATIVE_BUILD_DIR (with build/web/frontend built).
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

const frontend = path.join(source, 'build/web/frontend');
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
const server = await web.serve(site);
const toWelcome = [], toRoom = [], inPage = [], inPageRepeated = [];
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
} finally {
  await server.close();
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
            `${opened < 1000 ? 'met' : 'MISSED'})`);
const ratio = median(inPage) / median(nativeTimes);
console.log(`winning walkthrough: ${ms(median(inPage))} in the page, ${ms(median(nativeTimes))} ` +
            `with kovarn-run: ${ratio.toFixed(2)} times (target within 3: ` +
            `${ratio <= 3 ? 'met' : 'MISSED'})`);
const ratioRepeated = median(inPageRepeated) / median(nativeRepeated);
console.log(`the walkthrough ${repeats} times over: ${ms(median(inPageRepeated))} in the page, ` +
            `${ms(median(nativeRepeated))} with kovarn-run: ${ratioRepeated.toFixed(2)} times`);
