// The SDK in the browser against the local backend on loopback, on another origin than the page:
// the handshake leaves signed by Web Crypto and passes the backend's check (an unsigned or badly
// signed call is refused there), and a page that is hidden closes its session and sends it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { randomBytes } from 'node:crypto';
import { serve, launch, built, waitFor, backendProgram, siteDir } from './support.mjs';

async function startBackend(origin, extra = []) {
  const dir = mkdtempSync(join(tmpdir(), 'ringboard-backend-'));
  const secret = randomBytes(16).toString('hex');
  const child = spawn(backendProgram(), ['--port', '0', '--db', join(dir, 'store.sqlite3'), '--allow-origin', origin, ...extra],
                      { env: { ...process.env, RINGBOARD_BACKEND_APPS: `webtest:${secret}` }, stdio: ['ignore', 'pipe', 'pipe'] });
  let log = '';
  child.stdout.on('data', (d) => { log += d; });
  child.stderr.on('data', (d) => { log += d; });
  const until = Date.now() + 15000;
  while (!/SDK base URL (\S+)/.test(log)) {
    if (Date.now() > until || child.exitCode !== null) throw new Error('the backend did not start: ' + log);
    await new Promise((ok) => setTimeout(ok, 50));
  }
  const base = log.match(/SDK base URL (\S+)/)[1];
  return {
    base, secret, log: () => log,
    stop: async () => { child.kill('SIGTERM'); await new Promise((ok) => child.once('exit', ok)); rmSync(dir, { recursive: true, force: true }); },
  };
}

async function until(check, what, timeoutMs = 30000) {
  const end = Date.now() + timeoutMs;
  while (Date.now() < end) {
    if (check()) return;
    await new Promise((ok) => setTimeout(ok, 100));
  }
  throw new Error('timed out waiting for ' + what + (context.log ? ':\n' + context.log() : ''));
}
const context = { log: null };

test('the handshake arrives signed and a hidden page sends its session', { skip: !backendProgram() && 'no ringboard-backend built' }, async () => {
  assert.ok(built(), `no built page in ${siteDir}: run scripts/web.sh`);
  const server = await serve();
  const origin = server.url.replace(/\/$/, '');
  const backend = await startBackend(origin);
  context.log = () => backend.log() + '\npage:\n' + (context.lines || []).filter((l) => /Orvo|ringboard|rror|ailed/.test(l)).join('\n');
  const browser = await launch();
  try {
    server.state.extra['/config.json'] = JSON.stringify({ backend: backend.base, appId: 'webtest', appSecret: backend.secret });
    const page = await browser.context.newPage();
    const lines = [];
    page.on('console', (m) => lines.push(m.text()));
    context.lines = lines;
    await page.goto(server.url);
    await waitFor(page, (s) => s.level && s.scene === 'TutorialScene1', 'the first level');
    await until(() => /POST \/new\/v2\/user app=webtest 200 stored/.test(backend.log()) &&
                      /POST \/new\/v2\/open\/init app=webtest 200 stored/.test(backend.log()),
                'the signed user and init calls');
    assert.doesNotMatch(backend.log(), / 40[0-9] /, 'no call was refused');
    assert.match(backend.log(), /OPTIONS \/new\/v2\/user 204/, 'the browser asked first (CORS)');

    // The page goes to the background: its session closes and is sent. Headless chromium never
    // hides a tab (another tab in front, a minimised window: both stay "visible"), so the page is
    // told what a phone's browser tells it: no more animation frames, hidden, the
    // visibilitychange event.
    assert.doesNotMatch(backend.log(), /data\/session/);
    await page.evaluate(() => { window.requestAnimationFrame = () => 0; });
    await page.waitForTimeout(300); // the frame asked for before runs; then none
    const stopped = await page.evaluate(() => window.ringboardQA.snapshot().frames);
    await page.waitForTimeout(300);
    assert.equal(await page.evaluate(() => window.ringboardQA.snapshot().frames), stopped, 'no frames');
    await page.evaluate(() => {
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
      document.dispatchEvent(new Event('visibilitychange'));
    });
    await until(() => /POST \/new\/v2\/data\/session app=webtest 200 stored/.test(backend.log()), 'the session sent by the hidden page');

    // the device's identifier is a file of the data directory (IndexedDB): a new visit keeps it
    const idOf = (line) => (line.match(/"idfv":"([0-9a-f]+)"/) || [])[1];
    const first = idOf(lines.find((l) => l.includes('"idfv"')) || '');
    assert.ok(first, 'the first visit sent an identifier');
    const again = await browser.context.newPage();
    const later = [];
    again.on('console', (m) => later.push(m.text()));
    await page.close();
    await again.goto(server.url);
    await waitFor(again, (s) => s.level && s.scene === 'TutorialScene1', 'the level on a new visit');
    await until(() => later.some((l) => l.includes('"idfv"')), 'the new visit\'s handshake');
    assert.equal(idOf(later.find((l) => l.includes('"idfv"'))), first, 'the same device identifier');
  } finally {
    await browser.close();
    await backend.stop();
    await server.close();
  }
});

test('a backend that fails or is not there ends the calls as on the desktop, and the game plays on', { skip: !backendProgram() && 'no ringboard-backend built' }, async () => {
  const server = await serve();
  const origin = server.url.replace(/\/$/, '');
  const failing = await startBackend(origin, ['--fail-rate', 'user=1']);
  // a port nobody listens on: the failing backend's, once it has stopped
  const gone = await startBackend(origin);
  const goneBase = gone.base;
  await gone.stop();
  const cases = [
    { what: 'answers 500', base: failing.base, lines: ['Request Result ProtocolError', 'Request Code 500'] },
    { what: 'is not there', base: goneBase, lines: ['Request Result ConnectionError'] },
  ];
  try {
    for (const c of cases) {
      const browser = await launch();
      try {
        server.state.extra['/config.json'] = JSON.stringify({ backend: c.base, appId: 'webtest', appSecret: failing.secret });
        const page = await browser.context.newPage();
        const lines = [];
        page.on('console', (m) => lines.push(m.text()));
        await page.goto(server.url);
        await waitFor(page, (s) => s.level && s.scene === 'TutorialScene1', `the first level when the backend ${c.what}`);
        for (const line of c.lines)
          await until(() => lines.some((l) => l.includes(line)), `"${line}" when the backend ${c.what}`);
      } finally {
        await browser.close();
      }
    }
  } finally {
    await failing.stop();
    await server.close();
  }
});
