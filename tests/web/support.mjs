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
  // extra: files served from memory (a site's config.json)
  const state = { offline: false, requests: [], extra: {} };
  const server = createServer(async (req, res) => {
    state.requests.push(req.url);
    if (state.offline) { req.socket.destroy(); return; }
    let path = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    if (path.endsWith('/')) path += 'index.html';
    if (state.extra[path] !== undefined) {
      res.writeHead(200, { 'Content-Type': types[extname(path)] || 'text/plain', 'Cache-Control': 'no-store' });
      res.end(state.extra[path]);
      return;
    }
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
export async function launch(screen = { width: 390, height: 844, deviceScaleFactor: 3 }) {
  const profile = await mkdtemp(join(tmpdir(), 'ringboard-chromium-'));
  const args = ['--headless=new', '--disable-gpu', '--disable-background-networking', '--disable-component-update',
                '--disable-sync', '--no-first-run', '--disable-quic', '--use-angle=swiftshader',
                '--enable-unsafe-swiftshader', '--autoplay-policy=no-user-gesture-required'];
  // The sandbox stays on unless this runs as root, where chromium refuses to start with it.
  const root = process.getuid?.() === 0;
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath(), headless: true, args, chromiumSandbox: !root,
    viewport: { width: screen.width, height: screen.height }, deviceScaleFactor: screen.deviceScaleFactor,
    isMobile: true, hasTouch: true,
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

/** Touches the page through the DevTools protocol: a finger pressed at `from`, moved to `to` in
 *  `steps` moves, lifted there. */
export async function touchDrag(page, from, to, steps = 10) {
  const cdp = await page.context().newCDPSession(page);
  const point = (p) => [{ x: p.x, y: p.y, id: 1, radiusX: 4, radiusY: 4, force: 1 }];
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: point(from) });
  await page.waitForTimeout(60);
  for (let i = 1; i <= steps; i++) {
    const t = i / steps;
    await cdp.send('Input.dispatchTouchEvent', {
      type: 'touchMove', touchPoints: point({ x: from.x + (to.x - from.x) * t, y: from.y + (to.y - from.y) * t }),
    });
    await page.waitForTimeout(35);
  }
  await page.waitForTimeout(60);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await cdp.detach();
}

export async function touchTap(page, at) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: at.x, y: at.y, id: 2 }] });
  await page.waitForTimeout(80);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await cdp.detach();
}

/** Where the game's logical screen lies on the page (CSS pixels), letter-boxed. */
export async function gameRect(page) {
  return page.evaluate(() => {
    const a = window.ringboardQA.screenPoint(0, 960), b = window.ringboardQA.screenPoint(540, 0);
    return { x: a.x, y: a.y, width: b.x - a.x, height: b.y - a.y };
  });
}

/** Compares two PNG pictures loosely, in the browser: both scaled to 27 × 48 blocks (20 logical
 *  pixels each), the mean colour of each block. Gives the mean difference (0..255) and the share of
 *  blocks whose colour differs by more than `tolerance` in a channel. */
export async function comparePictures(context, a, b, tolerance = 48) {
  const page = await context.newPage();
  try {
    return await page.evaluate(async ({ a, b, tolerance }) => {
      const load = async (b64) => createImageBitmap(await (await fetch('data:image/png;base64,' + b64)).blob());
      const read = (img) => {
        const c = new OffscreenCanvas(27, 48);
        const g = c.getContext('2d');
        g.imageSmoothingQuality = 'high';
        g.drawImage(img, 0, 0, 27, 48);
        return g.getImageData(0, 0, 27, 48).data;
      };
      const pa = read(await load(a)), pb = read(await load(b));
      let sum = 0, off = 0;
      for (let i = 0; i < pa.length; i += 4) {
        let worst = 0;
        for (let k = 0; k < 3; k++) {
          const d = Math.abs(pa[i + k] - pb[i + k]);
          sum += d;
          worst = Math.max(worst, d);
        }
        if (worst > tolerance) off++;
      }
      return { mean: sum / (pa.length / 4 * 3), offShare: off / (pa.length / 4) };
    }, { a: a.toString('base64'), b: b.toString('base64'), tolerance });
  } finally {
    await page.close();
  }
}

/** The native program (for the desktop's offscreen picture): RINGBOARD_BIN, else a built preset's. */
export function nativeProgram() {
  if (process.env.RINGBOARD_BIN) return process.env.RINGBOARD_BIN;
  for (const preset of ['asan', 'release', 'debug']) {
    const p = new URL(`../../build/${preset}/apps/ringboard/ringboard`, import.meta.url).pathname;
    if (existsSync(p)) return p;
  }
  return null;
}

/** The local backend (ringboard-backend): RINGBOARD_BACKEND_BIN, else a built preset's. */
export function backendProgram() {
  if (process.env.RINGBOARD_BACKEND_BIN) return process.env.RINGBOARD_BACKEND_BIN;
  for (const preset of ['asan', 'release', 'debug']) {
    const p = new URL(`../../build/${preset}/apps/ringboard-backend/ringboard-backend`, import.meta.url).pathname;
    if (existsSync(p)) return p;
  }
  return null;
}
