// Starting Debian's Chromium headless for the browser tests: software WebGL2, no
// network of its own, a fresh profile unless one is given.
import puppeteer from 'puppeteer-core';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

export function findChromium() {
  const named = process.env.BP_CHROMIUM;
  if (named) return named;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
      const p = path.join(dir, name);
      try { fs.accessSync(p, fs.constants.X_OK); return p; } catch { /* next */ }
    }
  }
  throw new Error('no chromium on PATH (apt-get install chromium, or set BP_CHROMIUM)');
}

export function freshProfile() { return fs.mkdtempSync(path.join(os.tmpdir(), 'bp-chromium-')); }

export async function launch(profileDir) {
  const args = [
    '--headless=new', '--no-first-run', '--disable-background-networking', '--disable-component-update',
    '--disable-sync', '--disable-quic', '--disable-default-apps', '--mute-audio',
    '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
    // A page in a tab the test hides must stay throttled as a player's would.
    '--autoplay-policy=no-user-gesture-required',
  ];
  // Chromium refuses to start as root with its sandbox; users are not root.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  return puppeteer.launch({ executablePath: findChromium(), headless: true, args, userDataDir: profileDir,
                            defaultViewport: null, protocolTimeout: 300000 });
}
