// The game on a phone's screen (390 × 844 points, pixel ratio 3, touch) in Debian's chromium:
// the first tutorial move played with a finger, the settings kept across a reload, the picture
// beside the desktop's, and the start without a network after one visit.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { serve, launch, built, waitFor, touchDrag, touchTap, gameRect, comparePictures, nativeProgram, siteDir }
  from './support.mjs';

let server, browser;
before(async () => {
  assert.ok(built(), `no built page in ${siteDir}: run scripts/web.sh`);
  server = await serve();
});
after(async () => { await server?.close(); });

const cell = (snap, x, y) => snap.level.board.cells.find((c) => c.x === x && c.y === y);
const settled = (snap) => snap.level && snap.level.level.moves === 1;

test('a finger plays the first tutorial move, and the tutorial ends', async (t) => {
  browser = await launch();
  try {
    const page = await browser.context.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    // the Vibration API as a phone's browser has it, counting what the game asks for
    await page.addInitScript(() => {
      window.vibrations = [];
      navigator.vibrate = (pattern) => { window.vibrations.push(pattern); return true; };
    });
    await page.goto(server.url);
    const scenes = new Set();
    const ready = await waitFor(page, (s) => {
      scenes.add(s.scene);
      return s.scene === 'TutorialScene1' && s.level && s.tutorial?.state === 'guiding' && s.points?.tray[0];
    }, 'the first tutorial');
    assert.ok(scenes.has('StartScene'), `the start scene came first (${[...scenes]})`);
    assert.equal(cell(ready, 1, 1).occupant, null);
    const start = ready.level.tray[0].rings;
    assert.equal((await page.evaluate(() => window.ringboardQA.audio())).state, 'none', 'no sound before a touch');

    await touchDrag(page, ready.points.tray[0], ready.points.cells['1,1']);
    const done = await waitFor(page, (s) => s.level?.level.moves === 1 && s.tutorial?.state === 'done',
                               'the drop and the end of the tutorial', 20000);
    assert.equal(cell(done, 1, 1).occupant, 'holder', 'the holder stands on the centre cell');
    assert.ok(start.length > 0);
    assert.deepEqual(errors, []);
    const audio = await page.evaluate(() => window.ringboardQA.audio());
    assert.equal(audio.state, 'running', 'the first touch started Web Audio');
    assert.ok(audio.played >= 2, `the pick-up and the drop sounded (${audio.played} clips)`);
    assert.ok((await page.evaluate(() => window.vibrations.length)) >= 2, 'the pick-up and the drop vibrated');
    // the page itself neither scrolled nor zoomed under the finger, and offers no context menu
    const page0 = await page.evaluate(() => {
      const e = new MouseEvent('contextmenu', { bubbles: true, cancelable: true });
      document.getElementById('canvas').dispatchEvent(e);
      return { scroll: [window.scrollX, window.scrollY], zoom: window.visualViewport.scale, menu: !e.defaultPrevented };
    });
    assert.deepEqual(page0, { scroll: [0, 0], zoom: 1, menu: false });

    // the board at rest a moment later, beside the desktop's offscreen picture of the same moment
    await page.waitForTimeout(2500);
    const rect = await gameRect(page);
    const shot = await page.screenshot({ clip: rect });
    writeFileSync(join(tmpdir(), 'ringboard-web-first-move.png'), shot);
    const program = nativeProgram();
    if (!program) {
      t.diagnostic('no native program built: the picture is not compared with the desktop\'s');
      return;
    }
    const dir = mkdtempSync(join(tmpdir(), 'ringboard-desktop-'));
    const desktop = join(dir, 'first-move.png');
    execFileSync(program, ['--screenshot', desktop, '--scenario', new URL('fixtures/first-move.json', import.meta.url).pathname],
                 { env: { ...process.env, SDL_VIDEODRIVER: 'offscreen', SDL_AUDIODRIVER: 'dummy' }, stdio: 'ignore' });
    const result = await comparePictures(browser.context, shot, readFileSync(desktop));
    t.diagnostic(`picture against the desktop's: mean difference ${result.mean.toFixed(1)}, ` +
                    `${(result.offShare * 100).toFixed(1)} % of blocks off`);
    assert.ok(result.mean < 12 && result.offShare < 0.08,
              `the web picture differs from the desktop's: ${JSON.stringify(result)}`);
  } finally {
    await browser.close();
  }
});

test('the sound switch turned off in the settings panel stays off after a reload', async () => {
  browser = await launch();
  try {
    const page = await browser.context.newPage();
    await page.goto(server.url);
    const ready = await waitFor(page, (s) => s.level && s.scene === 'TutorialScene1', 'the first level');
    assert.equal(ready.level.prefs.IsSoundEnabled ?? 1, 1, 'sound is on at first');
    const settings = await page.evaluate(() => window.ringboardQA.tapTarget('SettingsButton'));
    assert.ok(settings.x, JSON.stringify(settings));
    await touchTap(page, settings);
    let sound = null;
    for (let i = 0; i < 50 && !(sound && sound.x); i++) {
      await page.waitForTimeout(100);
      sound = await page.evaluate(() => window.ringboardQA.tapTarget('SoundSwitch'));
    }
    assert.ok(sound && sound.x, `the sound switch shows: ${JSON.stringify(sound)}`);
    await touchTap(page, sound);
    await waitFor(page, (s) => s.level?.prefs.IsSoundEnabled === 0, 'the sound switched off', 10000);

    const stored = await page.evaluate(() => localStorage.getItem('ringboard:/data/settings.sqlite3'));
    assert.match(stored, /"IsSoundEnabled"\t0/, 'the snapshot in the browser\'s storage has the switch');
    await page.reload();
    const again = await waitFor(page, (s) => s.level && s.scene === 'TutorialScene1' && s.frames > 5, 'the level again');
    assert.equal(again.level.prefs.IsSoundEnabled, 0,
                 'sound is still off: ' + await page.evaluate(() => localStorage.getItem('ringboard:/data/settings.sqlite3')));
    // and the game keeps quiet: the move that sounded before plays no clip now
    const level = await waitFor(page, (s) => s.points?.tray[0] && s.tutorial?.state === 'guiding', 'the tutorial again');
    await touchDrag(page, level.points.tray[0], level.points.cells['1,1']);
    await waitFor(page, (s) => s.level?.level.moves === 1, 'the drop', 20000);
    const audio = await page.evaluate(() => window.ringboardQA.audio());
    assert.equal(audio.state, 'running');
    assert.equal(audio.played, 0, 'no sound with the switch off');
  } finally {
    await browser.close();
  }
});

test('after one visit the page starts with the network cut', async () => {
  browser = await launch();
  try {
    const page = await browser.context.newPage();
    await page.goto(server.url);
    await waitFor(page, (s) => s.level && s.scene === 'TutorialScene1', 'the first level');
    // an installable app: the browser reads the manifest without complaint, with its icons
    const cdp = await page.context().newCDPSession(page);
    const manifest = await cdp.send('Page.getAppManifest');
    await cdp.detach();
    assert.deepEqual(manifest.errors, [], JSON.stringify(manifest.errors));
    const app = JSON.parse(manifest.data);
    assert.equal(app.display, 'fullscreen');
    assert.equal(app.orientation, 'portrait');
    assert.ok(app.theme_color);
    for (const size of ['192x192', '512x512']) {
      const icon = app.icons.find((i) => i.sizes === size);
      assert.ok(icon, `an icon of ${size}`);
      const got = await page.evaluate(async (src) => {
        const img = await createImageBitmap(await (await fetch(src)).blob());
        return `${img.width}x${img.height}`;
      }, icon.src);
      assert.equal(got, size);
    }
    await page.evaluate(async () => { await navigator.serviceWorker.ready; });
    server.state.offline = true;
    try {
      const seen = server.state.requests.length;
      await page.reload();
      const offline = await waitFor(page, (s) => s.level && s.scene === 'TutorialScene1' && s.frames > 5,
                                    'the level without a network');
      assert.ok(offline.frames > 5);
      assert.ok(server.state.requests.length >= seen, 'the server was asked and did not answer');
    } finally {
      server.state.offline = false;
    }
  } finally {
    await browser.close();
  }
});

test('four fingers at once are the debug tap: the first finger lets go, the others press nothing, and the page says there is no panel', async () => {
  browser = await launch();
  try {
    const page = await browser.context.newPage();
    const lines = [];
    page.on('console', (m) => lines.push(m.text()));
    await page.goto(server.url);
    const ready = await waitFor(page, (s) => s.points?.tray[0] && s.tutorial?.state === 'guiding', 'the first tutorial');
    const cdp = await page.context().newCDPSession(page);
    const from = ready.points.tray[0], to = ready.points.cells['1,1'];
    assert.ok(to);
    const finger = (id, p) => ({ x: p.x, y: p.y, id });
    // the first finger rests on the tray holder (as in the window, the tap lets it go where it is);
    // the other three land on the free centre cell and its neighbours
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [finger(1, from)] });
    await page.waitForTimeout(150);
    const others = [finger(1, from), finger(2, to), finger(3, ready.points.cells['2,1']), finger(4, ready.points.cells['1,2'])];
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: others });
    await page.waitForTimeout(150);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await cdp.detach();
    await page.waitForTimeout(1500);
    const after = await waitFor(page, (s) => s.level?.tray[0]?.rings?.length > 0 && lines.some((l) => l.includes('debug panel')),
                                'the holder back in its slot', 10000);
    assert.equal(after.level.level.moves, 0, 'the four-finger tap placed nothing');
    assert.equal(cell(after, 1, 1).occupant, null);
    assert.ok(lines.some((l) => l.includes('the debug panel is not part of the web build')));
  } finally {
    await browser.close();
  }
});
