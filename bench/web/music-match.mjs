// Where a recording of the page's sound is in the music: shared by the sound-measuring tools in
// bench/web (engine-runs.mjs, screen-sync.mjs).
import {execFileSync} from 'node:child_process';
import {join} from 'node:path';

import {siteDir} from '../../tests/web/support.mjs';

export const rate = 44100;

// One channel (the left) of a sound file at 44.1 kHz, as floats.
export function decodeLeft(file) {
  const raw = execFileSync('ffmpeg', ['-v', 'error', '-i', file, '-f', 'f32le', '-ac', '2',
                                      '-ar', String(rate), '-'], {maxBuffer: 1 << 30});
  const stereo = new Float32Array(raw.buffer, raw.byteOffset, raw.length / 4);
  const left = new Float32Array(stereo.length / 2);
  for (let i = 0; i < left.length; i++) left[i] = stereo[2 * i];
  return left;
}

// The music as the page decodes it.
export const decodeMusic = () => decodeLeft(join(siteDir, 'tess.ogg'));

// The lag (in samples) at which the recording holds the music, recording[k] = music[k - lag],
// over `length` samples (half a second) from `start`, within `spread` samples of `guess`: a
// correlation at a quarter of the rate, then at the full rate within 4 samples. null if nothing
// correlates.
export function lagAt(recording, music, start, guess, spread = 10584, length = rate / 2) {
  const correlate = (lag, step) => {
    let score = 0;
    for (let i = start; i < start + length && i < recording.length; i += step) {
      const j = i - lag;
      if (j >= 0 && j < music.length) score += recording[i] * music[j];
    }
    return score;
  };
  let best = {lag: guess, score: -Infinity};
  for (let lag = guess - spread; lag <= guess + spread; lag += 4) {
    const score = correlate(lag, 4);
    if (score > best.score) best = {lag, score};
  }
  let fine = {lag: best.lag, score: -Infinity};
  for (let lag = best.lag - 4; lag <= best.lag + 4; lag++) {
    const score = correlate(lag, 1);
    if (score > fine.score) fine = {lag, score};
  }
  return fine.score > 0 ? fine.lag : null;
}

// The first sample of a recording louder than silence, or -1.
export function firstHeard(recording) {
  for (let i = 0; i < recording.length; i++) if (Math.abs(recording[i]) > 0.02) return i;
  return -1;
}

// The stretches of a recording where the music plays, from its first sound: [start, end) in
// samples, parted where the recording is silent (no sample above 1e-4, as when nothing is
// played) for `gap` samples (50 ms) or more.
export function soundStretches(recording, gap = rate / 20) {
  const stretches = [];
  let start = firstHeard(recording);
  if (start < 0) return stretches;
  let quietFrom = -1;
  for (let i = start; i < recording.length; i++) {
    if (Math.abs(recording[i]) > 1e-4) {
      if (quietFrom >= 0 && i - quietFrom >= gap) {
        stretches.push([start, quietFrom]);
        start = i;
      }
      quietFrom = -1;
    } else if (quietFrom < 0) {
      quietFrom = i;
    }
  }
  stretches.push([start, quietFrom >= 0 ? quietFrom : recording.length]);
  return stretches;
}

// lagAt for each second of the recording (local, so that a sample lost by the recorder or the
// engine does not shift the rest), within a beat of the music (240 ms) of `rough`. null for a
// second before the music is heard, or too quiet to tell.
export function musicLags(recording, music, rough) {
  const heardAt = firstHeard(recording);
  if (heardAt < 0) return [];
  const lags = [];
  for (let second = 0; (second + 1) * rate <= recording.length; second++) {
    const start = second * rate + rate / 4;
    lags.push(start < heardAt + rate / 4 ? null : lagAt(recording, music, start, rough));
  }
  return lags;
}
