#!/usr/bin/python3
"""Checks what a PulseAudio null sink captured while the Windows intro played, against the music.

Usage: check_wine_capture.py CAPTURE.s16 MUSIC.f32 MIN_SECONDS
CAPTURE is what parecord wrote (signed 16-bit little-endian stereo at 44100 Hz); MUSIC is tess.ogg
decoded independently to float32 stereo at 44100 Hz. The music becomes 16-bit the way the intro's
waveOut output makes it (clamped to +-1, times 32767, rounded to nearest, ties to even).

From its first non-zero frame the capture must hold at least MIN_SECONDS of sound. Its first three
seconds of sound are cut into 10 ms pieces between the stretches of digital silence that a starved
sound path inserts (64 zero frames or more); each piece is looked for in the music, from where the
previous one ended up to half a second later. A piece is found when every sample equals the music's
within 1 (the two decoders' last bit). Passing: at least 95 % of the pieces found, in the music's
order. The gaps are counted and reported: Wine's path to the sound server drops out when the
machine is overloaded, which is not the program's doing. MIN_SECONDS 0: the capture must be silent.
"""
import struct
import sys

RATE = 44100
PIECE = 2 * RATE // 100  # samples in 10 ms
SILENCE = 64  # frames of zeros that count as a gap


def to_pcm16(v):
    v = max(-1.0, min(1.0, v))
    return int(round(v * 32767.0))  # round() takes ties to even, as the output does


def segments(capture, start, end):
    """[begin, end) sample ranges of sound between gaps of SILENCE zero frames or more."""
    out, begin, zeros = [], start, 0
    for i in range(start, end - 1, 2):
        if capture[i] == 0 and capture[i + 1] == 0:
            zeros += 1
            continue
        if zeros >= SILENCE:
            out.append((begin, i - 2 * zeros))
            begin = i
        zeros = 0
    out.append((begin, end - 2 * zeros))
    return out, len(out) - 1


def find(piece, music, low, high):
    for offset in range(max(0, low), min(high, len(music) - len(piece)), 2):
        if all(abs(a - b) <= 1 for a, b in zip(piece, music[offset:offset + len(piece)])):
            return offset
    return None


def main():
    capture_path, music_path, min_seconds = sys.argv[1], sys.argv[2], float(sys.argv[3])
    with open(capture_path, "rb") as f:
        data = f.read()
    capture = struct.unpack(f"<{len(data) // 2}h", data[: len(data) // 2 * 2])
    start = next((i for i, v in enumerate(capture) if v != 0), len(capture)) // 2 * 2
    seconds = (len(capture) - start) / (2 * RATE)
    print(f"capture: {len(capture) / (2 * RATE):.2f} s, {seconds:.2f} s from the first sound")
    if min_seconds == 0:
        return 0 if start == len(capture) else 1
    if seconds < min_seconds:
        print("too short")
        return 1
    with open(music_path, "rb") as f:
        raw = f.read()
    music = [to_pcm16(v) for v in struct.unpack(f"<{len(raw) // 4}f", raw)]

    end = min(len(capture), start + 3 * 2 * RATE)
    parts, gaps = segments(capture, start, end)
    gap_frames = (end - start - sum(b - a for a, b in parts)) // 2
    pieces = found = 0
    position = 0  # where in the music the previous piece ended
    for begin, stop in parts:
        for at in range(begin, stop - PIECE + 1, PIECE):
            pieces += 1
            offset = find(capture[at:at + PIECE], music, position, position + RATE)
            if offset is not None:
                found += 1
                position = offset + PIECE
    print(f"{pieces} pieces of 10 ms, {found} found in the music in order; "
          f"{gaps} gaps of silence, {gap_frames / RATE * 1000:.0f} ms in all")
    return 0 if pieces > 100 and found >= 0.95 * pieces else 1


if __name__ == "__main__":
    sys.exit(main())
