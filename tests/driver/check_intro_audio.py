#!/usr/bin/python3
"""Checks what the intro wrote to SDL's disk audio device against the music decoded independently.

Usage: check_intro_audio.py OUTPUT.f32 MUSIC.f32 MIN_SECONDS
Both are interleaved stereo float32 at 44100 Hz. The device plays silence from the moment it is
opened until the music starts; after that silence the output must hold at least MIN_SECONDS of
sound, and its first seconds must be the music's first seconds, sample for sample within decoder
rounding. With MIN_SECONDS 0 the check is the opposite: the output must be silent throughout.
"""
import os
import struct
import sys

RATE = 44100


def read(path, frames):
    with open(path, "rb") as f:
        data = f.read(frames * 8)
    return struct.unpack(f"<{len(data) // 4}f", data[: len(data) // 4 * 4])


def main():
    out_path, music_path, min_seconds = sys.argv[1], sys.argv[2], float(sys.argv[3])
    whole = read(out_path, os.path.getsize(out_path) // 8) if os.path.exists(out_path) else ()
    start = next((i for i, v in enumerate(whole) if v != 0.0), len(whole)) // 2 * 2
    sound_seconds = (len(whole) - start) / (2 * RATE)
    print(f"audio output: {len(whole) / (2 * RATE):.2f} s, of which {sound_seconds:.2f} s after the first sound")
    if min_seconds == 0:
        return 0 if start == len(whole) else 1
    if sound_seconds < min_seconds:
        print("too short")
        return 1
    frames = 2 * RATE
    out = whole[start:start + 2 * frames]
    music = read(music_path, frames)
    n = min(len(out), len(music))
    energy = sum(v * v for v in music[:n]) / n
    error = sum((a - b) ** 2 for a, b in zip(out[:n], music[:n])) / n
    print(f"music energy {energy:.6f}, difference energy {error:.3e}")
    if energy < 1e-4:
        print("the music's first seconds are silent: nothing to compare")
        return 1
    return 0 if error < energy * 1e-3 else 1


if __name__ == "__main__":
    sys.exit(main())
