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
import { openGame, state, waitGame, waitScene, touch, playFromMenu, pause } from './game.mjs';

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

const open = (query = '', viewport, where = browser) => openGame(where, base + query, viewport);

async function shot(page, name) {
  const png = await page.screenshot({ type: 'png' });
  if (shotsDir) fs.writeFileSync(path.join(shotsDir, name), png);
  return decodePng(Buffer.from(png));
}

let game;
await check('the main menu draws', async () => {
  game = await open();
  await waitScene(game, 'MainMenu');
  await waitGame(game, 1.5);
  const colours = colourCount(await shot(game, 'web-main-menu.png'));
  expect(`the menu has ${colours} colours, a drawn menu has hundreds`, colours > 200);
});

await check('touch taps go from the main menu through mode and level choice into level 1', async () => {
  await touch(game, 'AcceptButton');
  await waitGame(game, 1.6);
  await playFromMenu(game, 'MissionsButton');
  await waitScene(game, 'LevelSelection');
  await touch(game, 'Level1');
  await waitScene(game, 'GamePlay');
  const s = await state(game);
  expect(`level ${s.level} started, not level 1`, s.level === 1);
  await touch(game, 'GotItButton');
  await waitGame(game, 8);
  await shot(game, 'web-level1.png');
});

await check('a finger on the stick walks the hero', async () => {
  await touch(game, 'Dialog');
  await waitGame(game, 1);
  const stick = await game.evaluate(() => brightpath.uiCentre('Joystick'));
  expect('no stick on the screen', stick);
  const from = await game.evaluate(() => brightpath.position('Hero'));
  await game.touchscreen.touchStart(stick.x, stick.y);
  for (let i = 1; i <= 5; ++i) await game.touchscreen.touchMove(stick.x, stick.y - 16 * i);
  await waitGame(game, 1.5);
  await game.touchscreen.touchEnd();
  const to = await game.evaluate(() => brightpath.position('Hero'));
  const moved = Math.hypot(to.x - from.x, to.z - from.z);
  expect(`the hero moved ${moved.toFixed(2)} m in 1.5 s with the stick pushed`, moved > 1.5);
});

await check('a hidden tab pauses the game', async () => {
  const before = await state(game);
  expect(`the level runs before the tab is hidden (time scale ${before.timeScale})`, before.timeScale > 0);
  const other = await browser.newPage();
  await other.bringToFront();
  await pause(500);
  const hidden = await game.evaluate(() => document.visibilityState);
  await game.bringToFront();
  await waitGame(game, 0.5);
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
  await waitScene(game, 'MainMenu');
  await waitGame(game, 0.5);
  expect('the privacy question came back after a reload', !(await game.evaluate(() => brightpath.tapPoint('AcceptButton'))));
  expect('no main menu after a reload', await game.evaluate(() => brightpath.tapPoint('PlayButton')));
  await browser.close();
  browser = await launch(profile);
  const again = await open();
  await waitScene(again, 'MainMenu');
  await waitGame(again, 0.5);
  expect('the privacy question came back after the browser restarted',
         !(await again.evaluate(() => brightpath.tapPoint('AcceptButton'))));
  await again.close();
});

await check('a phone: the canvas is as sharp as the screen, follows its turns and asks to turn it upright', async () => {
  const phone = { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: true };
  const page = await open('', phone);
  const size = () => page.evaluate(() => ({ w: canvas.width, h: canvas.height, cw: canvas.clientWidth,
                                            turn: getComputedStyle(document.getElementById('turn')).display }));
  await waitGame(page, 0.3);
  let s = await size();
  expect(`canvas ${s.w}x${s.h} for ${s.cw} CSS pixels at ratio 3`, s.w === 844 * 3 && s.h === 390 * 3);
  expect('the turn-your-phone hint shows in landscape', s.turn === 'none');
  await page.setViewport({ ...phone, width: 390, height: 844, isLandscape: false });
  await waitGame(page, 0.3);
  s = await size();
  expect(`canvas ${s.w}x${s.h} after the turn, for 390x844 at ratio 3`, s.w === 390 * 3 && s.h === 844 * 3);
  expect('no turn-your-phone hint upright', s.turn === 'flex');
  await page.close();
});

await check('a save the browser refuses is said on screen and play goes on', async () => {
  // A first run again, in a context with storage of its own.
  const context = await browser.createBrowserContext();
  const page = await open('', undefined, context);
  await waitScene(page, 'MainMenu');
  await page.evaluate(() => {
    // The browser's storage full: every write to it fails as a full quota does.
    Module.IDBFS.reconcile = (src, dst, callback) => callback(new DOMException('quota', 'QuotaExceededError'));
  });
  await touch(page, 'AcceptButton');
  await page.waitForFunction(() => document.getElementById('notice').style.display === 'block', { timeout: 10000 });
  const text = await page.evaluate(() => document.getElementById('notice').textContent);
  expect(`the notice says "${text}"`, /could not be saved/.test(text) && /QuotaExceededError/.test(text));
  const before = (await state(page)).frames;
  await waitGame(page, 0.5);
  expect('the game stopped after the refused save', (await state(page)).frames > before);
  await context.close();
});

await check('the autopilot started from the page wins level 1', async () => {
  // A small window: the autopilot plays every frame at the game's pace, and a software
  // renderer on a busy machine draws a large one slowly.
  const page = await open('?autoplay=1', { width: 640, height: 360, hasTouch: true });
  await page.waitForFunction(() => brightpath.exitCode !== null, { timeout: 600000, polling: 500 });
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
