// Playing the page's game from a test: a finger on a named button, waits in the
// game's own seconds (a slow software renderer plays fewer of them a real second).
const pause = ms => new Promise(r => setTimeout(r, ms));

export async function openGame(browser, url, viewport = { width: 1280, height: 720, hasTouch: true }) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  page.on('pageerror', e => console.log(`  page error: ${e.message}`));
  await page.goto(url);
  await page.waitForFunction(() => window.brightpath && window.brightpath.frames > 2, { timeout: 60000, polling: 20 });
  return page;
}

export const state = page => page.evaluate(() => ({
  scene: brightpath.scene, level: brightpath.level, frames: brightpath.frames, time: brightpath.time,
  timeScale: brightpath.timeScale, exitCode: brightpath.exitCode }));

// Game seconds (unscaled: a pause does not stop them) from now.
export async function waitGame(page, seconds, timeout = 120000) {
  const until = (await state(page)).time + seconds;
  await page.waitForFunction(t => brightpath.time >= t, { timeout, polling: 20 }, until);
}

export async function waitScene(page, scene, timeout = 60000) {
  await page.waitForFunction(s => brightpath.scene === s, { timeout, polling: 50 }, scene);
}

// A finger on the named button through the browser's own touch events, then two of
// the game's frames for it to be seen.
export async function touch(page, name, timeout = 30000) {
  const handle = await page.waitForFunction(n => brightpath.tapPoint(n), { timeout, polling: 50 }, name);
  const p = await handle.jsonValue();
  await page.touchscreen.tap(p.x, p.y);
  const f = (await state(page)).frames;
  await page.waitForFunction(n => brightpath.frames >= n, { timeout, polling: 20 }, f + 2);
}

// The first run's way into a scene after the consent: Play, the interstitial closed
// with Return once it can be, then `button` on the mode choice.
export async function playFromMenu(page, button) {
  await touch(page, 'PlayButton');
  await waitScene(page, 'ModeSelection');
  await waitGame(page, 2.2);
  await page.keyboard.press('Enter');
  await touch(page, button);
}

export { pause };
