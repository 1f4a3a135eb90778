#!/usr/bin/env node
// Measures the picture against the sound as a viewer gets them: from a recording of the screen
// and of the sound device, not from the page's own clocks. Not a test: run by hand; it prints what
// it saw.
//
// On a private desktop (tests/web/engines.mjs's startDesktop) whose screen is 640 x 480, so that
// the page's full-screen stage shows each frame pixel for pixel, each run:
// - loads the page with ?record-passes=SECONDS: the page keeps every pass it draws, with its
//   elapsed time and the SHA-256 of its frame (the frame's 32-bit words, as `--raw` writes them);
// - has one ffmpeg process record the screen (x11grab, 60 images a second, without the pointer)
//   and the sound device's monitor (PulseAudio), both stamped with the system clock; each screen
//   image is hashed the same way (its pixels are the same words), which names the pass on screen;
// - clicks the button and lets the run play SECONDS.
// A pass reached the screen between the last image without it and the first with it (the middle
// is taken: at most half an image interval, 8 ms, off). Cross-correlating the sound recorded with
// the decoded music gives the music's time heard at that moment. Picture - sound is the pass's
// elapsed time minus the music heard when it appeared: positive, the picture is ahead.
// Also printed: how many of the passes drawn reached the screen, and how many new images a second
// the screen showed.
//
// Usage (after `make test-web`): node bench/web/screen-sync.mjs ENGINE [RUNS] [SECONDS] [--waits N]
//   ENGINE: chromium (a window on the desktop, not headless), firefox or webkit; RUNS (default 3);
//   SECONDS of each run recorded (default 30). --waits N: the test server holds the music back
//   so that the run waits for the network N times (the first after some 9 s of music, then every
//   1.4 s), and the first pass after each wait is measured too.
//   node bench/web/screen-sync.mjs ENGINE --again DIR measures the runs kept in DIR again.
// Environment: TESSORA_SITE (default build-web/site), TESSORA_KEEP=DIR keeps each run's
// recordings there (DIR/ENGINE-N), and tests/web/engines.mjs's program paths.
import {execFileSync, spawn} from 'node:child_process';
import {createHash} from 'node:crypto';
import {mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';

import {engines, startDesktop} from '../../tests/web/engines.mjs';
import {frameBytes, launchBrowser, musicDelivery, nativeBuild, serveSite, siteDir} from '../../tests/web/support.mjs';
import {decodeLeft, decodeMusic, lagAt, rate, soundStretches} from './music-match.mjs';

const names = {chromium: 'Chromium', firefox: 'Firefox ESR', webkit: 'WebKitGTK'};
const args = process.argv.slice(2);
const option = (name) => {
  const at = args.indexOf(name);
  return at < 0 ? null : args.splice(at, 2)[1];
};
const again = option('--again');
const waits = Number(option('--waits') ?? 0);
const engine = engines.find((e) => e.name === names[args[0]]);
if (!engine) {
  console.error('usage: screen-sync.mjs chromium|firefox|webkit [RUNS] [SECONDS] [--waits N] [--again DIR]');
  process.exit(2);
}
const runs = again ? readdirSync(again).filter((name) => name.startsWith(`${args[0]}-`)).length
                   : Number(args[1] ?? 3);
const seconds = Number(args[2] ?? 30);
const pause = (ms) => new Promise((ok) => setTimeout(ok, ms));
const percentile = (sorted, p) => sorted[Math.min(sorted.length - 1, Math.floor(p * sorted.length))];

// Chromium in a window on the desktop (the tests run it headless, which has no screen to record).
async function openChromiumWindow(desktop) {
  const chromium = await launchBrowser({
    env: desktop.env, headless: false, args: ['--window-position=0,0', '--window-size=640,480', '--test-type'],  // no bar over the page
  });
  const page = (await chromium.browser.pages())[0] ?? await chromium.browser.newPage();
  return {
    goto: (url) => page.goto(url),
    evaluate: (probe, arg) => page.evaluate(probe, arg),
    click: (selector) => page.click(selector),
    key: (name) => page.keyboard.press(name),
    close: () => chromium.close(),
  };
}

// Each screen image and each pass drawn is compared at every fourth pixel each way (160 x 120,
// RGB): the same ffmpeg filter makes both, so a pass on the screen gives the same bytes.
const small = ['scale=160:120:flags=neighbor', 'format=bgr24'];
const smallBytes = 160 * 120 * 3;

// One ffmpeg process records the screen and the sound: each screen image's time (µs, system
// clock) into `dir`/screen.txt and its small form into `dir`/screen.raw, the sound into
// `dir`/sound.mkv.
function startRecorder(desktop, dir) {
  const child = spawn('ffmpeg', [
    '-v', 'error', '-nostdin',
    '-f', 'x11grab', '-draw_mouse', '0', '-framerate', '60', '-video_size', '640x480',
    '-i', `${desktop.display}+0,0`,
    '-f', 'pulse', '-sample_rate', String(rate), '-channels', '2', '-fragment_size', '1764',
    '-i', 'out.monitor',
    '-copyts',
    '-filter_complex', `[0:v]${small.join(',')},split[times][images]`,
    '-map', '[times]', '-c:v', 'rawvideo', '-fps_mode', 'passthrough', '-enc_time_base', '-1',
    '-f', 'framecrc', '-y', join(dir, 'screen.txt'),
    '-map', '[images]', '-c:v', 'rawvideo', '-fps_mode', 'passthrough', '-enc_time_base', '-1',
    '-f', 'rawvideo', '-y',
    join(dir, 'screen.raw'),
    '-map', '1:a', '-c:a', 'pcm_s16le', '-f', 'matroska', '-y', join(dir, 'sound.mkv'),
  ], {env: desktop.env, stdio: ['ignore', 'ignore', 'inherit']});
  return {
    stop: async () => {
      child.kill('SIGINT');  // ffmpeg ends its files properly on an interrupt
      await new Promise((ok) => child.once('exit', ok));
    },
  };
}

// The screen images: [{at (ms, system clock), pixels (small form)}].
function readScreen(dir) {
  const raw = readFileSync(join(dir, 'screen.raw'));
  const images = [];
  for (const line of readFileSync(join(dir, 'screen.txt'), 'utf8').split('\n')) {
    if (line.startsWith('#') || !line.trim()) continue;
    const fields = line.split(',').map((f) => f.trim());
    const offset = images.length * smallBytes;
    if (offset + smallBytes > raw.length) break;
    images.push({at: Number(fields[2]) / 1000, pixels: raw.subarray(offset, offset + smallBytes)});
  }
  return images;
}

// The passes drawn again by tessora-replay at the times the page drew them, each checked against
// the page's digest of its frame; returns their small forms.
async function replayPasses(passes) {
  const replay = spawn(join(nativeBuild, 'tools/frames/tessora-replay'), [join(siteDir, 'tess.ogg')],
                       {stdio: ['pipe', 'pipe', 'inherit']});
  const scaler = spawn('ffmpeg', ['-v', 'error', '-f', 'rawvideo', '-pix_fmt', 'bgr0', '-s', '640x480',
                                  '-i', '-', '-vf', small.join(','), '-f', 'rawvideo', '-'],
                       {stdio: ['pipe', 'pipe', 'inherit']});
  replay.stdin.end(passes.map((p) => `${p.elapsed} ${p.heard}\n`).join(''));
  const scaled = [];
  scaler.stdout.on('data', (chunk) => scaled.push(chunk));
  const scalerDone = new Promise((ok) => scaler.once('close', ok));
  let pending = Buffer.alloc(0);
  let index = 0;
  let mismatches = 0;
  for await (const chunk of replay.stdout) {
    pending = Buffer.concat([pending, chunk]);
    while (pending.length >= frameBytes) {
      const frame = pending.subarray(0, frameBytes);
      if (createHash('sha256').update(frame).digest('hex') !== passes[index].hash) mismatches++;
      index++;
      if (!scaler.stdin.write(frame)) await new Promise((ok) => scaler.stdin.once('drain', ok));
      pending = pending.subarray(frameBytes);
    }
  }
  scaler.stdin.end();
  await scalerDone;
  const all = Buffer.concat(scaled);
  const forms = [];
  for (let i = 0; i < index; i++) forms.push(all.subarray(i * smallBytes, (i + 1) * smallBytes));
  return {forms, mismatches};
}

// How many bytes of two small forms differ, of those at every `step`th place below the top quarter
// (where the browsers put their "now full screen" notices).
const compared = smallBytes / 4;
function distance(a, b, step = 1) {
  let count = 0;
  for (let i = compared; i < a.length; i += step) if (a[i] !== b[i]) count++;
  return count;
}

// The pass each screen image shows, or -1: the nearest pass, if the image is that pass's pixels
// but for the odd one (at most 2 % differ; a pass and the next differ in some 20 %), and no other
// pass is as near. An image taken while the browser was putting a new one up matches neither.
function matchImages(images, forms) {
  const slack = (smallBytes - compared) / 50;
  let last = -1;
  return images.map((image) => {
    const from = last < 0 ? 0 : Math.max(0, last - 10);
    const to = last < 0 ? forms.length : Math.min(forms.length, last + 240);
    const rough = [];
    for (let i = from; i < to; i++) rough.push([distance(image.pixels, forms[i], 61), i]);
    rough.sort((x, y) => x[0] - y[0]);
    const fine = rough.slice(0, 4).map(([, i]) => [distance(image.pixels, forms[i]), i]).sort((x, y) => x[0] - y[0]);
    if (fine.length < 2) return -1;
    const [[best, pass], [second]] = fine;
    if (best > slack || second < best + slack) return -1;
    last = pass;
    return pass;
  });
}

// The sound recorded: its left channel, and the system time (ms) of its sample k. Each packet's
// time is stamped on arrival less the latency PulseAudio reports; the stamps settle after the
// stream's first second, so the time of sample k is the median, over the packets within 2 s of
// it, of each packet's stamp less its place in the recording.
function readSound(dir) {
  const file = join(dir, 'sound.mkv');
  const packets = execFileSync('ffprobe', ['-v', 'error', '-select_streams', 'a', '-show_packets',
                                           '-show_entries', 'packet=pts_time,size', '-of', 'csv=p=0', file])
      .toString().trim().split('\n').map((line) => line.split(',').map(Number));
  const origins = [];  // [sample index, origin (ms)]
  let samples = 0;
  for (const [pts, size] of packets) {
    origins.push([samples, pts * 1000 - samples / rate * 1000]);
    samples += size / 4;
  }
  const settled = origins.filter(([k]) => k >= rate);
  const timeOf = (k) => {
    const near = settled.filter(([index]) => Math.abs(index - k) <= 2 * rate).map(([, o]) => o)
        .sort((a, b) => a - b);
    return near.length ? percentile(near, 0.5) + k / rate * 1000 : null;
  };
  const all = settled.map(([, o]) => o).sort((a, b) => a - b);
  return {left: decodeLeft(file), timeOf, origin: all.length ? percentile(all, 0.5) : null};
}

const music = decodeMusic();
const keep = process.env.TESSORA_KEEP;
const results = [];
if (again) {
  for (let n = 1; n <= runs; n++) {
    const dir = join(again, `${args[0]}-${n}`);
    results.push(await measure(n, dir, JSON.parse(readFileSync(join(dir, 'record.json'), 'utf8'))));
  }
} else {
  await recordRuns();
}

async function recordRuns() {
  const desktop = await startDesktop({size: '640x480x24'});
  if (desktop.missing) {
    console.error(`${desktop.missing} is not installed (tools/install-deps.sh web)`);
    process.exit(1);
  }
  try {
    for (let n = 1; n <= runs; n++) results.push(await recordRun(n, desktop));
  } finally {
    await desktop.close();
  }
}

// One run: the page loaded afresh, its button clicked with the recorder on, SECONDS of music
// played (the server holding it back `waits` times), then measured.
async function recordRun(n, desktop) {
  // With waits: the music arrives faster than it plays, then stops after 384 KiB (some 9 s);
  // each time the music has waited for it, 64 KiB more (some 1.4 s) come.
  const stream = waits ? musicDelivery({rate: 131072, holdAt: 16384 * 24}) : null;
  const site = await serveSite(stream ? {deliver: stream.deliver} : {});
  const dir = keep ? join(keep, `${args[0]}-${n}`) : mkdtempSync(join(tmpdir(), 'tessora-sync-'));
  mkdirSync(dir, {recursive: true});
  const session = engine.name === 'Chromium' ? await openChromiumWindow(desktop) : await engine.open(desktop);
  try {
    await session.goto(`${site.url}?record-passes=${seconds}`);
    const deadline = Date.now() + 120000;
    while (!(await session.evaluate(() => document.body.classList.contains('ready') &&
                                           !document.getElementById('start').disabled))) {
      if (Date.now() > deadline) throw new Error('the button never became usable');
      await pause(100);
    }
    const recorder = startRecorder(desktop, dir);
    await pause(1500);  // the sound's stamps settle in its first second
    await session.click('#start');
    let waited = 0;
    for (;;) {
      const status = await session.evaluate(() => window.tessoraStatus());
      if (!status.running && status.passes > 0) break;
      if (status.running && status.audioPosition > seconds + 0.5) break;
      if (stream && status.behind && status.networkWaits > waited) {
        waited = status.networkWaits;
        if (waited < waits) stream.more(65536);
        else stream.release();
      }
      await pause(stream ? 20 : 200);
    }
    stream?.release();
    const record = await session.evaluate(() => ({
      passes: window.tessoraPasses, fullScreen: document.fullscreenElement !== null,
      networkWaits: window.tessoraStatus().networkWaits,
    }));
    await recorder.stop();
    writeFileSync(join(dir, 'record.json'), JSON.stringify(record));
    await session.key('Escape').catch(() => {});
    return await measure(n, dir, record);
  } finally {
    stream?.breakOff();
    await session.close().catch(() => {});
    await site.close();
    if (!keep) rmSync(dir, {recursive: true, force: true});
  }
}

// Each pass's arrival on the screen: [{pass, at}], `at` halfway between the last image without
// it and the first with it; and how many images showed a pass.
function arrivals(images, shown, passes) {
  const appeared = [];
  const seen = new Set();
  let matched = 0;
  for (let i = 1; i < images.length; i++) {
    const index = shown[i];
    if (index < 0) continue;
    matched++;
    if (seen.has(index)) continue;
    seen.add(index);
    appeared.push({pass: passes[index], at: (images[i - 1].at + images[i].at) / 2});
  }
  return {appeared, matched};
}

// The music heard at system time `at` (ms), and which stretch of sound it is in, or null.
// The recording's sample k holds music sample k - lag; sample k was heard at sound.timeOf(k).
// The music stops while it waits for the network: the lag is constant over each stretch of
// sound between silences, and grows by about each silence's length. The first stretch's is
// found within 2 s of the picture's (the page may be that far off), each next one's within a
// beat of the music (240 ms) of the last plus the silence; then each half second's (local, so
// that a sample lost by the recorder or the engine does not shift the rest) within a beat of it.
function musicHeard(sound, appeared) {
  const kAt = (at) => (at - sound.origin) / 1000 * rate;
  const stretches = soundStretches(sound.left).filter(([start, end]) => end - start >= rate / 2);
  const half = rate / 2;
  const roughs = [];
  for (const [index, [start]] of stretches.entries()) {
    if (index === 0) {
      const near = appeared.find((a) => kAt(a.at) > start + rate) ?? appeared[0];
      const guess = Math.round(kAt(near.at) - near.pass.elapsed / 1000 * rate);
      const from = Math.max(start, Math.round(kAt(near.at)));
      roughs.push(lagAt(sound.left, music, from, guess, 2 * rate));
    } else {
      const last = roughs.at(-1);
      roughs.push(last === null ? null : lagAt(sound.left, music, start, last + start - stretches[index - 1][1]));
    }
  }
  const lags = new Map();
  const heard = (at) => {
    // The sample recorded at `at`, from the time of the samples around it.
    let k = kAt(at);
    const t = sound.timeOf(k);
    if (t === null) return null;
    k += (at - t) / 1000 * rate;
    const stretch = stretches.findIndex(([start, end]) => k >= start && k < end);
    if (stretch < 0 || roughs[stretch] === null) return null;
    const [start, end] = stretches[stretch];
    const from = Math.min(start + Math.floor((k - start) / half) * half, end - half);
    const key = `${stretch}:${from}`;
    if (!lags.has(key)) lags.set(key, lagAt(sound.left, music, from, roughs[stretch]));
    const lag = lags.get(key);
    return lag === null ? null : {ms: (k - lag) / rate * 1000, stretch};
  };
  return {heard, stretches: stretches.length};
}

async function measure(n, dir, record) {
  const passes = record.passes.filter((p) => p.hash);
  const {forms, mismatches} = await replayPasses(passes);
  if (mismatches > 0) console.log(`run ${n}: ${mismatches} of ${passes.length} passes drawn again differ from the page's`);
  const images = readScreen(dir);
  const {appeared, matched} = arrivals(images, matchImages(images, forms), passes);
  const result = {run: n, fullScreen: record.fullScreen, drawn: passes.length, onScreen: appeared.length,
                  images: images.length, matched};
  if (appeared.length < 2) {
    console.log(`run ${n}: ${appeared.length} passes seen on the screen (${images.length} images,` +
                ` ${passes.length} passes drawn, full-screen ${record.fullScreen}): nothing to measure`);
    return result;
  }
  result.newImagesPerSecond = (appeared.length - 1) / ((appeared.at(-1).at - appeared[0].at) / 1000);
  const {heard, stretches} = musicHeard(readSound(dir), appeared);
  const offsets = [];
  const afterWaits = [];
  let stretch = 0;
  for (const a of appeared) {
    const then = heard(a.at);
    if (then === null) continue;
    const offset = a.pass.elapsed - then.ms;
    offsets.push(offset);
    if (then.stretch > stretch) afterWaits.push(offset);
    stretch = then.stretch;
  }
  if (stretches > 1) result.afterWaitsMs = afterWaits;
  offsets.sort((a, b) => a - b);
  if (offsets.length) {
    result.offsetMs = {median: percentile(offsets, 0.5), p5: percentile(offsets, 0.05),
                       beyond45: offsets.filter((o) => Math.abs(o) > 45).length,
                       p95: percentile(offsets, 0.95), min: offsets[0], max: offsets.at(-1),
                       count: offsets.length};
  }
  report(result, record);
  return result;
}

function report(result, record) {
  const o = result.offsetMs;
  console.log(`run ${result.run}: full-screen ${record.fullScreen}; ${result.drawn} passes drawn,` +
              ` ${result.onScreen} reached the screen (${result.newImagesPerSecond.toFixed(1)} new images/s;` +
              ` ${result.matched} of ${result.images} screen images are passes);` +
              ` picture - sound ${o ? `median ${o.median.toFixed(1)} ms, 5-95 % ${o.p5.toFixed(1)} .. ` +
                                      `${o.p95.toFixed(1)}, ${o.min.toFixed(1)} .. ${o.max.toFixed(1)} over ${o.count} passes,` +
                                      ` ${o.beyond45} beyond 45 ms either way`
                                    : 'not measured (no music heard?)'}` +
              (record.networkWaits ? `; ${record.networkWaits} waits for the network, the first pass after each` +
                                     ` ${(result.afterWaitsMs ?? []).map((v) => v.toFixed(1)).join(', ')} ms` : ''));
}

const medians = results.filter((r) => r.offsetMs).map((r) => r.offsetMs.median).sort((a, b) => a - b);
if (medians.length) {
  console.log(`${engine.name}: picture - sound, median of each run: ${medians.map((m) => m.toFixed(1)).join(', ')} ms` +
              `; median of the runs ${percentile(medians, 0.5).toFixed(1)} ms`);
}
process.exit(medians.length === runs ? 0 : 1);
