// The page in every engine people open it in: Chromium, Firefox ESR and WebKitGTK (the engines of
// Chrome, Firefox and Safari), one table of engines and the same checks in each: the page loads
// without console errors, the button starts the run, which is shown in colour and moving, with the
// audio context running and the page full-screen (where the engine can go full-screen here), its
// first pass drawn with the sound and no flash held back 5 s into tess.ogg; Esc ends it and a
// second run works; the check mode's frames equal tessora-render's, silent and with the music.
import assert from 'node:assert/strict';
import {existsSync} from 'node:fs';
import {after, before, describe, test} from 'node:test';

import {engines, errorRecorder, startDesktop} from './engines.mjs';
import {nativeFrameDigests, serveSite} from './support.mjs';

const passes = 600;
const checkCases = [
  {name: 'silent', query: `?frames=${passes}&silent`, render: ['--silent']},
  {name: 'driven by tess.ogg', query: `?frames=${passes}&music`, render: ['--music', 'tess.ogg']},
];

let site;
let desktop = null;
const nativeDigests = new Map();
before(async () => {
  site = await serveSite({head: errorRecorder});
  if (engines.some((engine) => engine.desktop)) {
    desktop = await startDesktop();
    assert.ok(!desktop.missing, `${desktop.missing} is not installed (tools/install-deps.sh web)`);
  }
  for (const c of checkCases) {
    nativeDigests.set(c.name, await nativeFrameDigests([...c.render, '--frames', String(passes)]));
  }
});
after(async () => {
  await desktop?.close?.();
  await site?.close();
});

// Polls `probe` in the session until it returns a truthy value.
async function poll(session, probe, limitMs = 120000) {
  const deadline = Date.now() + limitMs;
  for (;;) {
    const value = await session.evaluate(probe);
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`gave up waiting for: ${probe}`);
    await new Promise((ok) => setTimeout(ok, 100));
  }
}

const launcherShown = `document.body.classList.contains('ready') &&
    !document.getElementById('launcher').hidden && !document.getElementById('start').disabled`;
const statusWhen = (session, ready) =>
  poll(session, `(() => { const s = window.tessoraStatus(); return (${ready})(s) ? s : null; })()`);

// Two reads of the stage canvas, a few passes apart: the share of strongly coloured pixels, the
// number of colours, and the share of pixels that changed between the reads; and whether the canvas
// was asked to stay in memory (willReadFrequently) rather than on the GPU.
const pictureNow = async () => {
  const stage = document.getElementById('stage');
  const context = stage.getContext('2d');
  const read = () => context.getImageData(0, 0, stage.width, stage.height).data;
  const first = read();
  const passes = window.tessoraStatus().passes;
  while (window.tessoraStatus().passes < passes + 6) await new Promise((ok) => setTimeout(ok, 10));
  const second = read();
  let coloured = 0;
  let changed = 0;
  const colours = new Set();
  for (let i = 0; i < second.length; i += 4) {
    const [r, g, b] = [second[i], second[i + 1], second[i + 2]];
    if (Math.max(r, g, b) - Math.min(r, g, b) > 48) coloured++;
    colours.add((r << 16) | (g << 8) | b);
    if (r !== first[i] || g !== first[i + 1] || b !== first[i + 2]) changed++;
  }
  const pixels = second.length / 4;
  const box = stage.getBoundingClientRect();
  return {coloured: coloured / pixels, colours: colours.size, changed: changed / pixels,
          shown: !stage.hidden && box.width >= window.innerWidth - 1 && box.height >= window.innerHeight - 1,
          inMemory: context.getContextAttributes().willReadFrequently};
};

// One run: the button (or Enter) starts it; it plays, in colour and moving, full-screen where the
// engine can; Esc ends it and the button is back.
async function oneRun(engine, session, start) {
  await poll(session, launcherShown);
  await start();
  const started = await statusWhen(session, (s) => s.running && s.firstFrameAt !== null && s.audioPosition > 0.5);
  assert.equal(started.audioState, 'running', 'the audio context runs');
  const later = await statusWhen(session, (s) => s.audioPosition > 5);
  assert.ok(later.passes > started.passes, 'passes go on');
  // The first pass comes with the sound: none reads the spectrum of music not yet playing, so
  // tess.ogg fires no flash the limiter must hold back; from a local server it never waits.
  assert.ok(later.firstFrameAt >= later.soundAt,
            `first frame at ${later.firstFrameAt} ms, sound from ${later.soundAt} ms`);
  assert.equal(later.flashesHeldBack, 0, 'no flash held back 5 s into tess.ogg');
  assert.equal(later.networkWaits, 0, 'the music never waited for the network');
  if (engine.fullScreen) {
    assert.ok(await poll(session, 'document.fullscreenElement !== null'), 'the page is full-screen');
  }
  const picture = await session.evaluate(pictureNow);
  assert.ok(picture.shown, 'the stage fills the window');
  assert.ok(picture.coloured > 0.05, `the picture is in colour (${picture.coloured})`);
  assert.ok(picture.colours > 500, `the picture has detail (${picture.colours} colours)`);
  assert.ok(picture.changed > 0.01, `the picture moves (${picture.changed} of it changed)`);
  // WebKitGTK's page process dies of its GPU canvas (library_tessora.js), in every engine the same.
  assert.equal(picture.inMemory, true, 'the stage\'s canvas is kept in memory, not on the GPU');
  await session.key('Escape');
  await poll(session, launcherShown);
  const ended = await session.evaluate(() => ({
    status: window.tessoraStatus(), stageHidden: document.getElementById('stage').hidden,
    fullScreen: document.fullscreenElement !== null,
  }));
  assert.equal(ended.status.running, false);
  assert.equal(ended.stageHidden, true);
  assert.equal(ended.fullScreen, false, 'Esc left full-screen');
  return later;
}

// Whether the session's page no longer answers (its process died, and the session with it).
async function sessionLost(session) {
  try {
    await session.evaluate(() => 1);
    return false;
  } catch {
    return true;
  }
}

for (const engine of engines) {
  describe(engine.name, () => {
    let session;
    before(async () => {
      assert.ok(existsSync(engine.program), `${engine.program} is not installed (tools/install-deps.sh web)`);
      session = await engine.open(desktop);
    });
    after(async () => {
      await session?.close();
    });
    // Runs `body` in the engine's session. Where the engine's own page process is known to die now
    // and then (engines.mjs), a body whose session was lost runs once more in a new session, and the
    // test says so; any other failure, or a second loss, fails the test.
    async function inSession(t, body) {
      try {
        await body();
      } catch (error) {
        if (!engine.pageProcessDies || !(await sessionLost(session))) throw error;
        t.diagnostic(`${engine.name}'s page process died (${error.message}); once more in a new session`);
        await session.close().catch(() => {});
        session = await engine.open(desktop);
        await body();
      }
    }

    const limits = engine.limits ? ` (${engine.limits})` : '';
    test(`${engine.name}: the page loads cleanly; the button starts a run in colour, moving and heard` +
         `${engine.fullScreen ? ', full-screen' : ''}; Esc ends it and a second run works${limits}`,
         async (t) => inSession(t, async () => {
      await session.goto(site.url);
      await oneRun(engine, session, () => session.click('#start'));
      // The second run, from the button again.
      await oneRun(engine, session, () => session.click('#start'));
      assert.deepEqual(await session.consoleErrors(), [], 'no errors in the console');
    }));

    for (const c of checkCases) {
      const name = `${engine.name}: ${passes} check-mode frames ${c.name} match tessora-render's`;
      test(name, async (t) => inSession(t, async () => {
        await session.goto(site.url + c.query);
        const check = await poll(session, () => {
          const s = window.tessoraCheck;
          return s && s.state !== 'running' ? s : null;
        }, 600000);
        assert.equal(check.state, 'done');
        const native = nativeDigests.get(c.name);
        assert.equal(native.length, passes);
        assert.equal(check.hashes.length, passes);
        const first = check.hashes.findIndex((h, n) => h !== native[n]);
        assert.equal(first, -1, `frame ${first} differs from the native renderer's`);
        assert.deepEqual(await session.consoleErrors(), [], 'no errors in the console');
      }));
    }
  });
}
