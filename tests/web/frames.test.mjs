// The page computes the very frames of the native renderer: its check mode against tessora-render --raw.
import assert from 'node:assert/strict';
import {after, before, test} from 'node:test';

import {launchBrowser, nativeFrameDigests, pollPage, serveSite} from './support.mjs';

const passes = 600;
let site;
let chromium;

before(async () => {
  site = await serveSite();
  chromium = await launchBrowser();
});
after(async () => {
  await chromium?.close();
  await site?.close();
});

// Each case: the page's query, the module it must load, and the renderer's arguments for the same
// spectrum. ?portable loads the module built without SIMD128, as a browser without it does.
const cases = [
  {name: 'silent', query: `?frames=${passes}&silent`, module: 'tessora.js', render: ['--silent']},
  {name: 'driven by tess.ogg', query: `?frames=${passes}&music`, module: 'tessora.js',
   render: ['--music', 'tess.ogg']},
  {name: 'silent, portable module', query: `?frames=${passes}&silent&portable`,
   module: 'tessora-portable.js', render: ['--silent']},
  {name: 'driven by tess.ogg, portable module', query: `?frames=${passes}&music&portable`,
   module: 'tessora-portable.js', render: ['--music', 'tess.ogg']},
];

for (const c of cases) {
  test(`${passes} frames ${c.name} match tessora-render's`, async () => {
    const page = await chromium.browser.newPage();
    try {
      await page.goto(site.url + c.query);
      const check = await pollPage(page, () => {
        const s = window.tessoraCheck;
        return s && s.state !== 'running' ? s : null;
      }, {limitMs: 600000});
      assert.equal(check.state, 'done');
      assert.equal(await page.evaluate(() => window.tessoraModule), c.module);
      const native = await nativeFrameDigests([...c.render, '--frames', String(passes)]);
      assert.equal(native.length, passes);
      assert.equal(check.hashes.length, passes);
      const first = check.hashes.findIndex((h, n) => h !== native[n]);
      assert.equal(first, -1, `frame ${first} differs from the native renderer's`);
    } finally {
      await page.close();
    }
  });
}
