// The browser build next to the native game on the software renderers: free roam
// at 1280x720 in full and light mode, reached by the same steps (bench/web/
// freeroam.bps.in), frames a second in headless Chromium (software WebGL) and in
// the native game's window under the X server in DISPLAY (llvmpipe); the time to
// the first main-menu frame and the tab's memory. `node bench/web/bench.mjs`
// from the repository, after `make web` and `make build`.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const { serve } = await import(path.join(repo, 'web/serve.mjs'));
const { launch, freshProfile } = await import(path.join(repo, 'web/test/browser.mjs'));
const { touch, waitGame, waitScene, playFromMenu } = await import(path.join(repo, 'web/test/game.mjs'));
const seconds = Number(process.env.BENCH_SECONDS || 10);
// BENCH_SIZE=WxH draws both at another size (a small one tells drawing from the rest).
const [width, height] = (process.env.BENCH_SIZE || '1280x720').split('x').map(Number);
const modes = (process.env.BENCH_MODES || 'FullMode,LightMode').split(',');
// BENCH_WEB=DIR measures another build of the page (build-web/ by default).
const webDir = path.resolve(process.env.BENCH_WEB || path.join(repo, 'build-web'));

function sizes() {
  const rows = [];
  for (const f of ['index.wasm', 'index.js', 'index.data', 'index.html']) {
    const buf = fs.readFileSync(path.join(webDir, f));
    rows.push([f, buf.length, zlib.gzipSync(buf, { level: 9 }).length]);
  }
  return rows;
}

async function browserRun(mode) {
  const server = await serve(webDir);
  const profile = freshProfile();
  const browser = await launch(profile);
  const page = await browser.newPage();
  await page.setViewport({ width, height, hasTouch: true });
  const t0 = Date.now();
  await page.goto(`http://127.0.0.1:${server.address().port}/index.html?seed=1`);
  await page.waitForFunction(() => window.brightpath && window.brightpath.frames >= 1, { polling: 10, timeout: 60000 });
  const firstFrameMs = Date.now() - t0;
  await touch(page, 'AcceptButton');
  await waitGame(page, 1.6);
  if (mode === 'LightMode') {
    await touch(page, 'SettingsButton');
    await touch(page, 'LightMode');
    await touch(page, 'Close');
  }
  await playFromMenu(page, 'FlyButton');
  await waitScene(page, 'GamePlay');
  await waitGame(page, 3);
  const fps = await page.evaluate(s => new Promise(resolve => {
    const start = brightpath.frames, t = performance.now();
    setTimeout(() => resolve((brightpath.frames - start) / ((performance.now() - t) / 1000)), s * 1000);
  }), seconds);
  const metrics = await page.metrics();
  const heap = await page.evaluate(() => (window.Module && Module.HEAP8 ? Module.HEAP8.length : 0));
  await browser.close();
  server.close();
  fs.rmSync(profile, { recursive: true, force: true });
  return { fps, firstFrameMs, jsHeapMB: metrics.JSHeapUsedSize / 1e6, wasmMemoryMB: heap / 1e6 };
}

function nativeRun(mode) {
  const time = frames => {
    const script = path.join(os.tmpdir(), `bp-bench-${process.pid}.bps`);
    fs.writeFileSync(script, fs.readFileSync(path.join(repo, 'bench/web/freeroam.bps.in'), 'utf8')
      .replace(/^SETTINGS$/m, mode === 'LightMode' ? 'tap @SettingsButton\ntap @LightMode\ntap @Close' : '').replace(/^frames FRAMES$/m, `frames ${frames}`));
    const t = process.hrtime.bigint();
    execFileSync(path.join(repo, 'build/brightpath'), ['--script', script, '--window', '--window-size', `${width}x${height}`, '--seed', '1'],
                 { stdio: ['ignore', 'ignore', 'inherit'] });
    fs.rmSync(script);
    return Number(process.hrtime.bigint() - t) / 1e9;
  };
  const n = Math.round(seconds * 20);
  const short = time(10), long = time(10 + n);
  return { fps: n / (long - short) };
}

console.log('download        raw bytes   gzip -9');
let raw = 0, gz = 0;
for (const [f, r, g] of sizes()) { raw += r; gz += g; console.log(`${f.padEnd(12)} ${String(r).padStart(12)} ${String(g).padStart(9)}`); }
console.log(`${'all'.padEnd(12)} ${String(raw).padStart(12)} ${String(gz).padStart(9)}`);
for (const mode of modes) {
  const b = await browserRun(mode);
  const n = process.env.DISPLAY ? nativeRun(mode) : null;
  console.log(`${mode}: browser ${b.fps.toFixed(1)} fps (${(1000 / b.fps).toFixed(1)} ms a frame), native ` +
              (n ? `${n.fps.toFixed(1)} fps (${(1000 / n.fps).toFixed(1)} ms)` : '(no DISPLAY)') +
              (n ? `, browser/native frame time ${(n.fps / b.fps).toFixed(2)}` : '') +
              `; first menu frame ${b.firstFrameMs} ms after page load; wasm memory ${b.wasmMemoryMB.toFixed(0)} MB, JS heap ${b.jsHeapMB.toFixed(1)} MB`);
}
