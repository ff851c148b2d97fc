// What the browser tests share: a static server for the built page on loopback, Debian's
// chromium started headless through playwright-core (no browser of its own is downloaded), and a
// phone's screen.
import { createServer } from 'node:http';
import { readFile, mkdtemp, rm } from 'node:fs/promises';
import { existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, extname, resolve, normalize, sep } from 'node:path';
import { execFileSync } from 'node:child_process';
import { chromium } from 'playwright-core';

export const siteDir = resolve(process.env.RINGBOARD_WEB_DIR || new URL('../../build/web', import.meta.url).pathname);

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.json': 'application/json', '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
};

/** Serves `dir` on 127.0.0.1 at a free port; `offline` (a box) answers nothing while set. */
export async function serve(dir = siteDir) {
  const state = { offline: false, requests: [] };
  const server = createServer(async (req, res) => {
    state.requests.push(req.url);
    if (state.offline) { req.socket.destroy(); return; }
    let path = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    if (path.endsWith('/')) path += 'index.html';
    const file = normalize(join(dir, path));
    if (!file.startsWith(dir + sep)) { res.writeHead(403).end(); return; }
    try {
      const body = await readFile(file);
      res.writeHead(200, { 'Content-Type': types[extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-cache' });
      res.end(body);
    } catch {
      res.writeHead(404).end();
    }
  });
  await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
  const url = `http://127.0.0.1:${server.address().port}/`;
  return { url, state, close: () => new Promise((ok) => server.close(ok)) };
}

/** The chromium on PATH (or RINGBOARD_CHROMIUM). */
export function chromiumPath() {
  if (process.env.RINGBOARD_CHROMIUM) return process.env.RINGBOARD_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try { return execFileSync('which', [name], { encoding: 'utf8' }).trim(); } catch {}
  }
  throw new Error('no chromium on PATH (scripts/deps.sh installs Debian\'s)');
}

/** Starts headless chromium with a fresh profile; close() removes the profile. */
export async function launch() {
  const profile = await mkdtemp(join(tmpdir(), 'ringboard-chromium-'));
  const args = ['--headless=new', '--disable-gpu', '--disable-background-networking', '--disable-component-update',
                '--disable-sync', '--no-first-run', '--disable-quic', '--use-angle=swiftshader',
                '--enable-unsafe-swiftshader', '--autoplay-policy=no-user-gesture-required'];
  // The sandbox stays on unless this runs as root, where chromium refuses to start with it.
  const root = process.getuid?.() === 0;
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath(), headless: true, args, chromiumSandbox: !root,
    viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true,
  });
  return { context, close: async () => { await context.close(); await rm(profile, { recursive: true, force: true }); } };
}

export function built() { return existsSync(join(siteDir, 'ringboard.wasm')); }

/** Waits until the page's QA hook says `check(snapshot)`; the last snapshot on time-out. */
export async function waitFor(page, check, what, timeoutMs = 60000) {
  const until = Date.now() + timeoutMs;
  let last = null;
  while (Date.now() < until) {
    last = await page.evaluate(() => (window.ringboardQA ? window.ringboardQA.snapshot() : null)).catch(() => null);
    if (last && check(last)) return last;
    await page.waitForTimeout(100);
  }
  throw new Error(`timed out waiting for ${what}; last: ${JSON.stringify(last)?.slice(0, 2000)}`);
}
