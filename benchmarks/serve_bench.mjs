// kovarn-author serve's targets, timed over whole runs with headless Chromium on a copy of the
// sample game:
//   - from a save of a room file to the page showing the replayed state (the new pack loaded,
//     every command replayed from the start, the live bar's verdict shown): under 300 ms after
//     200 commands, under 1 s after 2,000; beside it, in the same run, the page's replay of the
//     same commands alone (no save, no server) and kovarn-run playing the same keys;
//   - the server idle between saves, a page connected: its CPU time (user and system, from
//     /proc) over a few idle seconds, target 0.
// The commands: the sample game lost on its gallery and tried again, over and over, so it never
// ends. Usage: node benchmarks/serve_bench.mjs NATIVE_BUILD_DIR (with build/web/frontend built).
import {spawn, spawnSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {performance} from 'node:perf_hooks';

const here = path.dirname(new URL(import.meta.url).pathname);
const source = path.resolve(here, '..');
const native = path.resolve(process.argv[2] ?? path.join(source, 'build/release'));
process.env.KOVARN_RUN = path.join(native, 'apps/kovarn-run');
process.env.KOVARN_AUTHOR = path.join(native, 'apps/kovarn-author');
const frontend = process.env.KOVARN_FRONTEND ?? path.join(source, 'build/web/frontend');
process.env.KOVARN_FRONTEND = frontend;
const web = await import(path.join(source, 'tests/web/support.mjs'));
const saves = 5;
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ms = (value) => value.toFixed(1) + ' ms';

// Eleven commands lose the game on the gallery; "y" tries again.
const cycle = ['west', 'search coat', 'east', 'unlock door', 'north', 'up', 'up', 'out',
               'listen', 'listen', 'listen', 'y'];
const commandsOf = (count) => Array.from({length: count}, (_, i) => cycle[i % cycle.length]);
// The same as kovarn-run's keys: the game's name, and the three keys of each start.
function keysOf(commands) {
  let keys = 'lighthouse\r   ';
  for (const command of commands) keys += command + '\r' + (command === 'y' ? '   ' : '');
  return keys;
}

const folder = web.scratchFolder('serve-bench');
fs.cpSync(path.join(source, 'games/lighthouse'), path.join(folder, 'lighthouse'),
          {recursive: true});
fs.copyFileSync(path.join(source, 'games/welcome2.gfx'), path.join(folder, 'welcome2.gfx'));
const game = path.join(folder, 'lighthouse');
const server = spawn(process.env.KOVARN_AUTHOR, ['serve', '--frontend', frontend, game],
                     {stdio: ['ignore', 'pipe', 'inherit']});
let printed = '';
const address = await new Promise((resolve, reject) => {
  const timer = setTimeout(() => reject(new Error('serve printed no address')), 10000);
  server.stdout.on('data', (data) => {
    printed += data;
    const found = printed.match(/http:\/\/127\.0\.0\.1:\d+\//);
    if (found) {
      clearTimeout(timer);
      resolve(found[0]);
    }
  });
});
const browser = await web.launch();
const page = await web.open(browser, address);
await web.settled(page);
await page.waitForFunction(() => document.getElementById('kovarn-live-bar')?.dataset.result ===
                                 'ready', {timeout: 10000});

// The reference: the published page (no server, no live bar) replaying the same commands.
const site = web.publishSample();
const staticServer = await web.serve(site);
const published = await web.open(browser, staticServer.url);
await web.settled(published);

function cpuTicks(pid) {
  const fields = fs.readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
  return Number(fields[11]) + Number(fields[12]);  // utime and stime
}

const room = path.join(game, 'rooms/yard.rm');
const original = fs.readFileSync(room, 'latin1');
let edits = 0;

// One save, timed to the bar's verdict on the new pack.
async function timedSave() {
  const pack = Number(await page.evaluate(() =>
    document.getElementById('kovarn-live-bar').dataset.pack));
  ++edits;
  const started = performance.now();
  fs.writeFileSync(room, original.replace("Keeper's Yard", "Keeper's Yard " + edits), 'latin1');
  await page.waitForFunction((pack) => {
    const bar = document.getElementById('kovarn-live-bar');
    return Number(bar.dataset.pack) > pack && ['same', 'changed'].includes(bar.dataset.result) &&
           kovarn.state === 'waiting';
  }, {timeout: 30000, polling: 5}, pack);
  return performance.now() - started;
}

let failed = false;
for (const [count, target] of [[200, 300], [2000, 1000]]) {
  const commands = commandsOf(count);
  await page.bringToFront();
  // The page plays the commands (through the live interface, as a player's typing leaves them).
  await page.evaluate((commands) => kovarn.live.replay(commands), commands);
  const typed = await page.evaluate(() => kovarn.live.commands().length);
  if (typed !== count) throw new Error(`the page holds ${typed} commands, not ${count}`);
  // The bar takes the page's commands at the page's next wait, as after a player's command.
  await page.evaluate(() => window.dispatchEvent(new CustomEvent('kovarnstate',
                                                                 {detail: 'waiting'})));
  const held = Number(await page.evaluate(() =>
    document.getElementById('kovarn-live-upto').max));
  if (held !== count) throw new Error(`the live bar holds ${held} commands, not ${count}`);
  const times = [];
  const inPage = [];
  for (let i = 0; i < saves; ++i) {
    times.push(await timedSave());
    inPage.push(Number(await page.evaluate(() =>
      document.getElementById('kovarn-live-bar').dataset.took)));
  }
  const replayAlone = [];
  await published.bringToFront();
  for (let i = 0; i < 3; ++i) {
    replayAlone.push(await published.evaluate(async (commands) => {
      const started = performance.now();
      await kovarn.live.replay(commands);
      return performance.now() - started;
    }, commands));
  }
  const nativeTimes = [];
  for (let i = 0; i < 3; ++i) {
    const started = performance.now();
    spawnSync(process.env.KOVARN_RUN, [], {cwd: folder, input: keysOf(commands)});
    nativeTimes.push(performance.now() - started);
  }
  const met = median(times) < target;
  failed ||= !met;
  console.log(`save to replayed page after ${count} commands: median ${ms(median(times))} of ` +
              `${saves} saves (${times.map(ms).join(', ')}; target under ${target} ms: ` +
              `${met ? 'met' : 'MISSED'}); of which in the page (pack fetched, loaded, replayed) ` +
              `${ms(median(inPage))}; the published page replaying the same commands ` +
              `${ms(median(replayAlone))}; ` +
              `kovarn-run on the same keys ${ms(median(nativeTimes))}`);
}

// Idle: the page connected, no save.
await new Promise((resolve) => setTimeout(resolve, 1500));  // connections of the last save close
const idleSeconds = 4;
const before = cpuTicks(server.pid);
await new Promise((resolve) => setTimeout(resolve, idleSeconds * 1000));
const idle = cpuTicks(server.pid) - before;
const hertz = Number(spawnSync('getconf', ['CLK_TCK'], {encoding: 'utf8'}).stdout) || 100;
console.log(`the server idle for ${idleSeconds} s, a page connected: ${idle} ticks of CPU ` +
            `(${(idle * 1000 / hertz).toFixed(0)} ms; target 0: ${idle === 0 ? 'met' : 'MISSED'})`);
failed ||= idle !== 0;

await browser.close();
await staticServer.close();
fs.rmSync(path.dirname(site), {recursive: true, force: true});
server.kill('SIGINT');
await new Promise((resolve) => server.on('exit', resolve));
fs.rmSync(folder, {recursive: true, force: true});
if (failed) process.exitCode = 1;
