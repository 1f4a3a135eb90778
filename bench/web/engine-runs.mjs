#!/usr/bin/env node
// Runs the page many times in a row in one engine, with the sound really playing, and measures how
// far the picture's clock is from the sound heard. Not a test: it prints what it saw; run by hand.
//
// On a private desktop (Xvfb, openbox, a PulseAudio null sink as the only sound device, see
// tests/web/engines.mjs) each run: loads the page afresh, clicks its button (real X input in
// Firefox), checks that the run keeps drawing and that the sink plays, presses Esc and checks that
// the button is back (in WebKit also that the page's process survived: the page's own marker is
// still there). Meanwhile parec records the sink's monitor, and the page samples its picture clock
// (tessoraStatus().audioPosition, the music's time each pass is drawn for) against the system
// clock. Cross-correlating the recording with the decoded music gives the music's time heard at
// each moment; the offset is picture clock minus music heard (positive: the picture is ahead).
// It also prints the time from the click to the first frame drawn (the page's status).
//
// Usage (after `make test-web`): node bench/web/engine-runs.mjs ENGINE [RUNS] [SECONDS]
//   ENGINE: chromium, firefox or webkit; RUNS (default 20); SECONDS of music per run (default 6).
// Environment: TESSORA_SITE (default build-web/site), and tests/web/engines.mjs's program paths.
import {execFileSync, spawn} from 'node:child_process';

import {engines, startDesktop} from '../../tests/web/engines.mjs';
import {serveSite} from '../../tests/web/support.mjs';
import {decodeMusic, musicLags, rate} from './music-match.mjs';

const names = {chromium: 'Chromium', firefox: 'Firefox ESR', webkit: 'WebKitGTK'};
const engine = engines.find((e) => e.name === names[process.argv[2]]);
if (!engine) {
  console.error('usage: engine-runs.mjs chromium|firefox|webkit [RUNS] [SECONDS]');
  process.exit(2);
}
const runs = Number(process.argv[3] ?? 20);
const seconds = Number(process.argv[4] ?? 6);
const pause = (ms) => new Promise((ok) => setTimeout(ok, ms));
const now = () => performance.timeOrigin + performance.now();

// Records the null sink's monitor: the left channel, and the system time of its first sample
// (the earliest that is consistent with every chunk's arrival: a chunk only ever arrives late).
function record(env) {
  const child = spawn('parec', ['-d', 'out.monitor', '--raw', '--format=s16le', `--rate=${rate}`,
                                '--channels=2', '--latency-msec=5'], {env, stdio: ['ignore', 'pipe', 'inherit']});
  const chunks = [];
  const arrivals = [];  // [system time, samples recorded by then]
  let bytes = 0;
  child.stdout.on('data', (chunk) => {
    chunks.push(chunk);
    bytes += chunk.length;
    arrivals.push([now(), bytes / 4]);
  });
  return {
    stop: async () => {
      child.kill();
      await new Promise((ok) => child.once('close', ok));
      const all = Buffer.concat(chunks);
      const left = new Float32Array(Math.floor(all.length / 4));
      for (let i = 0; i < left.length; i++) left[i] = all.readInt16LE(4 * i) / 32768;
      // The recording's sample index at system time t: from the chunks that arrived within 300 ms
      // after t, the earliest origin (a chunk only ever arrives late); local, so that samples the
      // recorder may have lost earlier do not shift it.
      const indexAt = (t) => {
        let origin = Infinity;
        for (const [at, samples] of arrivals) {
          if (at >= t && at <= t + 300) origin = Math.min(origin, at - samples / rate * 1000);
        }
        return origin === Infinity ? null : (t - origin) / 1000 * rate;
      };
      return {left, indexAt};
    },
  };
}

const sinkRunning = async (env) => {
  const out = execFileSync('pactl', ['list', 'sinks', 'short'], {env}).toString();
  return /\bout\b.*RUNNING/.test(out);
};

const desktop = await startDesktop();
if (desktop.missing) {
  console.error(`${desktop.missing} is not installed (tools/install-deps.sh web)`);
  process.exit(1);
}
const site = await serveSite();
const music = decodeMusic();
let session = await engine.open(desktop);
const from = 20;  // into the music, where it is loud from the start
const results = [];
try {
  for (let n = 1; n <= runs; n++) {
    const result = {run: n};
    results.push(result);
    await session.goto(`${site.url}?from=${from}`);
    await session.evaluate(() => { window.testMarker = 'alive'; });
    const deadline = Date.now() + 120000;
    while (!(await session.evaluate(() => document.body.classList.contains('ready') &&
                                           !document.getElementById('start').disabled))) {
      if (Date.now() > deadline) break;
      await pause(100);
    }
    if (Date.now() > deadline) {
      result.stalled = 'the page loaded, but its button never became usable';
      console.log(`run ${n}: ${result.stalled}`);
      await session.close().catch(() => {});
      session = await engine.open(desktop);
      continue;
    }
    // The page samples its picture clock against the system clock every 20 ms.
    await session.evaluate(() => {
      window.testClock = [];
      window.testSampler = setInterval(() => {
        const s = window.tessoraStatus();
        if (s.running && s.audioPosition > 0) {
          window.testClock.push([performance.timeOrigin + performance.now(), s.audioPosition, s.passes]);
        }
      }, 20);
    });
    const recorder = record(desktop.env);
    await pause(300);
    await session.click('#start');
    // It keeps drawing: passes go on for `seconds` of music, none stalled for 3 s.
    let last = {passes: -1, at: Date.now()};
    let sink = false;
    for (;;) {
      let s;
      try {
        s = await session.evaluate(() => window.tessoraStatus());
      } catch (error) {
        result.stalled = `the page does not answer (${String(error).slice(0, 80)})`;
        break;
      }
      if (s.passes !== last.passes) last = {passes: s.passes, at: Date.now()};
      if (Date.now() - last.at > 3000) {
        result.stalled = `no pass for 3 s after ${s.passes} passes at ${s.audioPosition.toFixed(2)} s`;
        break;
      }
      if (s.running && s.audioPosition > from + 1) sink ||= await sinkRunning(desktop.env);
      if (s.running && s.audioPosition > from + seconds) break;
      await pause(100);
    }
    result.sound = sink;
    if (result.stalled) {
      // A frozen tab takes its browser with it: the next run starts a fresh one.
      console.log(`run ${n}: ${result.stalled}; sound ${sink ? 'playing' : 'NOT playing'}`);
      await recorder.stop();
      await session.close().catch(() => {});
      session = await engine.open(desktop);
      continue;
    }
    const clock = await session.evaluate(() => {
      clearInterval(window.testSampler);
      const s = window.tessoraStatus();
      return {samples: window.testClock, fullScreen: document.fullscreenElement !== null,
              firstFrameMs: s.firstFrameAt - s.clickAt};
    });
    result.fullScreen = clock.fullScreen;
    result.firstFrameMs = clock.firstFrameMs;
    await session.key('Escape');
    // Esc ends the run: the button is back, in the same page (its process survived).
    const escAt = Date.now();
    for (;;) {
      let state;
      try {
        state = await session.evaluate(() => ({
          marker: window.testMarker, running: window.tessoraStatus().running,
          launcher: !document.getElementById('launcher').hidden,
          fullScreen: document.fullscreenElement !== null,
        }));
      } catch (error) {
        state = {error: String(error)};
      }
      if (state.error || state.marker !== 'alive') {
        result.ended = `the page is gone: ${state.error ?? 'reloaded'}`;
        break;
      }
      if (!state.running && state.launcher && !state.fullScreen) {
        result.ended = 'button back';
        break;
      }
      if (Date.now() - escAt > 10000) {
        result.ended = `Esc did not end the run: ${JSON.stringify(state)}`;
        break;
      }
      await pause(100);
    }
    const {left, indexAt} = await recorder.stop();
    const seed = clock.samples.find(([at, position]) => position > from + 1 && indexAt(at) !== null);
    const lags = seed ? musicLags(left, music, Math.round(indexAt(seed[0]) - seed[1] * rate)) : [];
    if (clock.samples.length > 0) {
      // At system time t the recording was at sample k, which holds music sample k - lag.
      const offsets = [];
      for (const [at, position] of clock.samples) {
        const k = indexAt(at);
        const lag = k === null ? null : lags[Math.floor(k / rate)];
        if (position > from + 1 && lag !== null && lag !== undefined) {
          offsets.push((position - (k - lag) / rate) * 1000);
        }
      }
      offsets.sort((a, b) => a - b);
      if (offsets.length) {
        result.offsetMs = {
          min: offsets[0], median: offsets[Math.floor(offsets.length / 2)], max: offsets.at(-1),
        };
      }
    }
    const o = result.offsetMs;
    console.log(`run ${n}: ${result.stalled ?? 'kept drawing'}; sound ${result.sound ? 'playing' : 'NOT playing'};` +
                ` full-screen ${result.fullScreen}; click to first frame ${result.firstFrameMs.toFixed(0)} ms;` +
                ` Esc: ${result.ended};` +
                ` picture - sound ${o ? `${o.median.toFixed(1)} ms (${o.min.toFixed(1)} .. ${o.max.toFixed(1)})` : 'not measured'}`);
    if (result.ended.startsWith('the page is gone')) break;
  }
} finally {
  await session.close().catch(() => {});
  await site.close();
  await desktop.close();
}
const good = results.filter((r) => !r.stalled && r.sound && r.ended === 'button back');
const medians = results.filter((r) => r.offsetMs).map((r) => r.offsetMs.median).sort((a, b) => a - b);
console.log(`${engine.name}: ${good.length} of ${runs} runs kept drawing with the sound playing and ended on Esc`);
const firstFrames = results.filter((r) => r.firstFrameMs !== undefined).map((r) => r.firstFrameMs)
    .sort((a, b) => a - b);
if (firstFrames.length) {
  console.log(`click to first frame: median ${firstFrames[Math.floor(firstFrames.length / 2)].toFixed(0)} ms` +
              ` (${firstFrames[0].toFixed(0)} .. ${firstFrames.at(-1).toFixed(0)})`);
}
if (medians.length) {
  console.log(`picture - sound, median of each run: ${medians[0].toFixed(1)} .. ${medians.at(-1).toFixed(1)} ms`);
}
process.exit(good.length === runs ? 0 : 1);
