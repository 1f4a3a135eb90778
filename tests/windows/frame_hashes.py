#!/usr/bin/env python3
"""Per-frame digests of tessora-render's raw output, to compare two renderers; used by
run_windows_tests.sh.

  frame_hashes.py hash OUT < RAW     writes one SHA-256 per 640 x 480 x 4-byte frame to OUT
  frame_hashes.py compare NAME A B   says whether two digest lists agree and, if not, the first
                                     frame where they part; exit status 1 then
"""
import hashlib
import sys

FRAME_BYTES = 640 * 480 * 4


def hash_frames(out_path):
    stream = sys.stdin.buffer
    with open(out_path, "w") as out:
        while True:
            frame = stream.read(FRAME_BYTES)
            if not frame:
                break
            if len(frame) != FRAME_BYTES:
                out.write("partial %d\n" % len(frame))
                break
            out.write(hashlib.sha256(frame).hexdigest() + "\n")


def compare(name, a_path, b_path):
    a = open(a_path).read().split()
    b = open(b_path).read().split()
    for index, (x, y) in enumerate(zip(a, b)):
        if x != y:
            print("%s: the frames part at pass %d (%d and %d frames)" % (name, index, len(a), len(b)))
            return 1
    if len(a) != len(b) or not a:
        print("%s: %d frames against %d" % (name, len(a), len(b)))
        return 1
    print("%s: %d frames identical" % (name, len(a)))
    return 0


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "hash":
        hash_frames(sys.argv[2])
    elif len(sys.argv) == 5 and sys.argv[1] == "compare":
        sys.exit(compare(sys.argv[2], sys.argv[3], sys.argv[4]))
    else:
        sys.exit(__doc__)
