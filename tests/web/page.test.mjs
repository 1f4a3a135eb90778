// The real page in Chromium: the button starts the run, the music's clock moves, the picture is
// shown in colour and letterboxed, Esc brings the button back; a browser without WebAssembly or
// Web Audio, or a site without its music, says so; Up and Down switch the bars; the end of the
// music brings the button back; passes follow the audio clock at 60 a second whatever the display;
// the launcher's warning and the page's icon; refused test parameters; a tap ends the run.
import assert from 'node:assert/strict';
import {mkdirSync, writeFileSync} from 'node:fs';
import {join} from 'node:path';
import {after, before, test} from 'node:test';

import {buttonUsable, launchBrowser, musicDelivery, pollPage, replayFrameDigests, serveSite, siteDir} from './support.mjs';

let chromium;
before(async () => {
  chromium = await launchBrowser();
});
after(async () => {
  await chromium?.close();
});

// Opens the site in a new tab. `missing`: files the server answers with 404; `remove`: globals
// deleted before the page's own script runs; `refreshHz`: the display's refresh rate as the page
// sees it (requestAnimationFrame on that grid; window.testRefreshRequests counts the page's
// requests); `sampleRate`: the rate every AudioContext runs at, whatever the page asks for (as a
// browser that refuses 44100 Hz gives the device's); `query`: appended to the address.
// `deliver`: as serveSite's; `setUp`: a function run in the page before its own script. Reads of
// AudioContext.outputLatency are counted in window.testLatencyReads.
async function openPage({missing = [], remove = [], refreshHz = 0, sampleRate = 0, query = '',
                         deliver = null, setUp = null, viewport = null} = {}) {
  const site = await serveSite({missing, deliver});
  const page = await chromium.browser.newPage();
  if (viewport) await page.setViewport(viewport);
  if (setUp) await page.evaluateOnNewDocument(setUp);
  await page.evaluateOnNewDocument((names, hz, rate) => {
    window.testLatencyReads = 0;
    const latency = Object.getOwnPropertyDescriptor(BaseAudioContext.prototype, 'outputLatency') ??
                    Object.getOwnPropertyDescriptor(AudioContext.prototype, 'outputLatency');
    Object.defineProperty(AudioContext.prototype, 'outputLatency', {
      configurable: true,
      get() {
        window.testLatencyReads++;
        return latency.get.call(this);
      },
    });
    for (const name of names) delete window[name];
    if (hz > 0) {
      const period = 1000 / hz;
      window.testRefreshRequests = 0;
      window.requestAnimationFrame = (callback) => {
        window.testRefreshRequests++;
        return setTimeout(() => callback(performance.now()), period - (performance.now() % period));
      };
    }
    if (rate > 0) {
      const Context = window.AudioContext;
      window.AudioContext = class extends Context {
        constructor(options) {
          super({...options, sampleRate: rate});
        }
      };
    }
  }, remove, refreshHz, sampleRate);
  await page.goto(site.url + query);
  return {
    page,
    close: async () => {
      await page.close();
      await site.close();
    },
  };
}

// Polls tessoraStatus() until `ready(status)` holds; returns that status.
const statusWhen = (page, ready, options) =>
  pollPage(page, `(() => { const s = window.tessoraStatus(); return (${ready})(s) ? s : null; })()`,
           options);

const launcherShown = buttonUsable;

// Reads a PNG screenshot's pixels by decoding it in a blank page: [width, height, RGBA bytes].
async function screenshotPixels(png) {
  const page = await chromium.browser.newPage();
  try {
    const data = await page.evaluate(async (base64) => {
      const image = new Image();
      image.src = 'data:image/png;base64,' + base64;
      await image.decode();
      const canvas = document.createElement('canvas');
      canvas.width = image.width;
      canvas.height = image.height;
      const context = canvas.getContext('2d');
      context.drawImage(image, 0, 0);
      return [image.width, image.height,
              Array.from(context.getImageData(0, 0, image.width, image.height).data)];
    }, Buffer.from(png).toString('base64'));
    return {width: data[0], height: data[1], rgba: Uint8Array.from(data[2])};
  } finally {
    await page.close();
  }
}

// Pixel statistics of the columns [from, to) of a screenshot.
function columns(shot, from, to) {
  let dark = 0;
  let coloured = 0;
  let total = 0;
  const colours = new Set();
  for (let y = 0; y < shot.height; y++) {
    for (let x = from; x < to; x++) {
      const i = 4 * (y * shot.width + x);
      const [r, g, b] = [shot.rgba[i], shot.rgba[i + 1], shot.rgba[i + 2]];
      total++;
      if (Math.max(r, g, b) < 8) dark++;
      if (Math.max(r, g, b) - Math.min(r, g, b) > 48) coloured++;
      colours.add((r << 16) | (g << 8) | b);
    }
  }
  return {dark: dark / total, coloured: coloured / total, colours: colours.size};
}

test('the button starts the run, which plays, shows the picture letterboxed and ends on Esc', async () => {
  const site = await serveSite();
  const page = await chromium.browser.newPage();
  try {
    await page.goto(site.url);
    await pollPage(page, launcherShown);
    await page.click('#start');
    const started = await pollPage(page, () => {
      const s = window.tessoraStatus();
      return s.running && s.firstFrameAt !== null && s.audioPosition > 0.5 ? s : null;
    });
    assert.equal(started.audioState, 'running');
    // A few seconds into the music, with the clock still moving.
    const later = await pollPage(page, () => {
      const s = window.tessoraStatus();
      return s.audioPosition > 3 ? s : null;
    });
    assert.ok(later.audioPosition > started.audioPosition);
    assert.ok(later.passes > started.passes);

    // The viewport is 1000 x 500: the 4:3 frame fills 667 x 500 in the middle, black either side.
    const png = await page.screenshot({type: 'png'});
    mkdirSync(join(siteDir, '..', 'test-output'), {recursive: true});
    writeFileSync(join(siteDir, '..', 'test-output', 'page-running.png'), png);
    const shot = await screenshotPixels(png);
    assert.equal(shot.width, 1000);
    const left = columns(shot, 0, 160);
    const right = columns(shot, 840, 1000);
    const picture = columns(shot, 180, 820);
    assert.ok(left.dark > 0.999 && right.dark > 0.999, 'the sides are black bars');
    assert.ok(picture.coloured > 0.05, `the picture is in colour (${picture.coloured})`);
    assert.ok(picture.colours > 500, `the picture has detail (${picture.colours} colours)`);

    await page.keyboard.press('Escape');
    await pollPage(page, launcherShown);
    const ended = await page.evaluate(() => window.tessoraStatus());
    assert.equal(ended.running, false);
    assert.equal(await page.$eval('#stage', (stage) => stage.hidden), true);
  } finally {
    await page.close();
    await site.close();
  }
});


// Each case: what the page lacks, what its notice says, and how the run goes, if it can start.
const lacking = [
  {name: 'WebAssembly', remove: ['WebAssembly'], notice: /cannot run WebAssembly/},
  {
    name: 'Web Audio', remove: ['AudioContext', 'webkitAudioContext'],
    notice: /no Web Audio: the intro runs without sound, its picture still following the music/,
    // The page's clock stands in for the audio clock: the music goes on, unheard.
    run: (s) => s.audioState === 'none' && s.audioPosition > 2 && s.passes > 60,
  },
  {
    name: 'its music', missing: ['tess.ogg'], notice: /music \(tess\.ogg\) could not be fetched/,
    run: (s) => s.audioState === 'running' && s.audioPosition < 0 && s.passes > 60,
  },
];

for (const c of lacking) {
  const outcome = c.run ? 'the run goes on' : 'offers no button';
  test(`a page without ${c.name} says so and ${outcome}`, async () => {
    const {page, close} = await openPage(c);
    try {
      if (!c.run) {
        const notice = await pollPage(page, () => document.getElementById('notice').textContent);
        assert.match(notice, c.notice);
        assert.equal(await page.$eval('#start', (b) => b.checkVisibility()), false);
        assert.equal(await page.evaluate(() => typeof window.tessoraStatus), 'undefined');
        return;
      }
      await pollPage(page, launcherShown);
      assert.match(await page.$eval('#notice', (n) => n.textContent), c.notice);
      await page.keyboard.press('Enter');
      await statusWhen(page, (s) => s.running);
      await statusWhen(page, c.run);
      await page.keyboard.press('Escape');
      await pollPage(page, launcherShown);
    } finally {
      await close();
    }
  });
}

// Reads the stage canvas over `frames` passes, one read every second pass: for the top and the
// bottom bands (rows 0-59, 420-479), each read's mean brightness as a share of the middle rows'.
async function bandBrightness(page, frames = 8) {
  return page.evaluate(async (frames) => {
    const stage = document.getElementById('stage');
    const context = stage.getContext('2d');
    const mean = (data, from, to) => {
      let sum = 0;
      for (let y = from; y < to; y++) {
        for (let i = 4 * 640 * y; i < 4 * 640 * (y + 1); i += 4) {
          sum += Math.max(data[i], data[i + 1], data[i + 2]);
        }
      }
      return sum / (640 * (to - from));
    };
    const top = [];
    const bottom = [];
    for (let n = 0; n < frames; n++) {
      const passes = window.tessoraStatus().passes;
      while (window.tessoraStatus().passes < passes + 2) {
        await new Promise((ok) => setTimeout(ok, 5));
      }
      const data = context.getImageData(0, 0, 640, 480).data;
      const middle = mean(data, 60, 420);
      top.push(mean(data, 0, 60) / middle);
      bottom.push(mean(data, 420, 480) / middle);
    }
    return {top, bottom};
  }, frames);
}

// A band whose bar is on is fed the frame times a factor cycling with the clock and flickers
// darker than the middle of the picture; with the bar off it is at least as bright in every pass.
const barOn = (shares) => Math.min(...shares) < 0.85;
const barOff = (shares) => Math.min(...shares) > 0.93;

// A key pressed and released between two polls of the run: it counts once.
const tap = (page, key) => page.evaluate((key) => {
  document.dispatchEvent(new KeyboardEvent('keydown', {key, bubbles: true}));
  document.dispatchEvent(new KeyboardEvent('keyup', {key, bubbles: true}));
}, key);

test('Up switches the top bar and Down the bottom bar, each both ways', async () => {
  const {page, close} = await openPage();
  // Each step: the key tapped (none first), then the bars [top, bottom] the picture shows.
  const steps = [
    [null, [true, false]],
    ['ArrowDown', [true, true]],
    ['ArrowUp', [false, true]],
    ['ArrowDown', [false, false]],
    ['ArrowUp', [true, false]],
  ];
  try {
    await pollPage(page, launcherShown);
    await page.keyboard.press('Enter');
    // Past the first seconds, in which the picture builds up from the still image.
    await statusWhen(page, (s) => s.running && s.audioPosition > 2.5);
    for (const [key, [top, bottom]] of steps) {
      if (key) await tap(page, key);
      const shown = (b) => (top ? barOn(b.top) : barOff(b.top)) &&
                           (bottom ? barOn(b.bottom) : barOff(b.bottom));
      // The band changes within a few passes of the key; then it stays so.
      const deadline = Date.now() + 20000;
      let bands = await bandBrightness(page);
      while (!shown(bands) && Date.now() < deadline) bands = await bandBrightness(page);
      assert.ok(shown(bands), `after ${key}: bars ${top} ${bottom}; ${JSON.stringify(bands)}`);
      // A key counted twice would switch the band back for good; a band near the thresholds
      // while the picture changes under it may miss one look, so it has three.
      let again = false;
      for (let look = 0; look < 3 && !again; look++) again = shown(await bandBrightness(page));
      assert.ok(again, `after ${key}: the bars changed again`);
    }
    assert.equal((await page.evaluate(() => window.tessoraStatus())).running, true);
  } finally {
    await close();
  }
});

test('at the end of the music the run ends by itself and the button is back for another run',
     async () => {
  // The test option ?from=114 starts the run 114 s into its timeline: music and clock.
  const {page, close} = await openPage({query: '?from=114'});
  try {
    await pollPage(page, launcherShown);
    await page.click('#start');
    const started = await statusWhen(page, (s) => s.running && s.audioPosition > 0);
    assert.ok(started.audioPosition > 113.5 && started.audioPosition < 116,
              `the run starts 114 s in (${started.audioPosition})`);
    await pollPage(page, launcherShown, {limitMs: 60000});
    const ended = await page.evaluate(() => window.tessoraStatus());
    assert.equal(ended.running, false);
    assert.equal(await page.$eval('#stage', (stage) => stage.hidden), true);
    assert.ok(ended.endPosition >= 117.5 && ended.endPosition < 121,
              `the music stopped at the end, 118 s (${ended.endPosition})`);

    // The button starts a new run, 114 s in again.
    await page.click('#start');
    const again = await statusWhen(page, (s) => s.running && s.audioPosition > 0);
    assert.ok(again.audioPosition > 113.5 && again.audioPosition < 116,
              `a new run (${again.audioPosition})`);
    await page.keyboard.press('Escape');
    await pollPage(page, launcherShown);
  } finally {
    await close();
  }
});

// A browser that refuses an AudioContext at 44100 Hz runs it at the device's rate: the music is
// still handed over (and its spectrum taken) at 44100 Hz, as natively, and converted as it plays.
test('on a 48 kHz audio device the music and its spectrum stay at 44.1 kHz', async () => {
  const {page, close} = await openPage({sampleRate: 48000});
  try {
    await pollPage(page, launcherShown);
    await page.keyboard.press('Enter');
    const s = await statusWhen(page, (s) => s.running && s.audioPosition > 1);
    assert.equal(s.contextRate, 48000);
    assert.equal(s.musicRate, 44100);
    assert.equal(s.audioState, 'running');
    await page.keyboard.press('Escape');
    await pollPage(page, launcherShown);
  } finally {
    await close();
  }
});

// Reading the output latency while the sound runs can freeze Firefox's tab, however rarely it is
// read: the page never reads it, and its clock still runs behind the context's by the latency it
// assumes.
test('the output latency is never read while the sound runs', async () => {
  const {page, close} = await openPage();
  try {
    await pollPage(page, launcherShown);
    await page.keyboard.press('Enter');
    const s = await statusWhen(page, (s) => s.running && s.audioPosition > 3);
    assert.equal(await page.evaluate(() => window.testLatencyReads), 0);
    assert.equal(s.audioState, 'running');
    await page.keyboard.press('Escape');
    await pollPage(page, launcherShown);
  } finally {
    await close();
  }
});

// A display slower than 60 Hz gets several passes per refresh, a faster one skips refreshes: the
// passes follow the audio clock, 60 to its second, whatever the refresh rate.
for (const refreshHz of [30, 144]) {
  test(`passes follow the audio clock at 60 a second on a ${refreshHz} Hz display`, async () => {
    const {page, close} = await openPage({refreshHz});
    try {
      await pollPage(page, launcherShown);
      await page.keyboard.press('Enter');
      const withRequests = (ready) => pollPage(page, `(() => {
        const s = window.tessoraStatus();
        return (${ready})(s) ? {...s, refreshRequests: window.testRefreshRequests} : null;
      })()`);
      const first = await withRequests((s) => s.running && s.audioPosition > 1);
      const last = await withRequests((s) => s.audioPosition > 5);
      const passes = last.passes - first.passes;
      const rate = passes / (last.audioPosition - first.audioPosition);
      assert.ok(rate > 50 && rate < 70, `${rate} passes per second of music`);
      // A pass not due at once waits for the display's refresh where one falls near its time (a
      // timer alone would give 60 a second too): most passes ask for at least one, even on a
      // loaded machine where some are late and run at once.
      const requests = last.refreshRequests - first.refreshRequests;
      assert.ok(requests >= passes / 4, `${requests} refreshes asked for in ${passes} passes`);
      await page.keyboard.press('Escape');
      await pollPage(page, launcherShown);
    } finally {
      await close();
    }
  });
}

// The launcher says what the README says: the flashing-images warning, the flash rule (or that
// the limiter is off), and the ways out; the page's icon is the program's.
test('the warning stands beside the button, and the page has the program\'s icon', async () => {
  for (const [query, rule] of [['', /at most three flashes in any second/],
                               ['?exact-flashes', /flash limiter is off/]]) {
    const {page, close} = await openPage({query});
    try {
      await pollPage(page, launcherShown);
      const warning = await page.$eval('#warning', (w) => w.checkVisibility() && w.textContent);
      assert.match(warning, /Warning: the intro contains flashing images/);
      assert.match(warning, rule);
      assert.match(warning, /Esc, leaving full-screen or a tap on a touch screen ends it/);
      const icon = await page.evaluate(async () => {
        const link = document.querySelector('link[rel="icon"]');
        const response = await fetch(link.href);
        const bytes = new Uint8Array(await response.arrayBuffer());
        return {status: response.status, signature: Array.from(bytes.slice(1, 4))};
      });
      assert.equal(icon.status, 200);
      assert.deepEqual(icon.signature, [0x50, 0x4e, 0x47], 'the icon is a PNG');
    } finally {
      await close();
    }
  }
});

// Out-of-range test parameters are refused with a line; the page stays usable.
test('test parameters out of their range are refused with a line on the page', async () => {
  const cases = [
    ['?frames=1000000&silent', /\?frames=1000000 is refused/],
    ['?frames=99999999999&music', /\?frames=99999999999 is refused/],
    ['?frames=-5&silent', /\?frames=-5 is refused/],
    ['?from=500', /\?from=500 is refused/],
  ];
  for (const [query, line] of cases) {
    const {page, close} = await openPage({query});
    try {
      await pollPage(page, launcherShown);
      assert.match(await page.$eval('#notice', (n) => n.textContent), line, query);
      assert.equal(await page.evaluate(() => typeof window.tessoraCheck), 'undefined', query);
    } finally {
      await close();
    }
  }
});

// The audio's start is begun while the mouse button is still down, so that it is over before the
// click starts the run; the run itself waits for the click. Every AudioContext starts suspended
// here, as a browser's autoplay rule has it for a page not yet touched, whatever the earlier tests
// did on this host.
test('a mouse press on the button starts the audio; its release starts the run', async () => {
  const {page, close} = await openPage({setUp: () => {
    const Context = window.AudioContext;
    window.AudioContext = class extends Context {
      constructor(options) {
        super(options);
        this.suspend();
      }
    };
  }});
  try {
    await pollPage(page, launcherShown);
    assert.equal(await page.evaluate(() => window.tessoraStatus().audioState), 'suspended');
    const box = await (await page.$('#start')).boundingBox();
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await page.mouse.down();
    const pressed = await statusWhen(page, (s) => s.audioState === 'running', {limitMs: 20000});
    assert.equal(pressed.running, false, 'the run waits for the click');
    assert.equal(pressed.clickAt, null);
    await page.mouse.up();
    const started = await statusWhen(
        page, (s) => s.running && s.firstFrameAt !== null && s.audioPosition > 0.2);
    assert.equal(started.audioState, 'running');
    await page.keyboard.press('Escape');
    await pollPage(page, launcherShown);
  } finally {
    await close();
  }
});

// A tap on a touch screen ends the run as Esc does; a mouse click on the picture does not.
test('a tap on the picture ends the run; a mouse click does not', async () => {
  const {page, close} = await openPage();
  const press = (pointerType) => page.$eval('#stage', (stage, pointerType) => {
    stage.dispatchEvent(new PointerEvent('pointerdown', {pointerType, bubbles: true}));
  }, pointerType);
  try {
    await pollPage(page, launcherShown);
    await page.keyboard.press('Enter');
    const running = await statusWhen(page, (s) => s.running && s.passes > 10);
    await press('mouse');
    await statusWhen(page, `(s) => s.passes > ${running.passes + 30}`);  // the run went on
    assert.equal((await page.evaluate(() => window.tessoraStatus())).running, true);
    await press('touch');
    await pollPage(page, launcherShown);
    assert.equal((await page.evaluate(() => window.tessoraStatus())).running, false);
  } finally {
    await close();
  }
});

// The button waits for the music by the rule of "can play through": faster than the music
// plays (64 KiB/s against its 45 kB/s), it is usable long before the file has arrived, with the
// progress line shown until then; slower (24 KiB/s), it keeps waiting with more than the 2 s
// decoded, since the rest would not arrive in time; so at 40 kB/s after a first burst of 160 kB,
// which a rule that trusts the first bytes takes for a fast line.
const speeds = [
  {name: 'faster than the music plays', rate: 65536, usable: true},
  {name: 'slower than the music plays', rate: 24576, usable: false},
  {name: 'slower than the music plays after a first burst', rate: 40000, burst: 163840,
   usable: false},
  // In pieces of 2 KiB, 50 ms apart: the page judges the speed over steps as short as the gaps
  // allow, and the burst must still not pass for a fast line.
  {name: 'slower than the music plays in small pieces after a first burst', rate: 40000,
   burst: 163840, piece: 2048, usable: false},
];
for (const c of speeds) {
  test(`music streaming in ${c.name}: the button ${c.usable ? 'is usable before it has all ' +
       'arrived' : 'waits'}, with a progress line meanwhile`, async () => {
    const stream = musicDelivery({rate: c.rate, burst: c.burst, piece: c.piece});
    const {page, close} = await openPage({deliver: stream.deliver});
    try {
      // The line counts the module's download first, then the music's.
      const progress = await pollPage(page, () => {
        const line = document.getElementById('progress');
        return line.checkVisibility() && document.getElementById('start').disabled &&
            document.body.classList.contains('ready') && line.textContent;
      });
      assert.match(progress, /^loading the music: \d+ %$/);
      if (c.usable) {
        await pollPage(page, launcherShown);
        const s = await page.evaluate(() => window.tessoraStatus());
        assert.equal(s.music, 'loading', 'the music is still arriving');
        assert.ok(s.musicSeconds >= 2, `${s.musicSeconds} s decoded`);
        assert.equal(await page.$eval('#progress', (p) => p.checkVisibility()), false);
        await page.click('#start');
        const heard = await statusWhen(page, (s) => s.running && s.audioPosition > 3);
        assert.equal(heard.behind, false);
        await page.keyboard.press('Escape');
        await pollPage(page, launcherShown);
      } else {
        const s = await statusWhen(page, (s) => s.musicSeconds > 5, {limitMs: 60000});
        assert.equal(await page.$eval('#start', (b) => b.disabled), true, 'the button waits');
        assert.equal(s.music, 'loading');
        assert.match(await page.$eval('#progress', (p) => p.checkVisibility() && p.textContent),
                     /^loading the music: \d+ %$/);
      }
    } finally {
      stream.breakOff();
      await close();
    }
  });
}

// The network falls behind during the run (the server holds the rest of the music back): the
// page says so, keeps drawing, and the music and the run's clock wait; then the rest arrives and
// both go on, or the fetch breaks off and the run goes on silent past the cut, saying so.
const outages = [
  {name: 'the rest arrives', end: (stream) => stream.release(), line: /^$/,
   after: (s, stalled) => s.music !== 'broken' && s.audioPosition > stalled + 1},
  {name: 'the fetch breaks off', end: (stream) => stream.breakOff(),
   line: /music stopped arriving .* runs silent from there/,
   after: (s, stalled) => s.music === 'broken' && s.audioPosition > stalled + 1},
];
for (const c of outages) {
  test(`when the network falls behind during the run the page says so, and when ${c.name} the ` +
       'run goes on', async () => {
    // At 128 KiB/s the button is usable (the fetch has kept that speed up for 1.5 s) before the
    // server holds the rest back, 3 s in, with 9 s of the music sent.
    const stream = musicDelivery({rate: 131072, holdAt: 16384 * 24});
    const {page, close} = await openPage({deliver: stream.deliver});
    try {
      await pollPage(page, launcherShown);
      await page.click('#start');
      const stalled = await statusWhen(page, (s) => s.running && s.behind, {limitMs: 60000});
      assert.match(await page.$eval('#run-line', (l) => l.checkVisibility() && l.textContent),
                   /network is behind/);
      await new Promise((ok) => setTimeout(ok, 1000));
      const still = await page.evaluate(() => window.tessoraStatus());
      assert.ok(still.running && still.behind);
      assert.ok(still.passes > stalled.passes + 10, 'the picture is still drawn');
      assert.ok(Math.abs(still.audioPosition - stalled.audioPosition) < 0.05,
                `the music waits (${stalled.audioPosition} then ${still.audioPosition})`);
      c.end(stream);
      const after = await statusWhen(page, `(s) => !s.behind && (${c.after})(s, ${still.audioPosition})`);
      assert.ok(after.running);
      assert.match(await page.$eval('#run-line', (l) => (l.checkVisibility() && l.textContent) || ''),
                   c.line);
      await page.keyboard.press('Escape');
      await pollPage(page, launcherShown);
    } finally {
      stream.breakOff();
      await close();
    }
  });
}

// Makes the run wait for the network `count` times: each time the music has waited (its status
// `behind`), the server sends 64 KiB more (about 1.4 s of music) and the music resumes.
async function forceWaits(page, stream, count) {
  let waits = 0;
  while (waits < count) {
    const s = await statusWhen(page, `(s) => s.running && s.behind && s.networkWaits > ${waits}`,
                               {limitMs: 60000});
    waits = s.networkWaits;
    stream.more(65536);
    await statusWhen(page, `(s) => !s.behind || s.networkWaits > ${waits}`);
  }
}

// The passes the run recorded (?record-passes), once each has its digest, after it checked that
// every one is tessora-replay's frame at the elapsed time and the music frame the page drew it at.
async function recordedPassesReplayed(page) {
  const passes = await pollPage(page, () => {
    const p = window.tessoraPasses;
    return p && p.every((pass) => pass.hash !== null) ? p : null;
  });
  const replayed = await replayFrameDigests(passes);
  assert.equal(replayed.length, passes.length);
  const first = passes.findIndex((pass, n) => pass.hash !== replayed[n]);
  assert.equal(first, -1, first < 0 ? '' : `pass ${first} (at ${passes[first].elapsed} ms, ` +
               `frame ${passes[first].heard}) differs from tessora-replay's`);
  return passes;
}

// The network stalls again and again during the run: after 9 s of the music, the server sends
// 64 KiB more (about 1.4 s of music: the music resumes with 1 s in hand) each time the music has
// waited for it, 15 times. After each wait the picture's clock takes up the music heard within a frame (the run's
// clock does not run on through the wait), and it stays within 45 ms of it through the run.
test('after each of 15 waits for the network the picture follows the music heard', async (t) => {
  const stream = musicDelivery({rate: 131072, holdAt: 16384 * 24});
  const {page, close} = await openPage({deliver: stream.deliver});
  try {
    await pollPage(page, launcherShown);
    await page.click('#start');
    await forceWaits(page, stream, 15);
    const s = await page.evaluate(() => window.tessoraStatus());
    assert.ok(s.running, 'still running');
    const afterWaits = s.pictureOffsetsAfterWaits;
    assert.ok(afterWaits.length >= 15, `${afterWaits.length} waits seen by the picture`);
    for (const offset of afterWaits) {
      assert.ok(Math.abs(offset) <= 1000 / 60, `after a wait the picture is ${offset} ms off`);
    }
    assert.ok(Math.abs(s.pictureOffsetMost) <= 45, `the picture was ${s.pictureOffsetMost} ms off`);
    t.diagnostic(`picture against the music: ${s.pictureOffsetMost.toFixed(1)} ms at most, after ` +
                 `the waits ${afterWaits.map((o) => o.toFixed(1)).join(', ')} ms`);
    stream.release();
    await page.keyboard.press('Escape');
    await pollPage(page, launcherShown);
  } finally {
    stream.breakOff();
    await close();
  }
});

// While the music waits for the network the run's clock may stand a little past the music's last
// frame (it is carried on between the audio clock's steps and never goes back); the passes then
// read the music up to that frame, never silence where the music has not come yet. With an audio
// clock that moves in 50 ms steps, as WebKitGTK's does, and 8 waits, every pass of the first 22 s
// is tessora-replay's at the times the page drew it (which reads the whole music).
test('while the music waits for the network the passes read only music that came', async () => {
  const stream = musicDelivery({rate: 131072, holdAt: 16384 * 24});
  const {page, close} = await openPage({
    deliver: stream.deliver, query: '?record-passes=22',
    setUp: () => {
      const time = Object.getOwnPropertyDescriptor(BaseAudioContext.prototype, 'currentTime');
      Object.defineProperty(BaseAudioContext.prototype, 'currentTime', {
        configurable: true,
        get() {
          return Math.floor(time.get.call(this) / 0.05) * 0.05;
        },
      });
    },
  });
  try {
    await pollPage(page, launcherShown);
    await page.click('#start');
    await forceWaits(page, stream, 8);
    stream.release();
    await statusWhen(page, (s) => s.running && s.audioPosition > 22.5, {limitMs: 60000});
    await page.keyboard.press('Escape');
    await pollPage(page, launcherShown);
    await recordedPassesReplayed(page);
  } finally {
    stream.breakOff();
    await close();
  }
});

// Samples the page's status every few milliseconds from the click until the music is `seconds`
// in: [{passes, audioPosition}] while the run is on, and the status at the end.
const traceRun = (page, seconds) => page.evaluate(async (seconds) => {
  const trace = [];
  for (;;) {
    const s = window.tessoraStatus();
    if (s.running && s.passes > 0) trace.push({passes: s.passes, audioPosition: s.audioPosition});
    if (s.running && s.audioPosition > seconds) return {trace, status: s};
    await new Promise((ok) => setTimeout(ok, 4));
  }
}, seconds);

// The run's first pass is drawn when its sound is first heard: no pass before it reads the
// spectrum of music not yet playing, which would fire flashes the music does not have (the limiter
// would then hold some back, and the picture, which feeds back into itself, would part from the
// renderer's for the rest of the run). An audio context that starts a second late delays the run;
// the music's position as the passes read it never goes back. A run from a local server never
// waits for the network.
const starts = [
  {name: 'at once', setUp: null},
  {
    name: 'a second late',
    // Every context starts suspended, and its resume() takes a second.
    setUp: () => {
      const Context = window.AudioContext;
      const resume = Context.prototype.resume;
      window.AudioContext = class extends Context {
        constructor(options) {
          super(options);
          this.suspend();
        }
        resume() {
          return new Promise((ok) => setTimeout(() => resume.call(this).then(ok, ok), 1000));
        }
      };
    },
  },
];
for (const c of starts) {
  test(`when the audio starts ${c.name}, the first pass comes with the sound and no flash is held ` +
       'back', async () => {
    const {page, close} = await openPage({setUp: c.setUp});
    try {
      await pollPage(page, launcherShown);
      await page.click('#start');
      const {trace, status} = await traceRun(page, 5);
      assert.ok(status.soundAt !== null && status.firstFrameAt >= status.soundAt,
                `first frame at ${status.firstFrameAt} ms, sound from ${status.soundAt} ms`);
      if (c.setUp) {
        assert.ok(status.soundAt - status.clickAt >= 1000,
                  `the sound waited for the context (${status.soundAt - status.clickAt} ms)`);
      }
      const back = trace.findIndex((t, n) => n > 0 && t.audioPosition < trace[n - 1].audioPosition);
      assert.equal(back, -1, `the position went back: ${JSON.stringify(trace.slice(back - 2, back + 2))}`);
      assert.equal(status.flashesHeldBack, 0);
      assert.equal(status.networkWaits, 0, 'a local run never waits for the network');
      assert.equal(status.audioState, 'running');
      await page.keyboard.press('Escape');
      await pollPage(page, launcherShown);
    } finally {
      await close();
    }
  });
}

// The live run is the renderer's run at the times it drew its passes: each pass of its first 30 s,
// drawn again by tessora-replay at the elapsed time and the music frame the page drew it at, gives
// the same frame; and each pass is drawn with the music heard, its clock within 45 ms of the
// music's position, and the run's clock is the music's position from the start: its median does
// not trail by more than 3 ms (a clock started when the music's first step is seen trails it by
// that step, 5 to 16 ms in Chromium here; a busy machine's late audio steps only put it ahead).
test('a live run\'s passes over its first 30 s are the renderer\'s at the times it drew them',
     async (t) => {
  const {page, close} = await openPage({query: '?record-passes=30'});
  try {
    await pollPage(page, launcherShown);
    await page.click('#start');
    await statusWhen(page, (s) => s.running && s.audioPosition > 31, {limitMs: 120000});
    await page.keyboard.press('Escape');
    await pollPage(page, launcherShown);
    const passes = await recordedPassesReplayed(page);
    assert.ok(passes.length > 1500, `${passes.length} passes recorded`);
    assert.ok(passes.at(-1).elapsed >= 29900, `the last at ${passes.at(-1).elapsed} ms`);
    // Each pass drawn with the music heard, at the run's clock: the music's position.
    assert.ok(passes[0].heard > 0, 'the first pass is drawn with the sound');
    const back = passes.findIndex((pass, n) => n > 0 && pass.heard < passes[n - 1].heard);
    assert.equal(back, -1, `the music heard went back at pass ${back}`);
    const offsets = passes.map((pass) => pass.elapsed - pass.heard / 44.1);
    // The run's elapsed time is the music's position, from its first pass: the run's clock
    // starts at the music's start, not at the moment its first step is seen.
    const sorted = [...offsets].sort((a, b) => a - b);
    const median = sorted[Math.floor(sorted.length / 2)];
    t.diagnostic(`run's clock against the music heard: median ${median.toFixed(1)} ms, first pass ${offsets[0].toFixed(1)} ms`);
    assert.ok(median >= -3, `the run's clock trails the music heard by ${(-median).toFixed(1)} ms (median)`);
    const worst = Math.max(...offsets.map(Math.abs));
    // The bound the test of 15 waits holds a whole run to: the page's clock carries the audio
    // clock's steps on, and a busy machine's steps come late.
    assert.ok(worst <= 45, `a pass's clock ${worst.toFixed(1)} ms from the music heard`);
  } finally {
    await close();
  }
});

// The run's clock is the music heard: with an audio clock that runs at half speed (a starved
// machine's sound), the run still ends when the music reaches 118 s, not when the page's clock
// does.
test('with an audio clock at half speed, the run ends when the music reaches its end', async () => {
  const {page, close} = await openPage({
    query: '?from=115',
    setUp: () => {
      const time = Object.getOwnPropertyDescriptor(BaseAudioContext.prototype, 'currentTime');
      Object.defineProperty(BaseAudioContext.prototype, 'currentTime', {
        configurable: true,
        get() {
          return time.get.call(this) / 2;
        },
      });
    },
  });
  try {
    await pollPage(page, launcherShown);
    await page.click('#start');
    await statusWhen(page, (s) => s.running && s.audioPosition > 115);
    await pollPage(page, launcherShown, {limitMs: 60000});
    const ended = await page.evaluate(() => window.tessoraStatus());
    assert.ok(ended.endPosition >= 117.95 && ended.endPosition < 118.2,
              `the run ended with the music at ${ended.endPosition} s`);
  } finally {
    await close();
  }
});

// An AudioContext that never leaves "suspended" (Firefox without a sound device): the page says
// so and its own clock drives the music's position, so the picture still follows the music.
test('an audio context that stays suspended is reported, and the page\'s clock stands in', async () => {
  const {page, close} = await openPage({
    // Its clock stands still at 0, as a suspended context's does.
    setUp: () => {
      AudioContext.prototype.resume = () => Promise.resolve();
      Object.defineProperty(BaseAudioContext.prototype, 'state', {get: () => 'suspended'});
      Object.defineProperty(BaseAudioContext.prototype, 'currentTime', {get: () => 0});
    },
  });
  try {
    await pollPage(page, launcherShown);
    await page.click('#start');
    const s = await statusWhen(page, (s) => s.running && s.audioPosition > 2.5);
    assert.equal(s.audioState, 'suspended');
    assert.equal(s.pageClockAudio, true);
    assert.match(await page.$eval('#run-line', (l) => l.checkVisibility() && l.textContent),
                 /No sound device/);
    const later = await statusWhen(page, `(s) => s.audioPosition > ${s.audioPosition + 1}`);
    assert.ok(later.passes > s.passes);
    await page.keyboard.press('Escape');
    await pollPage(page, launcherShown);
  } finally {
    await close();
  }
});

// The flash limiter, as the page's status counts what it held back: a silent run (no tess.ogg:
// an all-zero spectrum fires the trigger in every pass) has flashes held back, and with
// ?exact-flashes there is no limiter.
const limiterCases = [
  {query: '', held: (n) => n > 20, says: 'flashes held back'},
  {query: '?exact-flashes', held: (n) => n === -1, says: 'no limiter'},
];
for (const c of limiterCases) {
  test(`a silent run ${c.query || 'by default'} shows ${c.says} in the page's status`, async () => {
    const {page, close} = await openPage({missing: ['tess.ogg'], query: c.query});
    try {
      await pollPage(page, launcherShown);
      await page.keyboard.press('Enter');
      const s = await statusWhen(page, (s) => s.running && s.passes > 120);
      assert.ok(c.held(s.flashesHeldBack), `flashes held back: ${s.flashesHeldBack}`);
      await page.keyboard.press('Escape');
      await pollPage(page, launcherShown);
    } finally {
      await close();
    }
  });
}

// Phones: the tap that starts the run asks for the media audio session (navigator.audioSession,
// stubbed here) or, where there is none, plays a silent WAV made by the page in that same tap.
const phone = {width: 393, height: 852, isMobile: true, hasTouch: true, deviceScaleFactor: 2};
const sessions = [
  {
    name: 'navigator.audioSession is set to "playback"',
    setUp: () => {
      window.testSession = [];
      const session = {};
      Object.defineProperty(session, 'type', {
        get: () => 'auto',
        set: (value) => window.testSession.push([value, window.event ? window.event.type : null]),
      });
      Object.defineProperty(navigator, 'audioSession', {value: session, configurable: true});
    },
    check: (calls) => assert.deepEqual(calls, [['playback', 'click']]),
  },
  {
    name: 'without navigator.audioSession, a silent WAV is played',
    setUp: () => {
      window.testSession = [];
      delete Navigator.prototype.audioSession;
      const play = HTMLMediaElement.prototype.play;
      HTMLMediaElement.prototype.play = function() {
        window.testSession.push([this.src, window.event ? window.event.type : null]);
        return play.call(this);
      };
    },
    check: (calls) => {
      assert.equal(calls.length, 1);
      const [src, during] = calls[0];
      assert.equal(during, 'click');
      const prefix = 'data:audio/wav;base64,';
      assert.ok(src.startsWith(prefix), src.slice(0, 40));
      const wav = Buffer.from(src.slice(prefix.length), 'base64');
      assert.equal(wav.toString('latin1', 0, 4), 'RIFF');
      assert.equal(wav.toString('latin1', 8, 16), 'WAVEfmt ');
      assert.equal(wav.readUInt32LE(4), wav.length - 8);
      assert.ok(wav.subarray(44).every((b) => b === 128), 'silence');
    },
  },
];
for (const c of sessions) {
  test(`in the tap that starts the run on a phone, ${c.name}`, async () => {
    const {page, close} = await openPage({setUp: c.setUp, viewport: phone});
    try {
      await pollPage(page, launcherShown);
      assert.deepEqual(await page.evaluate(() => window.testSession), [], 'nothing before the tap');
      await page.tap('#start');
      await statusWhen(page, (s) => s.running && s.passes > 10);
      c.check(await page.evaluate(() => window.testSession));
      await page.tap('#stage');
      await pollPage(page, launcherShown);
    } finally {
      await close();
    }
  });
}

// Held upright and sideways, the launcher fits the phone's screen with a margin at its edges and
// text of a readable size; a tap starts the run, whose stage fills the screen, and a tap ends it.
for (const viewport of [phone, {...phone, width: phone.height, height: phone.width}]) {
  test(`on a ${viewport.width} x ${viewport.height} phone screen the launcher fits with a margin ` +
       'and a tap starts and ends the run', async () => {
    const {page, close} = await openPage({viewport});
    try {
      await pollPage(page, launcherShown);
      const layout = await page.evaluate(() => {
        const boxes = ['start', 'warning', 'notice'].map((id) => {
          const r = document.getElementById(id).getBoundingClientRect();
          return {id, left: r.left, right: r.right, top: r.top, bottom: r.bottom};
        });
        const font = parseFloat(getComputedStyle(document.getElementById('warning')).fontSize);
        return {boxes, font, width: innerWidth, height: innerHeight,
                scrollWidth: document.documentElement.scrollWidth};
      });
      assert.equal(layout.width, viewport.width);
      assert.ok(layout.scrollWidth <= layout.width, 'nothing runs past the right edge');
      assert.ok(layout.font >= 14, `text of ${layout.font} px`);
      for (const b of layout.boxes) {
        assert.ok(b.left >= 12 && b.right <= layout.width - 12,
                  `${b.id} keeps a margin: ${b.left} to ${b.right} of ${layout.width}`);
        assert.ok(b.top >= 0 && b.bottom <= layout.height,
                  `${b.id} is on the screen: ${b.top} to ${b.bottom} of ${layout.height}`);
      }
      await page.tap('#start');
      await statusWhen(page, (s) => s.running && s.passes > 10);
      const stage = await page.$eval('#stage', (c) => {
        const r = c.getBoundingClientRect();
        return [r.width, r.height];
      });
      assert.deepEqual(stage, [viewport.width, viewport.height]);
      await page.tap('#stage');
      await pollPage(page, launcherShown);
    } finally {
      await close();
    }
  });
}
