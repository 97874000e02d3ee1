// The browser build played in Debian's Chromium, headless, as a player would: the
// main menu drawn, touch taps from the menu into level 1, the autopilot winning
// level 1 in the page, progress kept across a reload and a browser restart, and a
// hidden tab pausing the game. `node test/browser-test.mjs BUILD_DIR [SHOTS_DIR]`;
// the last line is "N passed, M failed".
import fs from 'node:fs';
import path from 'node:path';
import { serve } from '../serve.mjs';
import { launch, freshProfile } from './browser.mjs';
import { decodePng, colourCount } from './png.mjs';

const buildDir = path.resolve(process.argv[2] || 'build-web');
const shotsDir = process.argv[3] ? path.resolve(process.argv[3]) : null;
const server = await serve(buildDir);
const base = `http://127.0.0.1:${server.address().port}/index.html`;
const profile = freshProfile();
let browser = await launch(profile);
let passed = 0, failed = 0;

async function check(name, body) {
  const started = Date.now();
  try {
    await body();
    ++passed;
    console.log(`ok   ${name} (${((Date.now() - started) / 1000).toFixed(1)} s)`);
  } catch (e) {
    ++failed;
    console.log(`FAIL ${name}: ${e.message}`);
  }
}

function expect(what, cond) { if (!cond) throw new Error(what); }

async function openGame(query = '') {
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 720, hasTouch: true });
  page.on('pageerror', e => console.log(`  page error: ${e.message}`));
  await page.goto(base + query);
  await page.waitForFunction(() => window.brightpath && window.brightpath.frames > 2, { timeout: 60000 });
  return page;
}

const state = page => page.evaluate(() => ({ scene: brightpath.scene, level: brightpath.level, frames: brightpath.frames,
                                             timeScale: brightpath.timeScale, exitCode: brightpath.exitCode }));
const pause = ms => new Promise(r => setTimeout(r, ms));

// A finger on the named button, through the browser's own touch events.
async function touch(page, name, timeout = 20000) {
  const handle = await page.waitForFunction(n => brightpath.tapPoint(n), { timeout, polling: 100 }, name);
  const p = await handle.jsonValue();
  await page.touchscreen.tap(p.x, p.y);
  await pause(150);
}

async function shot(page, name) {
  const png = await page.screenshot({ type: 'png' });
  if (shotsDir) fs.writeFileSync(path.join(shotsDir, name), png);
  return decodePng(Buffer.from(png));
}

let game;
await check('the main menu draws', async () => {
  game = await openGame();
  await page_waitScene(game, 'MainMenu');
  await pause(1500);
  const colours = colourCount(await shot(game, 'web-main-menu.png'));
  expect(`the menu has ${colours} colours, a drawn menu has hundreds`, colours > 200);
});

async function page_waitScene(page, scene, timeout = 30000) {
  await page.waitForFunction(s => brightpath.scene === s, { timeout, polling: 100 }, scene);
}

await check('touch taps go from the main menu through mode and level choice into level 1', async () => {
  await touch(game, 'AcceptButton');
  await pause(1600);
  await touch(game, 'PlayButton');
  await page_waitScene(game, 'ModeSelection');
  // The interstitial's close button works after two seconds; the back key closes it.
  await pause(2300);
  await game.keyboard.press('Enter');
  await touch(game, 'MissionsButton');
  await page_waitScene(game, 'LevelSelection');
  await touch(game, 'Level1');
  await page_waitScene(game, 'GamePlay', 30000);
  const s = await state(game);
  expect(`level ${s.level} started, not level 1`, s.level === 1);
  await touch(game, 'GotItButton');
  await pause(8000);
  await shot(game, 'web-level1.png');
});

await check('a hidden tab pauses the game', async () => {
  const before = await state(game);
  expect(`the level runs before the tab is hidden (time scale ${before.timeScale})`, before.timeScale > 0);
  const other = await browser.newPage();
  await other.bringToFront();
  await pause(500);
  const hidden = await game.evaluate(() => document.visibilityState);
  await game.bringToFront();
  await pause(1500);
  await other.close();
  const after = await state(game);
  expect(`the tab was ${hidden} behind another`, hidden === 'hidden');
  expect(`time scale ${after.timeScale} after the tab came back`, after.timeScale === 0);
  await game.waitForFunction(() => brightpath.tapPoint('ResumeButton'), { timeout: 5000 });
});

await check('progress made before a reload and a browser restart is there after them', async () => {
  // The consent given above is saved progress: after it the question is not asked again.
  await game.goto(base);
  await game.waitForFunction(() => window.brightpath && window.brightpath.frames > 5, { timeout: 60000 });
  await page_waitScene(game, 'MainMenu');
  await pause(500);
  expect('the privacy question came back after a reload', !(await game.evaluate(() => brightpath.tapPoint('AcceptButton'))));
  expect('no main menu after a reload', await game.evaluate(() => brightpath.tapPoint('PlayButton')));
  await browser.close();
  browser = await launch(profile);
  const again = await openGame();
  await page_waitScene(again, 'MainMenu');
  await pause(500);
  expect('the privacy question came back after the browser restarted',
         !(await again.evaluate(() => brightpath.tapPoint('AcceptButton'))));
  await again.close();
});

await check('the autopilot started from the page wins level 1', async () => {
  const page = await openGame('?autoplay=1');
  await page.waitForFunction(() => brightpath.exitCode !== null, { timeout: 240000, polling: 500 });
  const lines = await page.evaluate(() => brightpath.lines);
  const s = await state(page);
  expect(`exit code ${s.exitCode}; last lines: ${lines.slice(-3).join(' | ')}`, s.exitCode === 0);
  expect('no "level 1: complete" line', lines.some(l => /^level 1: complete/.test(l)));
  await page.close();
});

await browser.close();
server.close();
fs.rmSync(profile, { recursive: true, force: true });
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
