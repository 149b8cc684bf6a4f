// The web page in a real browser (the machine's chromium, headless): the page loads, the first
// screens appear, typed keys play the first minutes of a bundled battle, the canvas shows
// exactly what the headless backend draws for the same keys and seed, a save survives a
// reload, and a battle cut off by a closed page is offered and continues when the page opens
// again (and with the "Resume" button). Also measures the page: time to the first screen, CPU
// while waiting for a key, time from opening the page again to the battle continued.
//
// usage: node page_test.mjs PAGE_DIR RASTER_TOOL SCENARIO_DIR [SCREENSHOT.png]

import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const [pageDir, rasterTool, scenarioDir, screenshot] = process.argv.slice(2);
if (!pageDir || !rasterTool || !scenarioDir) {
  console.error('usage: node page_test.mjs PAGE_DIR RASTER_TOOL SCENARIO_DIR [SCREENSHOT.png]');
  process.exit(2);
}
const SEED = 5;
let failures = 0, passes = 0;
function check(ok, what) {
  if (ok) { passes++; console.log('ok - ' + what); }
  else { failures++; console.log('FAILED - ' + what); }
}

// ---- the page served from this machine only ----
const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
                '.data': 'application/octet-stream' };
const server = http.createServer((req, res) => {
  const name = decodeURIComponent(new URL(req.url, 'http://x').pathname).replace(/^\/+/, '') || 'index.html';
  const file = path.join(pageDir, path.normalize(name));
  if (!file.startsWith(path.resolve(pageDir)) || !fs.existsSync(file)) { res.writeHead(404); res.end(); return; }
  res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream' });
  fs.createReadStream(file).pipe(res);
});
await new Promise(r => server.listen(0, '127.0.0.1', r));
const url = `http://127.0.0.1:${server.address().port}/?seed=${SEED}&fast&test`;

const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'kvweb-profile-'));
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'kvweb-raster-'));
const browser = await puppeteer.launch({
  executablePath: process.env.KV_CHROMIUM || '/usr/bin/chromium',
  headless: true,
  args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
         '--disable-background-networking', '--disable-component-update', '--disable-sync',
         `--user-data-dir=${profile}`],
  userDataDir: profile,
  timeout: 60000,
});

// ---- keys: what the test presses, and the key the game must receive for it ----
const NAMED = { Enter: 'c 13', Escape: 'c 27', Backspace: 'c 8', ArrowUp: 'e 72',
                ArrowDown: 'e 80', ArrowLeft: 'e 75', ArrowRight: 'e 77', Home: 'e 71',
                End: 'e 79', PageUp: 'e 73', PageDown: 'e 81', F1: 'e 59', F10: 'e 68' };
// A script: named keys as themselves, any other string typed a character at a time.
function expand(script) {
  const out = [];
  for (const s of script) {
    if (NAMED[s]) out.push({ press: s, key: NAMED[s] });
    else for (const ch of s) out.push({ press: ch, key: 'c ' + ch.codePointAt(0) });
  }
  return out;
}

let page = await browser.newPage();
await page.setViewport({ width: 1320, height: 1000 });  // room for the screen at twice its size
const warnings = [];
function listen(p) {
  p.on('pageerror', e => console.log('page error: ' + e.message));
  p.on('console', m => {
    if (m.type() !== 'warning' && m.type() !== 'error') return;
    warnings.push(m.text());
    console.log('page: ' + m.text());
  });
}
listen(page);

// Waits for the game to wait for a key without end, after `waits` earlier such waits.
async function waitIdle(after = 0) {
  await page.waitForFunction(n => window.Module && Module.kvWaiting && Module.kvWaits > n,
                             { timeout: 30000, polling: 20 }, after);
}
const text = () => page.evaluate(() => Module.kvText || '');
const typed = [];  // every key pressed since the page first loaded
async function play(script) {
  for (const k of expand(script)) {
    const before = await page.evaluate(() => Module.kvWaits);
    await page.keyboard.press(k.press);
    typed.push(k.key);
    await waitIdle(before);
  }
}
async function waitText(s) {
  await page.waitForFunction(t => (Module.kvText || '').includes(t), { timeout: 30000, polling: 20 }, s);
}

// The canvas as RGB bytes, and the headless backend's picture for the keys typed so far.
async function canvasRgb() {
  return page.evaluate(() => {
    const c = document.getElementById('canvas');
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    const rgb = new Array(c.width * c.height * 3);
    for (let i = 0, j = 0; i < d.length; i += 4) { rgb[j++] = d[i]; rgb[j++] = d[i + 1]; rgb[j++] = d[i + 2]; }
    return { w: c.width, h: c.height, rgb };
  });
}
function headlessRgb(keys, files = {}) {
  const dir = fs.mkdtempSync(path.join(work, 'game-'));
  for (const f of fs.readdirSync(scenarioDir)) fs.copyFileSync(path.join(scenarioDir, f), path.join(dir, f));
  for (const [name, bytes] of Object.entries(files)) fs.writeFileSync(path.join(dir, name), Buffer.from(bytes));
  fs.writeFileSync(path.join(work, 'keys'), keys.join('\n') + '\n');
  const out = path.join(work, 'screen.ppm');
  const r = spawnSync(rasterTool, [dir, path.join(work, 'keys'), out, `--seed=${SEED}`, '--fast'],
                      { encoding: 'utf8' });
  if (r.status !== 0) throw new Error('kv_web_raster: ' + r.stderr);
  const b = fs.readFileSync(out);
  const m = /^P6\n(\d+) (\d+)\n255\n/.exec(b.toString('latin1', 0, 32));
  return { w: +m[1], h: +m[2], rgb: b.subarray(m[0].length) };
}
async function samePicture(what, keys = typed, files = {}) {
  const c = await canvasRgb(), h = headlessRgb(keys, files);
  let differ = 0;
  if (c.w === h.w && c.h === h.h)
    for (let i = 0; i < c.rgb.length; i++) if (c.rgb[i] !== h.rgb[i]) differ++;
  check(c.w === h.w && c.h === h.h && differ === 0,
        `${what}: canvas ${c.w}x${c.h} equals the headless picture ${h.w}x${h.h} (${differ} bytes differ)`);
}

// CPU of the page while the game waits for a key: the renderer's task time over wall time.
async function idleCpu(ms) {
  const cdp = await page.createCDPSession();
  await cdp.send('Performance.enable');
  const metric = async () => {
    const m = (await cdp.send('Performance.getMetrics')).metrics;
    return m.find(x => x.name === 'TaskDuration').value;
  };
  const t0 = await metric(), w0 = Date.now();
  await new Promise(r => setTimeout(r, ms));
  const t1 = await metric(), w1 = Date.now();
  const frames = await page.evaluate(() => Module.kvFrames);
  await cdp.detach();
  return { cpu: (t1 - t0) * 1000 / (w1 - w0), frames };
}

try {
  // ---- the page's size: the goal is under 2 MB for the program's two files ----
  const size = ['korvalis.js', 'korvalis.wasm'].reduce((n, f) => n + fs.statSync(path.join(pageDir, f)).size, 0);
  check(size < 2 * 1024 * 1024, `korvalis.js and korvalis.wasm: ${size} bytes together`);
  const served = fs.readdirSync(pageDir).filter(f => fs.statSync(path.join(pageDir, f)).isFile()).sort();
  check(served.join(' ') === 'index.html korvalis.data korvalis.js korvalis.wasm',
        'the page\'s folder holds the four files it serves: ' + served.join(' '));

  // ---- first visit: the display selection (no KV.CFG yet), then the title screen ----
  const t0 = Date.now();
  await page.goto(url);
  await waitIdle();
  const firstScreenMs = await page.evaluate(() => Module.kvFirstFrameMs);
  check((await text()).includes('Enter monitor type:'), 'first visit: the display selection screen');
  await samePicture('display selection');
  await play(['3', 'Enter']);
  await waitText('Enter Scenario:');
  check((await text()).includes('KORVALIS'), 'the title screen after choosing VGA');
  await samePicture('title screen');

  // Key presses as the page receives them, and the game's key for each: a character, or E and
  // the extended key's scan code; 0 for keys the game does not take.
  const E = 0x1000000;
  const KEYS = [
    [{ key: 'Enter' }, 13], [{ key: 'Enter', code: 'NumpadEnter' }, 13], [{ key: 'Escape' }, 27],
    [{ key: 'Backspace' }, 8], [{ key: 'Tab' }, 9],
    [{ key: 'ArrowUp' }, E + 72], [{ key: 'ArrowDown' }, E + 80], [{ key: 'ArrowLeft' }, E + 75],
    [{ key: 'ArrowRight' }, E + 77], [{ key: 'Home' }, E + 71], [{ key: 'End' }, E + 79],
    [{ key: 'PageUp' }, E + 73], [{ key: 'PageDown' }, E + 81], [{ key: 'Insert' }, E + 82],
    [{ key: 'Delete' }, E + 83], [{ key: 'F1' }, E + 59], [{ key: 'F5' }, E + 63], [{ key: 'F10' }, E + 68],
    [{ key: 'F11' }, 0], [{ key: 'F12' }, 0],
    // the keypad: without Num Lock the browser names the cursor keys, with it the digits
    [{ key: 'ArrowUp', code: 'Numpad8' }, E + 72], [{ key: 'PageDown', code: 'Numpad3' }, E + 81],
    [{ key: '8', code: 'Numpad8' }, 56], [{ key: '.', code: 'NumpadDecimal' }, 46],
    [{ key: 'a' }, 97], [{ key: 'Q', shiftKey: true }, 81], [{ key: ' ' }, 32], [{ key: 'é' }, 233],
    [{ key: 'p', ctrlKey: true }, 16], [{ key: 'C', ctrlKey: true, shiftKey: true }, 3],
    [{ key: '@', ctrlKey: true, altKey: true }, 64],  // AltGr
    [{ key: 'x', altKey: true }, 0], [{ key: 'c', metaKey: true }, 0],
    [{ key: 'Shift' }, 0], [{ key: 'Dead' }, 0], [{ key: 'Unidentified' }, 0],
  ];
  const wrong = await page.evaluate(table => table
    .map(([e, want]) => [e, want, Module.kvKeyFor(Object.assign({ ctrlKey: false, altKey: false, metaKey: false, shiftKey: false }, e))])
    .filter(([, want, got]) => want !== got)
    .map(([e, want, got]) => `${JSON.stringify(e)} gave ${got}, not ${want}`), KEYS);
  check(wrong.length === 0, `the keys of ${KEYS.length} key presses` + (wrong.length ? ': ' + wrong.join('; ') : ''));

  const framesBefore = await page.evaluate(() => Module.kvFrames);
  const idle = await idleCpu(3000);
  check(idle.cpu < 0.02 && idle.frames === framesBefore,
        `waiting for a key: CPU ${(idle.cpu * 100).toFixed(2)}% of one core, ${idle.frames - framesBefore} frames drawn`);

  // ---- the first minutes of RIVPLATE, two players ----
  await play(['rivplate', 'Enter', '20', 'Enter', '2', 'Enter', 'Allies', 'Enter', 'Germany', 'Enter']);
  await waitText('Enter Command');
  check((await text()).includes('EXETER            Time   1'), 'the status display of the first ship');
  await samePicture('status display');
  if (screenshot) {
    await page.screenshot({ path: screenshot });
    console.log('screenshot: ' + screenshot);
  }
  await play(['ArrowUp', 'adm', 'Enter']);
  await waitText('Firing on ADMIRAL GRAF SPEE');
  await play(['s', '0', '0', '0']);
  await waitText('EXETER            Time   2');
  await samePicture('minute 2 after a salvo');
  await play(['q', 'duel', 'Enter']);
  await waitText('Continue game?');
  await page.waitForFunction(() => Module.kvSynced, { timeout: 10000, polling: 20 });
  const files = await page.evaluate(() => Module.kvFiles().map(f => f.name));
  check(files.some(f => /^duel\.kv$/i.test(f)), 'the save is among the kept files: ' + files.join(' '));
  check(files.some(f => /^kv\.cfg$/i.test(f)), 'KV.CFG is kept');

  // ---- a reload: the choice of display and the save are still there ----
  const kept = await page.evaluate(() => {
    const out = {};
    for (const f of Module.kvFiles()) if (!f.name.includes('/')) out[f.name] = Array.from(Module.kvRead(f.name));
    return out;
  });
  const firstBattleKeys = typed.length;
  await page.reload();
  typed.length = 0;
  await waitIdle();
  const titleMs = await page.evaluate(() => Module.kvFirstFrameMs);
  // The battle left at "Continue game?" was cut off: offered, and declined.
  check((await text()).includes('The battle of RIVPLATE was cut off at Time 2.'),
        'after a reload: the battle cut off is offered');
  await play(['n']);
  typed.length = 0;
  check((await text()).includes('Enter Scenario:'), 'declined: the title screen (KV.CFG kept)');
  await play(['duel', 'Enter', '20', 'Enter', '2', 'Enter', 'Allies', 'Enter', 'Germany', 'Enter']);
  await waitText('Enter Command');
  check((await text()).includes("Fwd     2   8.0''   580"),
        'after a reload: the saved battle goes on, the salvo fired before the save counted');
  await samePicture('the saved battle after a reload, beside the headless game from the same files',
                    typed, kept);

  // ---- the player's disk: a file loaded into the kept folder, a kept file downloaded ----
  const mine = path.join(work, 'MYDUEL.KV');
  fs.writeFileSync(mine, Buffer.from(kept['duel.kv']));
  const input = await page.$('#upload');
  await input.uploadFile(mine);
  await page.waitForFunction(() => Module.kvFiles().some(f => f.name === 'MYDUEL.KV') && Module.kvSynced,
                             { timeout: 10000, polling: 20 });
  check(Buffer.from(await page.evaluate(() => Array.from(Module.kvRead('MYDUEL.KV')))).equals(fs.readFileSync(mine)),
        'a file loaded from the disk is in the kept folder as it was');
  const downloads = fs.mkdtempSync(path.join(work, 'downloads-'));
  const cdp = await page.createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  await page.select('#files', 'duel.kv');
  await page.click('#download');
  const got = path.join(downloads, 'duel.kv');
  for (let i = 0; i < 100 && !fs.existsSync(got); i++) await new Promise(r => setTimeout(r, 50));
  check(fs.existsSync(got) && fs.readFileSync(got).equals(Buffer.from(kept['duel.kv'])),
        'the save downloaded from the page is the kept file');
  await cdp.detach();

  // ---- another visit: TRAINING, whose island and reef come from its land file ----
  const recordings = async () => (await page.evaluate(() => Module.kvFiles().map(f => f.name)))
    .filter(f => f.startsWith('recordings/')).sort().join(' ');
  const before = await recordings();
  await page.reload();
  await waitIdle();
  await page.waitForFunction(() => Module.kvSynced, { timeout: 10000, polling: 20 });
  check(await recordings() === before, 'a visit that has started no battle has made no recording');
  await play(['n']);
  typed.length = 0;
  await play(['training', 'Enter', '10', 'Enter', '2', 'Enter', 'Blue', 'Enter', 'Red', 'Enter']);
  await waitText('Enter Command');
  const cfg = { 'KV.CFG': kept['KV.CFG'] };
  await samePicture('TRAINING with its land', typed, cfg);
  await play(['0', '0']);
  await page.waitForFunction(() => Module.kvSynced, { timeout: 10000, polling: 20 });
  const training = typed.slice();

  // ---- a replay of the first battle's recording, kept line by line until the page closed ----
  const recording = (await page.evaluate(() => Module.kvFiles().map(f => f.name)))
    .filter(f => /^recordings\/.*RIVPLATE\.kvr$/.test(f)).sort()[0];
  await page.goto(url + '&replay=' + encodeURIComponent(recording));
  await page.waitForFunction(() => Module.kvEndStatus !== undefined, { timeout: 30000, polling: 50 });
  const ending = await page.evaluate(() => [Module.kvEndStatus, Module.kvEndMessage]);
  check(ending[0] === 1 && ending[1].includes(`recording ends at key ${firstBattleKeys},`),
        `the replay plays every key of the first visit: ${ending[1]}`);
  const lost = warnings.filter(w => w.includes('could not be'));
  check(lost.length === 0, 'every change of the files kept in the browser: ' + (lost.join('; ') || 'none lost'));

  // ---- the page closed in the middle of TRAINING and opened again: offered, and continued ----
  await page.waitForFunction(() => Module.kvSynced, { timeout: 10000, polling: 20 });
  await page.close();
  page = await browser.newPage();
  listen(page);
  await page.setViewport({ width: 1320, height: 1000 });
  const resumeT0 = Date.now();
  await page.goto(url);
  await waitIdle();
  const offered = (await text()).includes('The battle of TRAINING was cut off at Time 1.');
  check(offered, 'a page closed in the middle of a battle: offered when opened again' +
        (offered ? '' : '; the kept files: ' + (await page.evaluate(() => Module.kvFiles().map(f => f.name).join(' ')))));
  await play(['y']);
  const resumeMs = Date.now() - resumeT0;
  typed.length = 0;
  typed.push(...training);
  await samePicture('TRAINING continued where the page was closed', typed, cfg);
  await play(['0']);
  await samePicture('TRAINING continued, the next ship\'s turn', typed, cfg);
  await page.waitForFunction(() => Module.kvSynced, { timeout: 10000, polling: 20 });

  // ---- the "Resume" button, with the battle's recording chosen: continued without a question ----
  const trainingRecording = (await page.evaluate(() => Module.kvFiles().map(f => f.name)))
    .filter(f => /^recordings\/.*TRAINING\.kvr$/.test(f)).sort().pop();
  await page.select('#files', trainingRecording);
  await Promise.all([page.waitForNavigation(), page.click('#resume')]);
  await waitIdle();
  check(page.url().includes('resume='), 'the "Resume" button: ' + page.url());
  await samePicture('TRAINING continued with the "Resume" button', typed, cfg);

  console.log(`resume: the page opened again to the battle continued in ${resumeMs} ms`);
  console.log(`figures: first screen ${firstScreenMs.toFixed(0)} ms after the page began loading, ` +
              `title screen after a reload ${titleMs.toFixed(0)} ms, idle CPU ${(idle.cpu * 100).toFixed(2)}%, ` +
              `whole test ${((Date.now() - t0) / 1000).toFixed(1)} s`);
} catch (e) {
  failures++;
  console.log('FAILED - ' + e.message);
  try { console.log('screen:\n' + await text()); } catch (_) { /* page gone */ }
} finally {
  await browser.close();
  server.close();
  fs.rmSync(profile, { recursive: true, force: true });
  fs.rmSync(work, { recursive: true, force: true });
}
console.log(`${passes} passed, ${failures} failed`);
process.exit(failures ? 1 : 0);
