#!/usr/bin/env node
// Measures the page's start-up in Debian's headless Chromium under the DevTools protocol's network
// emulation (Network.emulateNetworkConditions): for each profile, the time from navigation to a
// usable button (the launcher shown and enabled), then from the click to the first frame and to
// the first music heard (the page's status: clickAt, firstFrameAt, soundAt). The site is served
// as a web server sends it: index.html, the scripts and the modules gzipped, the music as it is
// (with TESSORA_PLAIN=1, nothing compressed, as the README's `python3 -m http.server` sends it).
// With TESSORA_SLOW=1 it also takes two lines slower than the music (0.32 Mbit/s; 40 kB/s after a
// first burst of 160 kB, sent by the suite's music server) and counts the times the music waited
// for the network in the run's first TESSORA_WAITS seconds (default 30; 0 counts none).
// Not a test: it prints numbers (medians over the rounds; the machine is shared).
// Usage (after `make test-web` has installed tests/web's packages):
//   node bench/web/startup.mjs [ROUNDS] [SITE_DIR]
// SITE_DIR defaults to TESSORA_SITE or build-web/site (another site, an older build's, compares).
import {readFileSync, statSync} from 'node:fs';
import {createServer} from 'node:http';
import {extname, join, normalize, resolve} from 'node:path';
import {gzipSync} from 'node:zlib';

import {launchBrowser, musicDelivery, siteDir as defaultSite} from '../../tests/web/support.mjs';

const rounds = Number(process.argv[2] ?? 3);
// TESSORA_PLAIN=1: nothing compressed, as `python3 -m http.server` serves the site.
const plain = process.env.TESSORA_PLAIN === '1';
const site = resolve(process.argv[3] ?? defaultSite);
const slow = process.env.TESSORA_SLOW === '1';
const waitSeconds = Number(process.env.TESSORA_WAITS ?? (slow ? 30 : 0));
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// The profiles: none; 10 Mbit/s with 40 ms; "Fast 3G" as 1.6 Mbit/s down, 0.75 up, 150 ms.
const profiles = [
  {name: 'no throttling', conditions: null},
  {name: '10 Mbit/s, 40 ms', conditions: {latency: 40, downloadThroughput: 10e6 / 8, uploadThroughput: 10e6 / 8}},
  {name: 'Fast 3G (1.6 Mbit/s, 150 ms)',
   conditions: {latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 0.75e6 / 8}},
  ...(slow ? [
    {name: '0.32 Mbit/s, 150 ms',
     conditions: {latency: 150, downloadThroughput: 0.32e6 / 8, uploadThroughput: 0.32e6 / 8}},
    // The music alone throttled, by the server: the rest of the site arrives at once.
    {name: '40 kB/s after a 160 kB burst', conditions: null,
     music: () => musicDelivery({rate: 40000, burst: 163840})},
  ] : []),
];

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm', '.ogg': 'audio/ogg', '.png': 'image/png',
};
const packed = new Map();
// `deliver` (set per start): a musicDelivery's, which sends the music its own way.
let deliver = null;
function serve() {
  const server = createServer((request, response) => {
    const path = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const name = path === '/' ? 'index.html' : normalize(path).replace(/^[/\\]+/, '');
    const file = join(site, name);
    let body;
    try {
      if (!file.startsWith(site) || !statSync(file).isFile()) throw new Error('no file');
      body = readFileSync(file);
    } catch {
      response.writeHead(404).end();
      return;
    }
    if (deliver && deliver.deliver(name, body, response)) return;
    const headers = {'Content-Type': types[extname(name)] ?? 'application/octet-stream',
                     'Cache-Control': 'no-store'};
    if (!plain && ['.html', '.js', '.wasm'].includes(extname(name))) {
      if (!packed.has(name)) packed.set(name, gzipSync(body, {level: 9}));
      body = packed.get(name);
      headers['Content-Encoding'] = 'gzip';
    }
    headers['Content-Length'] = body.length;
    response.writeHead(200, headers);
    response.end(body);
  });
  return new Promise((ok) => server.listen(0, '127.0.0.1', () => ok({
    url: `http://127.0.0.1:${server.address().port}/`,
    close: () => new Promise((done) => {
      server.close(done);
      server.closeAllConnections();
    }),
  })));
}

// One start: ms from navigation to a usable button, from the click to the first frame and to the
// first sound (null where the page does not say).
async function start(browser, url, conditions) {
  const page = await browser.newPage();
  try {
    const cdp = await page.createCDPSession();
    await cdp.send('Network.enable');
    await cdp.send('Network.setCacheDisabled', {cacheDisabled: true});
    if (conditions) {
      await cdp.send('Network.emulateNetworkConditions', {offline: false, ...conditions});
    }
    // The page notes when the button becomes usable and when the music is first heard (its audio
    // position reaches 0: a page without soundAt in its status), on a 2 ms watch.
    await page.evaluateOnNewDocument(() => {
      const watch = setInterval(() => {
        const box = document.getElementById('launcher');
        const button = document.getElementById('start');
        if (!window.benchUsableAt && box && button && document.body.classList.contains('ready') &&
            !box.hidden && !button.disabled) {
          window.benchUsableAt = performance.now();
        }
        const s = window.tessoraStatus ? window.tessoraStatus() : null;
        if (s && s.running && s.audioPosition >= 0) {
          window.benchHeardAt = performance.now();
          clearInterval(watch);
        }
      }, 2);
    });
    await page.goto(url, {waitUntil: 'domcontentloaded'});
    const deadline = Date.now() + 300000;
    while (!(await page.evaluate(() => window.benchUsableAt))) {
      if (Date.now() > deadline) throw new Error('the button never became usable');
      await new Promise((ok) => setTimeout(ok, 50));
    }
    const usable = await page.evaluate(() => window.benchUsableAt);
    await page.click('#start');
    let s;
    for (;;) {
      s = await page.evaluate(() => ({...window.tessoraStatus(), heardAt: window.benchHeardAt}));
      if (s.firstFrameAt !== null && s.audioPosition > 0.5) break;
      if (Date.now() > deadline) throw new Error('the run did not start');
      await new Promise((ok) => setTimeout(ok, 50));
    }
    const started = s;
    // The waits in the run's first waitSeconds of music (the run's clock stands still in a wait).
    while (waitSeconds > 0 && s.running && s.audioPosition < waitSeconds) {
      await new Promise((ok) => setTimeout(ok, 250));
      s = await page.evaluate(() => window.tessoraStatus());
    }
    await page.keyboard.press('Escape');
    return {
      usable,
      frame: started.firstFrameAt - started.clickAt,
      sound: (started.soundAt ?? started.heardAt) - started.clickAt,
      waits: waitSeconds > 0 ? s.networkWaits : null,
    };
  } finally {
    await page.close();
  }
}

const server = await serve();
const chromium = await launchBrowser();
try {
  console.log(`site ${site}, ${rounds} rounds per profile`);
  for (const profile of profiles) {
    const runs = [];
    for (let r = 0; r < rounds; r++) {
      deliver = profile.music ? profile.music() : null;
      try {
        runs.push(await start(chromium.browser, server.url, profile.conditions));
      } finally {
        deliver?.breakOff();
      }
    }
    const show = (key) => {
      const values = runs.map((run) => run[key]).filter((v) => v !== null);
      return values.length ? `${median(values).toFixed(0)} ms (${values.map((v) => v.toFixed(0)).join(', ')})` : 'n/a';
    };
    console.log(`${profile.name}: usable button ${show('usable')}; click to first frame ` +
                `${show('frame')}; click to sound ${show('sound')}` +
                (waitSeconds > 0 ? `; waits in ${waitSeconds} s ${show('waits').replace(/ ms/, '')}` : ''));
  }
} finally {
  await chromium.close();
  await server.close();
}
