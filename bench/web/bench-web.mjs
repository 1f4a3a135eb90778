#!/usr/bin/env node
// Measures the page against the native build, in one run; rounds alternate between the programs.
// The frame pass (the first 600 silent passes, ms per pass):
//   - in Chromium: the web tree's tessora_pass_bench (bench/web), the passes alone, on the
//     portable and the SIMD128 path; and the page's own check mode (?frames=600&silent), whose
//     figure also holds what its hashing of every frame costs the passes;
//   - natively: tessora-render (the widest path) and effect_bench's BM_SilentRun on the AVX2
//     and AVX-512 paths.
// Then the site's transfer size gzipped, and the time from the button's click to the first frame.
// Not a test: it prints numbers (medians and minimums over the rounds: the machine is shared).
// Usage (after `make test-web` has installed tests/web's packages; the native tree needs
// tessora-render and, for the per-path figures, effect_bench, i.e. TESSORA_BENCHMARKS=ON):
//   node bench/web/bench-web.mjs [ROUNDS]
// Environment: TESSORA_BUILD (native tree, default build), TESSORA_SITE (default build-web/site;
// the pass bench is read from its tree's bench/web).
import {execFileSync} from 'node:child_process';
import {existsSync, readdirSync, readFileSync} from 'node:fs';
import {createServer} from 'node:http';
import {join} from 'node:path';
import {gzipSync} from 'node:zlib';

import {launchBrowser, nativeBuild, pollPage, serveSite, siteDir} from '../../tests/web/support.mjs';

const rounds = Number(process.argv[2] ?? 3);
const passes = 600;
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const passBenchDir = join(siteDir, '../bench/web');

// tessora-render's ms per pass: the time of a run of 1 + `passes` passes less that of a run of one
// (its start: loading the picture and the font), over the passes; the frames go to /dev/null.
function nativeMsPerPass() {
  const time = (frames) => {
    const began = process.hrtime.bigint();
    execFileSync(join(nativeBuild, 'render/tessora-render'),
                 ['--silent', '--frames', String(frames), '--raw', '/dev/null'], {cwd: siteDir});
    return Number(process.hrtime.bigint() - began) / 1e6;
  };
  return (time(passes + 1) - time(1)) / passes;
}

// ms per pass of BM_SilentRun for each vector path the processor has, by name (avx2, avx512 ...);
// {} when the tree has no effect_bench.
const effectBench = join(nativeBuild, 'bench/effect/effect_bench');
function nativePathMsPerPass() {
  if (!existsSync(effectBench)) return {};
  const out = execFileSync(effectBench, ['--benchmark_filter=^BM_SilentRun/path/[23]/',
                                         '--benchmark_format=json'], {stdio: ['ignore', 'pipe', 'ignore']});
  const perPath = {};
  for (const b of JSON.parse(out.toString()).benchmarks) {
    if (b.error_occurred || b.run_type === 'aggregate') continue;
    perPath[b.label] = b.ms_per_pass;
  }
  return perPath;
}

// Serves the pass bench (its .js and .wasm) and a page that runs it, on 127.0.0.1.
async function servePassBench() {
  const page = '<!doctype html><meta charset="utf-8"><script>var Module = ' +
               '{print: (line) => console.log(line)};</script><script src="tessora_pass_bench.js"></script>';
  const types = {'.js': 'text/javascript', '.wasm': 'application/wasm'};
  const server = createServer((request, response) => {
    const name = new URL(request.url, 'http://x').pathname.slice(1);
    if (name === '') {
      response.writeHead(200, {'Content-Type': 'text/html; charset=utf-8'}).end(page);
      return;
    }
    const type = types[name.slice(name.lastIndexOf('.'))];
    if (!name.startsWith('tessora_pass_bench.') || !type) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, {'Content-Type': type}).end(readFileSync(join(passBenchDir, name)));
  });
  await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
  return {url: `http://127.0.0.1:${server.address().port}/`,
          close: () => new Promise((ok) => server.close(ok))};
}

// ms per pass of the pass bench in Chromium, by path name (portable, simd128).
async function passBenchMsPerPass(browser, url) {
  const page = await browser.newPage();
  try {
    const perPath = {};
    const done = new Promise((ok) => page.on('console', (message) => {
      const [tag, path, ms] = message.text().split(' ');
      if (tag !== 'pass_bench') return;
      if (path === 'done') ok();
      else perPath[path] = Number(ms);
    }));
    await page.goto(url);
    await done;
    return perPath;
  } finally {
    await page.close();
  }
}

async function pageMsPerPass(browser, url) {
  const page = await browser.newPage();
  try {
    await page.goto(`${url}?frames=${passes}&silent`);
    const check = await pollPage(page, () => {
      const s = window.tessoraCheck;
      return s && s.state !== 'running' ? {state: s.state, busyMs: s.busyMs, passes: s.passes} : null;
    }, {limitMs: 600000});
    if (check.state !== 'done') throw new Error('the check mode failed');
    return check.busyMs / check.passes;
  } finally {
    await page.close();
  }
}

async function clickToFirstFrameMs(browser, url) {
  const page = await browser.newPage();
  try {
    await page.goto(url);
    await pollPage(page, () => document.body.classList.contains('ready') &&
                               !document.getElementById('start').disabled);
    await page.click('#start');
    const s = await pollPage(page, () => {
      const status = window.tessoraStatus();
      return status.firstFrameAt !== null ? status : null;
    });
    await page.keyboard.press('Escape');
    return s.firstFrameAt - s.clickAt;
  } finally {
    await page.close();
  }
}

const site = await serveSite();
const bench = existsSync(join(passBenchDir, 'tessora_pass_bench.js')) ? await servePassBench() : null;
const chromium = await launchBrowser();
try {
  // name -> ms per pass of each round
  const figures = {};
  const note = (name, ms) => {
    if (ms !== undefined) (figures[name] ??= []).push(ms);
  };
  for (let r = 0; r < rounds; r++) {
    note('native, tessora-render (widest path)', nativeMsPerPass());
    const paths = nativePathMsPerPass();
    note('native, AVX2 path', paths.avx2);
    note('native, AVX-512 path', paths.avx512);
    if (bench) {
      const web = await passBenchMsPerPass(chromium.browser, bench.url);
      note('Chromium, pass bench, portable path', web.portable);
      note('Chromium, pass bench, SIMD128 path', web.simd128);
    }
    note('Chromium, the page\'s check mode', await pageMsPerPass(chromium.browser, site.url));
    console.log(`round ${r + 1} of ${rounds} done`);
  }
  const width = Math.max(...Object.keys(figures).map((name) => name.length));
  console.log(`frame pass, ms per pass over ${rounds} rounds:`);
  for (const [name, values] of Object.entries(figures)) {
    console.log(`  ${name.padEnd(width)}  median ${median(values).toFixed(3)}  ` +
                `min ${Math.min(...values).toFixed(3)}`);
  }
  const ratio = (top, bottom) => {
    if (!figures[top] || !figures[bottom]) return;
    const pairs = figures[top].map((value, k) => value / figures[bottom][k]);
    console.log(`  ${top} / ${bottom}: median of the rounds' ratios ${median(pairs).toFixed(2)}, ` +
                `ratio of the minimums ${(Math.min(...figures[top]) / Math.min(...figures[bottom])).toFixed(2)}`);
  };
  console.log('ratios (goal: the browser within 1.5 x the native AVX2 path):');
  ratio('Chromium, pass bench, SIMD128 path', 'native, AVX2 path');
  ratio('Chromium, pass bench, SIMD128 path', 'native, tessora-render (widest path)');
  ratio('Chromium, the page\'s check mode', 'native, AVX2 path');
  ratio('Chromium, the page\'s check mode', 'native, tessora-render (widest path)');
  if (!bench) console.log(`no pass bench in ${passBenchDir} (web tree built without benchmarks?)`);
  if (!figures['native, AVX2 path']) {
    console.log(`no native AVX2 figure: ${effectBench} missing, or the processor lacks AVX2`);
  }

  let raw = 0;
  let gzipped = 0;
  for (const name of readdirSync(siteDir)) {
    const bytes = readFileSync(join(siteDir, name));
    const packed = gzipSync(bytes, {level: 9}).length;
    console.log(`  ${name}: ${bytes.length} bytes, ${packed} gzipped`);
    raw += bytes.length;
    gzipped += packed;
  }
  console.log(`site: ${raw} bytes, ${gzipped} gzipped (goal < 3000000)`);

  const clicks = [];
  for (let r = 0; r < rounds; r++) clicks.push(await clickToFirstFrameMs(chromium.browser, site.url));
  console.log(`click to first frame: ${clicks.map((ms) => ms.toFixed(1)).join(', ')} ms ` +
              `(median ${median(clicks).toFixed(1)})`);
} finally {
  await chromium.close();
  await site.close();
  if (bench) await bench.close();
}
