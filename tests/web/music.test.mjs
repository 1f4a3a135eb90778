// The page's build of libvorbis, kissfft and libsamplerate decodes, analyses and converts tess.ogg
// to the very bytes of the same strict builds on Linux (and so on Windows, whose tests compare with
// the same program).
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {existsSync} from 'node:fs';
import {join, resolve} from 'node:path';
import {test} from 'node:test';

import {siteDir} from './support.mjs';

const webDigest = resolve(siteDir, '..', 'node', 'tessora_music_digest.js');
const strictBuild = process.env.TESSORA_STRICT_BUILD;

test('the page decodes the music to the native strict build\'s samples and spectra', () => {
  assert.ok(strictBuild, 'set TESSORA_STRICT_BUILD to a Linux build over the strict libraries (make build-strict)');
  const nativeDigest = join(strictBuild, 'tests/windows/tessora_music_digest');
  assert.ok(existsSync(nativeDigest), `no ${nativeDigest}: make build-strict`);
  const options = {cwd: siteDir, encoding: 'utf8'};
  const native = execFileSync(nativeDigest, ['tess.ogg'], options);
  const web = execFileSync(process.execPath, ['--no-experimental-fetch', webDigest, 'tess.ogg'], options);
  assert.match(native,
      /^samples \d+ frames: [0-9a-f]{16}\nspectra \d+ ms: [0-9a-f]{16}\nat 48 kHz \d+ frames: [0-9a-f]{16}\n$/);
  assert.equal(web, native);
});
