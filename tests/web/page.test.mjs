// The real page in Chromium: the button starts the run, the music's clock moves, the picture is
// shown in colour and letterboxed, Esc brings the button back; a page without its music says so.
import assert from 'node:assert/strict';
import {mkdirSync, writeFileSync} from 'node:fs';
import {join} from 'node:path';
import {after, before, test} from 'node:test';

import {launchBrowser, pollPage, serveSite, siteDir} from './support.mjs';

let chromium;
before(async () => {
  chromium = await launchBrowser();
});
after(async () => {
  await chromium?.close();
});

const launcherShown = () => {
  const box = document.getElementById('launcher');
  const button = document.getElementById('start');
  return document.body.classList.contains('ready') && !box.hidden && !button.disabled;
};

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

test('without its music the page says so and the run goes on silent', async () => {
  const site = await serveSite({missing: ['tess.ogg']});
  const page = await chromium.browser.newPage();
  try {
    await page.goto(site.url);
    await pollPage(page, launcherShown);
    const notice = await page.$eval('#notice', (n) => n.textContent);
    assert.match(notice, /music \(tess\.ogg\) could not be fetched/);
    await page.keyboard.press('Enter');
    const running = await pollPage(page, () => {
      const s = window.tessoraStatus();
      return s.running && s.passes > 30 ? s : null;
    });
    assert.ok(running.audioPosition < 0, 'no music is playing');
    await page.keyboard.press('Escape');
    await pollPage(page, launcherShown);
  } finally {
    await page.close();
    await site.close();
  }
});
