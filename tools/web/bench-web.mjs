#!/usr/bin/env node
// Measures the page against the native build, in one run: the frame pass in Chromium against
// tessora-render's native pass (the widest vector path) and against the native pass on the AVX2
// path (effect_bench's BM_SilentRun, the same 600 silent passes); rounds alternate between them.
// Then the site's transfer size gzipped, and the time from the button's click to the first frame.
// Not a test: it prints numbers.
// Usage (after `make test-web` has installed tests/web's packages; the native tree needs
// tessora-render and, for the AVX2 figure, effect_bench, i.e. TESSORA_BENCHMARKS=ON):
//   node tools/web/bench-web.mjs [ROUNDS]
// Environment: TESSORA_BUILD (native tree, default build), TESSORA_SITE (default build-web/site).
import {execFileSync} from 'node:child_process';
import {existsSync, readdirSync, readFileSync} from 'node:fs';
import {join} from 'node:path';
import {gzipSync} from 'node:zlib';

import {launchBrowser, nativeBuild, pollPage, serveSite, siteDir} from '../../tests/web/support.mjs';

const rounds = Number(process.argv[2] ?? 3);
const passes = 600;
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

function nativeMsPerPass() {
  const out = execFileSync(join(nativeBuild, 'tools/render/tessora-render'),
                           ['--silent', '--frames', String(passes)], {cwd: siteDir}).toString();
  const match = out.match(/([\d.]+) ms per pass/);
  if (!match) throw new Error(`unexpected output of tessora-render: ${out}`);
  return Number(match[1]);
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
const chromium = await launchBrowser();
try {
  const ratios = [];
  const avx2Ratios = [];
  const native = [];
  const avx2 = [];
  const web = [];
  for (let r = 0; r < rounds; r++) {
    const n = nativeMsPerPass();
    const paths = nativePathMsPerPass();
    const w = await pageMsPerPass(chromium.browser, site.url);
    native.push(n);
    web.push(w);
    ratios.push(w / n);
    let line = `round ${r + 1}: native ${n.toFixed(3)} ms`;
    if (paths.avx2 !== undefined) {
      avx2.push(paths.avx2);
      avx2Ratios.push(w / paths.avx2);
      line += `, native on AVX2 ${paths.avx2.toFixed(3)} ms`;
    }
    if (paths.avx512 !== undefined) line += `, native on AVX-512 ${paths.avx512.toFixed(3)} ms`;
    console.log(`${line}, Chromium ${w.toFixed(3)} ms per pass`);
  }
  console.log(`frame pass, median of ${rounds}: native ${median(native).toFixed(3)} ms, ` +
              `Chromium ${median(web).toFixed(3)} ms, ratio ${median(ratios).toFixed(2)}`);
  if (avx2.length > 0) {
    console.log(`frame pass against the native AVX2 path: ${median(avx2).toFixed(3)} ms, ` +
                `ratio ${median(avx2Ratios).toFixed(2)} (goal <= 1.5)`);
  } else {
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
}
