// What the page's browser tests share: a static server for the site, Debian's Chromium, polling,
// and tessora-render's frame digests.
import {spawn} from 'node:child_process';
import {createHash} from 'node:crypto';
import {mkdtempSync, readFileSync, rmSync, statSync} from 'node:fs';
import {createServer} from 'node:http';
import {gzipSync} from 'node:zlib';
import {tmpdir} from 'node:os';
import {extname, join, normalize, resolve} from 'node:path';
import {fileURLToPath} from 'node:url';

import puppeteer from 'puppeteer-core';

const root = resolve(fileURLToPath(new URL('../..', import.meta.url)));
export const siteDir = resolve(process.env.TESSORA_SITE ?? join(root, 'build-web/site'));
export const nativeBuild = resolve(process.env.TESSORA_BUILD ?? join(root, 'build'));
export const frameBytes = 640 * 480 * 4;

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.ogg': 'audio/ogg',
};

// Serves siteDir on 127.0.0.1 at a free port. `missing` names files answered with 404; `head` is
// put first in index.html's <head> (a script the tests run before the page's own).
// `deliver(name, body, response)`, when given and true for a file, has answered it itself (the
// music sent slowly, paused or broken off, say).
export async function serveSite({missing = [], deliver = null, head = ''} = {}) {
  const server = createServer((request, response) => {
    const path = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const name = path === '/' ? 'index.html' : normalize(path).replace(/^[/\\]+/, '');
    const file = join(siteDir, name);
    let body = null;
    if (!missing.includes(name) && file.startsWith(siteDir)) {
      try {
        if (statSync(file).isFile()) body = readFileSync(file);
      } catch {
        body = null;
      }
    }
    if (body === null) {
      response.writeHead(404).end();
      return;
    }
    if (head && name === 'index.html') body = body.toString('utf8').replace('<head>', '<head>' + head);
    if (deliver && deliver(name, body, response)) return;
    response.writeHead(200, {'Content-Type': types[extname(name)] ?? 'application/octet-stream'});
    response.end(body);
  });
  await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    // The browser keeps idle connections (and ones it opened ahead of need) for minutes.
    close: () => new Promise((ok) => {
      server.close(ok);
      server.closeAllConnections();
    }),
  };
}

// Debian's Chromium, headless, with a fresh profile; audio runs without a sound card. Audio
// needs a gesture, as in a browser people use: the launcher's click or Enter must resume it.
// `env`: the browser's environment, the caller's by default; with one given (a sound server of the
// caller's, say) the sound is heard there, not muted as puppeteer's headless default has it.
// `headless: false` opens a window on env's display instead, with `args` added to its command line.
export async function launchBrowser({env, headless = true, args = []} = {}) {
  const profile = mkdtempSync(join(tmpdir(), 'tessora-chromium-'));
  const browser = await puppeteer.launch({
    executablePath: process.env.TESSORA_CHROMIUM ?? '/usr/bin/chromium',
    headless,
    env: env ?? process.env,
    // A window has no automation bar over the page.
    ignoreDefaultArgs: [...(env ? ['--mute-audio'] : []), ...(headless ? [] : ['--enable-automation'])],
    userDataDir: profile,
    defaultViewport: headless ? {width: 1000, height: 500} : null,
    args: [
      '--no-sandbox', '--disable-gpu', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--no-first-run',
      '--autoplay-policy=document-user-activation-required', ...args,
    ],
  });
  return {
    browser,
    close: async () => {
      await browser.close();
      rmSync(profile, {recursive: true, force: true});
    },
  };
}

// Evaluates `probe` in the page until it returns a truthy value; fails after `limitMs` (a bound
// only a hang reaches).
export async function pollPage(page, probe, {limitMs = 120000, arg} = {}) {
  const deadline = Date.now() + limitMs;
  for (;;) {
    const value = await page.evaluate(probe, arg);
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`gave up waiting for: ${probe}`);
    await new Promise((ok) => setTimeout(ok, 100));
  }
}

// SHA-256 of each frame tessora-render writes with --raw for these arguments.
export async function nativeFrameDigests(args) {
  const render = join(nativeBuild, 'render/tessora-render');
  const child = spawn(render, [...args, '--raw', '-'], {cwd: siteDir, stdio: ['ignore', 'pipe', 'inherit']});
  return rawFrameDigests(child, `tessora-render ${args.join(' ')}`);
}

// The SHA-256 of each frame tessora-replay draws for `passes` ({elapsed, heard}, as the page's
// ?record-passes keeps them) with tess.ogg: the passes a live run drew, drawn again at its times.
export async function replayFrameDigests(passes) {
  const replay = join(nativeBuild, 'tools/frames/tessora-replay');
  const child = spawn(replay, ['tess.ogg'], {cwd: siteDir, stdio: ['pipe', 'pipe', 'inherit']});
  child.stdin.end(passes.map((p) => `${p.elapsed} ${p.heard}\n`).join(''));
  return rawFrameDigests(child, 'tessora-replay tess.ogg');
}

// The SHA-256 of each whole frame `child` writes to its standard output.
async function rawFrameDigests(child, what) {
  const digests = [];
  let hash = createHash('sha256');
  let filled = 0;
  for await (const chunk of child.stdout) {
    let at = 0;
    while (at < chunk.length) {
      const take = Math.min(frameBytes - filled, chunk.length - at);
      hash.update(chunk.subarray(at, at + take));
      filled += take;
      at += take;
      if (filled === frameBytes) {
        digests.push(hash.digest('hex'));
        hash = createHash('sha256');
        filled = 0;
      }
    }
  }
  const code = await new Promise((ok) => child.on('close', ok));
  if (code !== 0) throw new Error(`${what} exited with ${code}`);
  return digests;
}

// The page's button is usable, as a visitor sees it: the module ready, the launcher shown and the
// button enabled (which waits for enough of the music, platform/web/page/README.md). For pollPage.
export const buttonUsable = () => {
  const box = document.getElementById('launcher');
  const button = document.getElementById('start');
  return document.body.classList.contains('ready') && !box.hidden && !button.disabled;
};

// The music as hosts and networks deliver it, for serveSite's `deliver`: the file `name` (the
// site's bytes, or `body` in their place: the wrong file) sent in pieces of `piece` bytes at
// `rate` bytes a second (Infinity: as fast as the connection takes them) after a first `burst` of
// bytes sent at once (what a server's and a network's buffers hold), with its Content-Length, or
// chunked (`chunked`: none), or gzipped (`gzip`: Content-Encoding gzip, the compressed bytes counted by
// `rate`, `holdAt` and `breakAt`). At `holdAt` bytes it stops until release() sends the rest,
// more(count) sends `count` bytes more and stops again, or breakOff() cuts the connection; at
// `breakAt` it cuts the connection itself (each counted in the request's own bytes). `sent()`
// counts the bytes written so far over every request (a fetch that was cancelled stops them).
export function musicDelivery({name = 'tess.ogg', rate = Infinity, burst = 0, holdAt = Infinity,
                               breakAt = Infinity, chunked = false, gzip = false, body = null,
                               type = 'audio/ogg', piece = 16384} = {}) {
  let resume = null;
  let sent = 0;
  const control = {released: false, broken: false, sent: () => sent};
  control.deliver = (file, siteBytes, response) => {
    if (file !== name) return false;
    let bytes = body ?? siteBytes;
    const headers = {'Content-Type': type};
    if (gzip) {
      bytes = gzipSync(bytes);
      headers['Content-Encoding'] = 'gzip';
    }
    if (!chunked && !gzip) headers['Content-Length'] = bytes.length;
    response.writeHead(200, headers);
    let at = 0;  // bytes of this response sent
    const send = () => {
      if (response.destroyed) return;
      if (control.broken || at >= breakAt) {
        response.destroy();
        return;
      }
      if (at >= holdAt && !control.released) {
        resume = send;
        return;
      }
      const count = Math.min(piece, bytes.length - at, breakAt - at);
      const more = response.write(bytes.subarray(at, at + count));
      at += count;
      sent += count;
      if (at >= bytes.length) {
        response.end();
      } else if (rate === Infinity || at < burst) {
        if (more) setImmediate(send);
        else response.once('drain', send);
      } else {
        setTimeout(send, 1000 * count / rate);
      }
    };
    send();
    return true;
  };
  const wake = () => {
    const next = resume;
    resume = null;
    next?.();
  };
  control.more = (count) => {
    holdAt += count;
    wake();
  };
  control.release = () => {
    control.released = true;
    wake();
  };
  control.breakOff = () => {
    control.broken = true;
    wake();
  };
  return control;
}
