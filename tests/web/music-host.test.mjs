// The music as hosts and networks deliver it (support.mjs's musicDelivery): sent chunked or
// gzipped, the wrong file in its place, cut short, broken off. For each case, in Chromium: what the
// page says (once, with the true cause), that a refused file stops its fetch, and that the run
// starts and ends on Esc.
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {after, before, test} from 'node:test';

import {buttonUsable, launchBrowser, musicDelivery, pollPage, serveSite, siteDir} from './support.mjs';

let chromium;
let scratch;
let music;
before(async () => {
  chromium = await launchBrowser();
  scratch = mkdtempSync(join(tmpdir(), 'tessora-music-'));
  // A minute of tess.ogg as Ogg Opus (about 0.7 MB): a file a host may well have named tess.ogg.
  const opus = join(scratch, 'tess.opus');
  execFileSync('ffmpeg', ['-v', 'error', '-i', join(siteDir, 'tess.ogg'), '-t', '60', '-c:a', 'libopus',
                          '-f', 'ogg', opus]);
  music = readFileSync(join(siteDir, 'tess.ogg'));
  music.opus = readFileSync(opus);
  // Ogg Vorbis at rates the page does not play: stereo at 48 kHz, mono at 22.05 kHz.
  for (const [name, rate, channels] of [['at48', 48000, 2], ['mono22', 22050, 1]]) {
    const file = join(scratch, `${name}.ogg`);
    execFileSync('ffmpeg', ['-v', 'error', '-i', join(siteDir, 'tess.ogg'), '-t', '10', '-ar', String(rate),
                            '-ac', String(channels), '-c:a', 'libvorbis', file]);
    music[name] = readFileSync(file);
  }
});
after(async () => {
  await chromium?.close();
  if (scratch) rmSync(scratch, {recursive: true, force: true});
});

const status = (page) => page.evaluate(() => window.tessoraStatus());
const statusWhen = (page, ready, options) =>
  pollPage(page, `(() => { const s = window.tessoraStatus(); return (${ready})(s) ? s : null; })()`,
           options);
const noticeLines = (page) => page.$$eval('#notice p', (lines) => lines.map((l) => l.textContent));

// Each case: how the music is delivered, the music's state once it can come no further, the line
// the page says about it (null: none), and whether the fetch is stopped early (refused files).
const cases = [
  {name: 'sent chunked', delivery: {chunked: true}, state: 'complete', line: null},
  {name: 'sent gzipped', delivery: {gzip: true}, state: 'complete', line: null},
  {
    // Sent at 64 KiB/s: the page refuses it long before it has all arrived.
    name: 'an Ogg Opus file', delivery: () => ({body: music.opus, rate: 65536}), state: 'refused',
    stops: true,
    line: /^The music \(tess\.ogg\) is not Ogg Vorbis but an Ogg Opus file: the intro runs without it\.$/,
  },
  {
    name: 'an HTML page answered with 200',
    delivery: () => ({body: readFileSync(join(siteDir, 'index.html')), type: 'text/html'}),
    state: 'refused',
    line: /^The music \(tess\.ogg\) is not Ogg Vorbis but an HTML page: the intro runs without it\.$/,
  },
  {
    name: 'a PNG image', delivery: () => ({body: readFileSync(join(siteDir, 'tessora.png'))}),
    state: 'refused',
    line: /^The music \(tess\.ogg\) is not Ogg Vorbis but a PNG image: the intro runs without it\.$/,
  },
  // Converted by the browser to the page's 44.1 kHz stereo: the run plays their 10 s.
  ...[['at48', 'stereo at 48 kHz'], ['mono22', 'mono at 22.05 kHz']].map(([key, what]) => ({
    name: `Ogg Vorbis ${what}`, delivery: () => ({body: music[key]}), state: 'complete', line: null,
    seconds: 10,
  })),
  {
    name: 'a file cut short at 100 kB', delivery: () => ({body: music.subarray(0, 100000)}),
    state: 'truncated',
    line: /^The music \(tess\.ogg\) is cut short: it plays for [0-9.]+ s, then the intro runs silent\.$/,
  },
  ...[{}, {chunked: true}, {gzip: true}].map((how) => ({
    name: `broken off after 400 kB${how.chunked ? ', chunked' : how.gzip ? ', gzipped' : ''}`,
    // At 256 KiB/s, so that the page has had bytes when the connection breaks.
    delivery: {...how, rate: 262144, breakAt: 400000}, state: 'broken',
    line: /^The music stopped arriving after [0-9.]+ s of tess\.ogg \(the connection broke off\): the intro runs silent from there\.$/,
  })),
];

for (const c of cases) {
  test(`music ${c.name}: ${c.line ? 'the page says so once' : 'the page plays it'}, and the run ` +
       'starts and ends', async () => {
    const delivery = musicDelivery(typeof c.delivery === 'function' ? c.delivery() : c.delivery);
    const site = await serveSite({deliver: delivery.deliver});
    const page = await chromium.browser.newPage();
    try {
      await page.goto(site.url);
      await pollPage(page, buttonUsable);
      const settled = await statusWhen(page, (s) => s.music !== 'loading');
      assert.equal(settled.music, c.state);
      // A little later: no more lines, and a refused file's fetch stopped.
      const sentThen = delivery.sent();
      await new Promise((ok) => setTimeout(ok, 500));
      const lines = (await noticeLines(page)).filter((l) => /music/.test(l));
      if (c.line) {
        assert.equal(lines.length, 1, JSON.stringify(lines));
        assert.match(lines[0], c.line);
      } else {
        assert.deepEqual(lines, []);
      }
      if (c.stops) {
        assert.ok(delivery.sent() === sentThen && sentThen < music.opus.length / 2,
                  `the fetch stopped (${sentThen} then ${delivery.sent()} bytes sent)`);
      }
      if (c.seconds) {
        assert.equal(settled.musicRate, 44100);
        assert.ok(Math.abs(settled.musicSeconds - c.seconds) < 0.1, `${settled.musicSeconds} s of music`);
      }
      await page.keyboard.press('Enter');
      const running = await statusWhen(page, (s) => s.running && s.passes > 30);
      if (c.seconds) assert.ok(running.audioPosition > 0.2, `the music is heard (${running.audioPosition} s)`);
      await page.keyboard.press('Escape');
      await pollPage(page, buttonUsable);
    } finally {
      delivery.breakOff();
      await page.close();
      await site.close();
    }
  });
}

// Opened from the disk, the page says how to serve it, offers no button, and throws nothing.
test('opened from the disk, the page says how to serve it and offers no button', async () => {
  const page = await chromium.browser.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  try {
    await page.goto('file://' + join(siteDir, 'index.html'));
    const notice = await pollPage(page, () => document.getElementById('notice').textContent);
    assert.match(notice, /must be served by a web server, not opened from the disk: .*python3 -m http\.server/);
    assert.equal(await page.$eval('#start', (b) => b.checkVisibility()), false);
    await new Promise((ok) => setTimeout(ok, 500));
    assert.deepEqual(errors, []);
  } finally {
    await page.close();
  }
});

// A tab hidden during the run ends the run while hidden, not when the visitor comes back: the
// music is stopped and the button is back before the tab is shown again.
test('a tab hidden during the run ends the run while it is hidden', async () => {
  const site = await serveSite();
  const page = await chromium.browser.newPage();
  let other = null;
  try {
    await page.goto(site.url);
    await pollPage(page, buttonUsable);
    await page.keyboard.press('Enter');
    await statusWhen(page, (s) => s.running && s.audioPosition > 1);
    other = await chromium.browser.newPage();
    await other.bringToFront();
    assert.equal(await page.evaluate(() => document.hidden), true, 'the tab is hidden');
    const ended = await statusWhen(page, (s) => !s.running);
    assert.ok(ended.endPosition > 1 && ended.endPosition < 5, `stopped at ${ended.endPosition} s`);
    assert.equal(await page.evaluate(() => document.hidden), true, 'still hidden');
  } finally {
    await other?.close();
    await page.close();
    await site.close();
  }
});

// The visitor's own music, chosen in the page: a WAV and a FLAC of the same samples (16-bit
// stereo at 44.1 kHz, 20 s of tess.ogg) give the passes the same spectra; the run plays to it
// with the flash limiter on, ?exact-flashes or not, and the warning shown.
test('the visitor\'s own music, a WAV or a FLAC of the same samples, gives the same spectra and ' +
     'runs with the flash limiter', async () => {
  const wav = join(scratch, 'own.wav');
  const flac = join(scratch, 'own.flac');
  execFileSync('ffmpeg', ['-v', 'error', '-i', join(siteDir, 'tess.ogg'), '-t', '20', '-ac', '2',
                          '-ar', '44100', '-c:a', 'pcm_s16le', wav]);
  execFileSync('ffmpeg', ['-v', 'error', '-i', wav, '-c:a', 'flac', flac]);
  const ends = [2 * 44100, 5 * 44100 + 17, 12 * 44100 + 1000];
  const spectra = [];
  for (const file of [wav, flac]) {
    const site = await serveSite();
    const page = await chromium.browser.newPage();
    try {
      await page.goto(site.url + '?exact-flashes');
      await pollPage(page, buttonUsable);
      const input = await page.$('#own-file');
      await input.uploadFile(file);
      const chosen = await statusWhen(page, (s) => s.music === 'own');
      assert.equal(chosen.musicRate, 44100);
      assert.ok(Math.abs(chosen.musicSeconds - 20) < 0.05, `${chosen.musicSeconds} s`);
      assert.match(await page.$eval('#own-line', (l) => l.textContent), /^Your music: own\.(wav|flac), 0:20\./);
      spectra.push(await page.evaluate((ends) => ends.map((end) => window.tessoraSpectrum(end)), ends));
      assert.match(await page.$eval('#warning', (w) => w.checkVisibility() && w.textContent),
                   /Warning: the intro contains flashing images\.\s+It keeps to at most three flashes/);
      await page.keyboard.press('Enter');
      const s = await statusWhen(page, (s) => s.running && s.audioPosition > 1);
      assert.ok(s.flashesHeldBack >= 0, 'the flash limiter is on');
      await page.keyboard.press('Escape');
      await pollPage(page, buttonUsable);
    } finally {
      await page.close();
      await site.close();
    }
  }
  for (const spectrum of spectra[0]) assert.ok(spectrum.some((v) => v > 0), 'music, not silence');
  assert.deepEqual(spectra[1], spectra[0]);
});

// A 32-bit float WAV of the first 10 s of tess.ogg as the page decodes it (libvorbis, whose samples
// and spectra equal the native build's: music.test.mjs, frames.test.mjs), chosen as the visitor's
// own music: the browser's decoding hands the module the very samples, and the passes read the
// very spectra they read from tess.ogg.
test('a float WAV of tess.ogg\'s samples, as the visitor\'s own music, gives tess.ogg\'s spectra',
     async () => {
  const site = await serveSite();
  const page = await chromium.browser.newPage();
  const frames = 10 * 44100;
  const ends = [1 * 44100, 4 * 44100 + 123, 9 * 44100 + 4567];
  try {
    await page.goto(site.url);
    await statusWhen(page, (s) => s.musicSeconds > 10);
    const [channels, before] = await page.evaluate((frames, ends) => {
      const base64 = (channel) => {
        const at = Module._tessora_page_music_channel(channel) >> 2;
        const bytes = new Uint8Array(HEAPF32.slice(at, at + frames).buffer);
        let text = '';
        for (let i = 0; i < bytes.length; i += 32768) {
          text += String.fromCharCode.apply(null, bytes.subarray(i, i + 32768));
        }
        return btoa(text);
      };
      return [[base64(0), base64(1)], ends.map((end) => window.tessoraSpectrum(end))];
    }, frames, ends);
    const [left, right] = channels.map((c) => new Float32Array(new Uint8Array(Buffer.from(c, 'base64')).buffer));
    const wav = Buffer.alloc(44 + frames * 8);
    wav.write('RIFF', 0, 'latin1');
    wav.writeUInt32LE(36 + frames * 8, 4);
    wav.write('WAVEfmt ', 8, 'latin1');
    wav.writeUInt32LE(16, 16);
    wav.writeUInt16LE(3, 20);  // IEEE float
    wav.writeUInt16LE(2, 22);
    wav.writeUInt32LE(44100, 24);
    wav.writeUInt32LE(44100 * 8, 28);
    wav.writeUInt16LE(8, 32);
    wav.writeUInt16LE(32, 34);
    wav.write('data', 36, 'latin1');
    wav.writeUInt32LE(frames * 8, 40);
    for (let i = 0; i < frames; i++) {
      wav.writeFloatLE(left[i], 44 + 8 * i);
      wav.writeFloatLE(right[i], 48 + 8 * i);
    }
    const file = join(scratch, 'tess-samples.wav');
    writeFileSync(file, wav);
    await (await page.$('#own-file')).uploadFile(file);
    await statusWhen(page, (s) => s.music === 'own');
    const after = await page.evaluate((ends) => ends.map((end) => window.tessoraSpectrum(end)), ends);
    for (const spectrum of before) assert.ok(spectrum.some((v) => v > 0), 'music, not silence');
    assert.deepEqual(after, before);
  } finally {
    await page.close();
    await site.close();
  }
});

// On a slow line the module itself takes seconds to arrive: the progress line counts it from the
// first moment, and the button comes once it is ready.
test('while the module downloads slowly, the progress line counts it', async () => {
  const delivery = musicDelivery({name: 'tessora.wasm', type: 'application/wasm', rate: 131072});
  const site = await serveSite({deliver: delivery.deliver});
  const page = await chromium.browser.newPage();
  try {
    await page.goto(site.url);
    const seen = await page.evaluate(async () => {
      const lines = new Set();
      while (!document.body.classList.contains('ready')) {
        const line = document.getElementById('progress');
        if (line.checkVisibility()) lines.add(line.textContent);
        await new Promise((ok) => setTimeout(ok, 20));
      }
      return [...lines];
    });
    assert.ok(seen.length >= 3, `the line moves: ${JSON.stringify(seen)}`);
    for (const line of seen) assert.match(line, /^loading tessora: \d+ %$/);
    await pollPage(page, buttonUsable);
  } finally {
    delivery.breakOff();
    await page.close();
    await site.close();
  }
});
