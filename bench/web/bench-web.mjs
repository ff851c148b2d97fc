// The browser build's size and speed (not a test: it prints figures). Run after scripts/web.sh
// and scripts/web-test.sh --build:
//   node bench/web/bench-web.mjs [--runs N]
// - the download: every file of build/web/ the page loads, raw, gzip -9 and brotli (quality 11);
// - from navigation to the first drawn frame and to the first level (a fresh profile each run);
// - the busy level's frame time (index.html?bench=busy: bench_render's BusyLevel board, each frame
//   drawn and waited for with a one-pixel read-back) in headless chromium (SwiftShader), beside
//   the desktop renderer's BusyLevel on llvmpipe (build/release/bench/bench_render, when built).
import { readFileSync, existsSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { gzipSync, brotliCompressSync, constants } from 'node:zlib';
import { execFileSync } from 'node:child_process';
import { serve, launch, siteDir } from '../../tests/web/support.mjs';

const runs = Number(process.argv[process.argv.indexOf('--runs') + 1] || 3) || 3;
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const mb = (n) => (n / 1e6).toFixed(2) + ' MB';

const files = ['index.html', 'page.js', 'ringboard.js', 'ringboard.wasm', 'ringboard.data', 'manifest.webmanifest', 'sw.js'];
let raw = 0, gz = 0, br = 0;
console.log('file                   raw        gzip -9    brotli 11');
for (const f of files) {
  const bytes = readFileSync(join(siteDir, f));
  const g = gzipSync(bytes, { level: 9 }).length;
  const b = brotliCompressSync(bytes, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length;
  raw += bytes.length; gz += g; br += b;
  console.log(`${f.padEnd(22)} ${mb(bytes.length).padStart(9)}  ${mb(g).padStart(9)}  ${mb(b).padStart(9)}`);
}
console.log(`${'all'.padEnd(22)} ${mb(raw).padStart(9)}  ${mb(gz).padStart(9)}  ${mb(br).padStart(9)}\n`);

const server = await serve();
const first = [], level = [];
for (let i = 0; i < runs; i++) {
  const browser = await launch();
  try {
    const page = await browser.context.newPage();
    await page.goto(server.url, { waitUntil: 'commit' });
    let firstAt = 0, levelAt = 0;
    const end = Date.now() + 60000;
    while ((!firstAt || !levelAt) && Date.now() < end) {
      const t = await page.evaluate(() => {
        const s = window.ringboardQA && window.ringboardQA.snapshot();
        return { first: window.ringboardPage ? window.ringboardPage.firstFrameAt : 0,
                 level: s && s.scene === 'TutorialScene1' && s.level ? performance.now() : 0 };
      }).catch(() => ({ first: 0, level: 0 }));
      firstAt = firstAt || t.first;
      levelAt = levelAt || t.level;
      await page.waitForTimeout(20);
    }
    first.push(firstAt);
    level.push(levelAt);
  } finally {
    await browser.close();
  }
}
console.log(`navigation to the first drawn frame: ${median(first).toFixed(0)} ms (median of ${runs}: ${first.map((x) => x.toFixed(0)).join(', ')})`);
console.log(`navigation to the first level:       ${median(level).toFixed(0)} ms (the start scene waits at least 2 s)\n`);

async function busy(label, screen, query = '') {
const browser = await launch(screen);
try {
  const page = await browser.context.newPage();
  await page.goto(server.url + '?bench=busy' + query);
  let bench = null;
  const end = Date.now() + 120000;
  while (Date.now() < end) {
    bench = await page.evaluate(() => window.ringboardQA && window.ringboardQA.snapshot().bench).catch(() => null);
    if (bench && bench.frames >= 300) break;
    await page.waitForTimeout(200);
  }
  const size = await page.evaluate(() => [document.getElementById('canvas').width, document.getElementById('canvas').height]);
  console.log(`busy level, headless chromium (SwiftShader), ${label}, canvas ${size.join(' × ')}: median ` +
              `${bench.medianMs.toFixed(2)} ms a frame, 90th percentile ${bench.p90Ms.toFixed(2)} ms (${bench.frames} frames; ` +
              `handing the drawing to WebGL ${bench.drawMedianMs.toFixed(2)} ms, waiting for it ${bench.gpuWaitMedianMs.toFixed(2)} ms, ` +
              `the rest is the game's frame)`);
} finally {
  await browser.close();
}
}
await busy('a phone (390 × 844 at pixel ratio 3)', undefined);
await busy('the desktop picture\'s size (540 × 960 at pixel ratio 1)', { width: 540, height: 960, deviceScaleFactor: 1 });
await busy('540 × 960 without the edge filter', { width: 540, height: 960, deviceScaleFactor: 1 }, '&filter=0');
await server.close();

const desktop = new URL('../../build/release/bench/bench_render', import.meta.url).pathname;
if (existsSync(desktop)) {
  const file = join(tmpdir(), `ringboard-bench-render-${process.pid}.json`);
  execFileSync(desktop, ['--benchmark_filter=BusyLevel/samples:0/filter:1', `--benchmark_out=${file}`,
                         '--benchmark_out_format=json'],
               { env: { ...process.env, SDL_VIDEODRIVER: 'offscreen' }, stdio: 'ignore' });
  const b = JSON.parse(readFileSync(file, 'utf8')).benchmarks[0];
  rmSync(file, { force: true });
  console.log(`busy level, desktop renderer (llvmpipe, edge filter): ${b.real_time.toFixed(2)} ${b.time_unit} a frame`);
} else {
  console.log('(the desktop figure needs the release build: cmake --preset release && cmake --build --preset release)');
}
