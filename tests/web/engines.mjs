// The three browser engines the page is tested in, behind one small interface: Debian's Chromium
// (headless, puppeteer-core over the DevTools protocol), Firefox ESR (puppeteer-core over WebDriver
// BiDi) and WebKitGTK (its WebDriver, WebKitWebDriver, with the MiniBrowser, over selenium-webdriver).
// Firefox and WebKit run in a private X server with a window manager and a PulseAudio null sink for
// a sound device (startDesktop), so that full-screen and sound behave as on a desktop.
//
// A session: goto(url), evaluate(fn or expression, arg), click(selector), key(name), close(). In
// Firefox the click and the keys are real X input (xdotool): the events WebDriver synthesises there
// do not count as the user's gesture that lets a page's sound start.
import {execFile, spawn} from 'node:child_process';
import {mkdirSync, mkdtempSync, rmSync} from 'node:fs';
import {createServer} from 'node:net';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {promisify} from 'node:util';

import puppeteer from 'puppeteer-core';
import {Builder, By, Key} from 'selenium-webdriver';

import {launchBrowser} from './support.mjs';

const run = promisify(execFile);
const pause = (ms) => new Promise((ok) => setTimeout(ok, ms));

const firefoxPath = process.env.TESSORA_FIREFOX ?? '/usr/bin/firefox-esr';
const webkitDriverPath = process.env.TESSORA_WEBKIT_DRIVER ?? '/usr/bin/WebKitWebDriver';
const miniBrowserPath = process.env.TESSORA_MINIBROWSER ??
    '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';

// Polls `probe` (async, returns a truthy value when done) every 100 ms; fails after `limitMs`, a
// bound only a hang reaches.
async function until(probe, what, limitMs = 60000) {
  const deadline = Date.now() + limitMs;
  for (;;) {
    const value = await probe();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`gave up waiting for ${what}`);
    await pause(100);
  }
}

const freePort = () => new Promise((ok, fail) => {
  const server = createServer();
  server.on('error', fail);
  server.listen(0, '127.0.0.1', () => {
    const {port} = server.address();
    server.close(() => ok(port));
  });
});

// A private desktop: Xvfb with openbox, and PulseAudio whose only output is a null sink ("out",
// 44.1 kHz stereo) that parec can record from "out.monitor". `env` is what a program started on it
// needs. Returns null (with `missing` naming the program) when one of them is not installed.
export async function startDesktop({size = '1280x800x24'} = {}) {
  for (const tool of ['Xvfb', 'openbox', 'xprop', 'xdotool', 'pulseaudio', 'pactl']) {
    try {
      await run('sh', ['-c', `command -v ${tool}`]);
    } catch {
      return {missing: tool};
    }
  }
  const dir = mkdtempSync(join(tmpdir(), 'tessora-desktop-'));
  const children = [];
  const stop = async () => {
    for (const child of children.reverse()) {
      if (child.exitCode === null && child.signalCode === null) {
        child.kill();
        await new Promise((ok) => child.once('exit', ok));
      }
    }
    rmSync(dir, {recursive: true, force: true});
  };
  try {
    // Xvfb picks a free display number and writes it to descriptor 3; it starts the search far
    // from :0, which other programs on the machine may take for theirs.
    const first = 100 + Math.floor(Math.random() * 400);
    const xvfb = spawn('Xvfb', [`:${first}`, '-displayfd', '3', '-screen', '0', size, '-nolisten', 'tcp'],
                       {stdio: ['ignore', 'ignore', 'ignore', 'pipe']});
    children.push(xvfb);
    const display = await new Promise((ok, fail) => {
      let text = '';
      xvfb.stdio[3].on('data', (chunk) => {
        text += chunk;
        if (text.includes('\n')) ok(':' + text.trim());
      });
      xvfb.once('exit', () => fail(new Error('Xvfb did not start')));
    });
    const pulseDir = join(dir, 'pulse');
    mkdirSync(pulseDir);
    const env = {
      ...process.env, DISPLAY: display, PULSE_SERVER: `unix:${pulseDir}/native`,
      XDG_RUNTIME_DIR: pulseDir,
    };
    delete env.WAYLAND_DISPLAY;
    children.push(spawn('openbox', ['--sm-disable'], {env, stdio: 'ignore'}));
    await until(async () => {
      try {
        const {stdout} = await run('xprop', ['-root', '_NET_SUPPORTING_WM_CHECK'], {env});
        return stdout.includes('window id');
      } catch {
        return false;
      }
    }, 'openbox');
    children.push(spawn('pulseaudio', [
      '-n', '--daemonize=no', '--exit-idle-time=-1', '--disallow-exit',
      '-L', `module-native-protocol-unix socket=${pulseDir}/native auth-anonymous=1`,
      '-L', 'module-null-sink sink_name=out rate=44100 channels=2',
      '-L', 'module-always-sink',
    ], {env: {...env, HOME: pulseDir}, stdio: 'ignore'}));
    await until(async () => {
      try {
        await run('pactl', ['info'], {env});
        return true;
      } catch {
        return false;
      }
    }, 'PulseAudio');
    await run('pactl', ['set-default-sink', 'out'], {env});
    return {display, env, close: stop};
  } catch (error) {
    await stop();
    throw error;
  }
}

// Real X input on `env`'s display.
export const xdotool = (env, ...args) => run('xdotool', args.map(String), {env});

// What every session records in the page: console.error calls, uncaught errors and unhandled
// rejections, in window.testConsoleErrors (read by consoleErrors()). Run before the page's scripts
// (the tests' server puts it first in <head>).
export const errorRecorder = `<script>
window.testConsoleErrors = [];
(function() {
  var error = console.error;
  console.error = function() {
    window.testConsoleErrors.push(Array.prototype.map.call(arguments, String).join(' '));
    return error.apply(console, arguments);
  };
  window.addEventListener('error', function(e) { window.testConsoleErrors.push('error: ' + e.message); });
  window.addEventListener('unhandledrejection', function(e) {
    window.testConsoleErrors.push('unhandled rejection: ' + e.reason);
  });
})();
</script>`;

// Shared by the puppeteer engines: a page with the engine's own console errors recorded too.
function puppeteerSession(page, input) {
  const errors = [];
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(message.text());
  });
  page.on('pageerror', (error) => errors.push(String(error)));
  return {
    goto: (url) => page.goto(url),
    evaluate: (probe, arg) => page.evaluate(probe, arg),
    click: input.click,
    key: input.key,
    consoleErrors: async () => [...errors, ...(await page.evaluate(() => window.testConsoleErrors ?? []))],
    page,
  };
}

// Headless; on the desktop's sound server when there is a desktop.
async function openChromium(desktop) {
  const chromium = await launchBrowser(desktop ? {env: desktop.env} : {});
  const page = await chromium.browser.newPage();
  const session = puppeteerSession(page, {
    click: (selector) => page.click(selector),
    key: (name) => page.keyboard.press(name),
  });
  return {...session, close: () => chromium.close()};
}

// Firefox on the desktop, its window at the screen's top left, filling it.
async function openFirefox(desktop) {
  const profile = mkdtempSync(join(tmpdir(), 'tessora-firefox-'));
  const browser = await puppeteer.launch({
    browser: 'firefox',
    executablePath: firefoxPath,
    headless: false,
    userDataDir: profile,
    env: desktop.env,
    defaultViewport: null,
    protocolTimeout: 60000,  // a frozen tab fails the call within a minute
    args: ['--width=1000', '--height=700'],
    extraPrefsFirefox: {
      // No first-run pages, no updates or telemetry reaching out, no session restore.
      'browser.shell.checkDefaultBrowser': false,
      'datareporting.policy.dataSubmissionEnabled': false,
      'browser.sessionstore.resume_from_crash': false,
      // Full-screen at once, without the transition the tests would have to wait for.
      'full-screen-api.transition-duration.enter': '0 0',
      'full-screen-api.transition-duration.leave': '0 0',
      'full-screen-api.warning.timeout': 0,
    },
  });
  const [page] = await browser.pages();
  // The viewport's top left on the screen, in CSS pixels (the desktop has one device pixel each).
  const screenPoint = async (selector) => page.evaluate((selector) => {
    const box = document.querySelector(selector).getBoundingClientRect();
    return [Math.round(window.mozInnerScreenX + box.left + box.width / 2),
            Math.round(window.mozInnerScreenY + box.top + box.height / 2)];
  }, selector);
  const session = puppeteerSession(page, {
    click: async (selector) => {
      // Held as a person holds it: the window manager focuses the window on the press, and
      // Firefox refuses full-screen to a click that comes before its window has the focus.
      const [x, y] = await screenPoint(selector);
      await xdotool(desktop.env, 'mousemove', '--sync', x, y, 'mousedown', 1, 'sleep', '0.1', 'mouseup', 1);
    },
    key: (name) => xdotool(desktop.env, 'key', {Escape: 'Escape', Enter: 'Return'}[name] ?? name),
  });
  return {
    ...session,
    close: async () => {
      await browser.close();
      rmSync(profile, {recursive: true, force: true});
    },
  };
}

// WebKitGTK's MiniBrowser on the desktop, driven by WebKitWebDriver (started here on a free port).
async function openWebKit(desktop) {
  const port = await freePort();
  const driverProcess = spawn(webkitDriverPath, [`--port=${port}`],
                              {env: desktop.env, stdio: 'ignore'});
  const stopDriver = async () => {
    if (driverProcess.exitCode === null && driverProcess.signalCode === null) {
      driverProcess.kill();
      await new Promise((ok) => driverProcess.once('exit', ok));
    }
  };
  let driver;
  try {
    driver = await until(async () => {
      try {
        return await new Builder().usingServer(`http://127.0.0.1:${port}`).withCapabilities({
          browserName: 'MiniBrowser',
          'webkitgtk:browserOptions': {binary: miniBrowserPath, args: ['--automation']},
        }).build();
      } catch (error) {
        if (driverProcess.exitCode !== null) throw error;
        return null;
      }
    }, 'WebKitWebDriver');
    await driver.manage().window().setRect({x: 0, y: 0, width: 1000, height: 700});
  } catch (error) {
    await stopDriver();
    throw error;
  }
  const script = (probe) => (typeof probe === 'function'
      ? `return (${probe}).apply(null, arguments);` : `return (${probe});`);
  const keys = {Escape: Key.ESCAPE, Enter: Key.ENTER, ArrowUp: Key.ARROW_UP, ArrowDown: Key.ARROW_DOWN};
  return {
    goto: (url) => driver.get(url),
    evaluate: (probe, arg) => driver.executeScript(script(probe), arg),
    click: (selector) => driver.findElement(By.css(selector)).click(),
    key: (name) => driver.actions().sendKeys(keys[name] ?? name).perform(),
    consoleErrors: () => driver.executeScript('return window.testConsoleErrors || [];'),
    driver,
    close: async () => {
      try {
        await driver.quit();
      } finally {
        await stopDriver();
      }
    },
  };
}

// Each engine: its name; the program it needs; whether it runs on the desktop; how to open a
// session; whether it can go full-screen here, and what it cannot do here (named in its tests);
// `pageProcessDies`: its page process may die inside the engine itself, so a test whose session
// died is tried once more. WebKitGTK 2.50 frees its GPU canvas's frames on its compositor thread,
// which corrupts the GPU cache of the page's thread ("trap invalid opcode" or a segfault in
// libwebkit2gtk); with the page's canvas on the GPU that killed it about once in ten minutes of
// drawing here. The page keeps its canvas in memory (library_tessora.js) and has not died since
// (platform/web/page/README.md), too few runs yet to drop the retry.
export const engines = [
  {name: 'Chromium', program: process.env.TESSORA_CHROMIUM ?? '/usr/bin/chromium', desktop: false,
   open: openChromium, fullScreen: true,
   limits: 'headless: Esc reaches the page, which leaves full-screen itself'},
  {name: 'Firefox ESR', program: firefoxPath, desktop: true, open: openFirefox, fullScreen: true,
   limits: 'real X input for the click and the keys'},
  {name: 'WebKitGTK', program: miniBrowserPath, desktop: true, open: openWebKit, fullScreen: true,
   limits: '', pageProcessDies: true},
];
