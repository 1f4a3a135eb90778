#!/usr/bin/python3
"""Checks what the intro wrote to SDL's disk audio device against the music decoded independently.

Usage: check_intro_audio.py OUTPUT.f32 MUSIC.f32 MIN_SECONDS
Both are interleaved stereo float32 at 44100 Hz. The output must last at least MIN_SECONDS and its
first seconds must be the music's first seconds, sample for sample within decoder rounding.
"""
import struct
import sys

RATE = 44100


def read(path, frames):
    with open(path, "rb") as f:
        data = f.read(frames * 8)
    return struct.unpack(f"<{len(data) // 4}f", data[: len(data) // 4 * 4])


def main():
    out_path, music_path, min_seconds = sys.argv[1], sys.argv[2], float(sys.argv[3])
    import os
    out_seconds = os.path.getsize(out_path) / (RATE * 8)
    print(f"audio output: {out_seconds:.2f} s")
    if out_seconds < min_seconds:
        print("too short")
        return 1
    frames = 2 * RATE
    out = read(out_path, frames)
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
