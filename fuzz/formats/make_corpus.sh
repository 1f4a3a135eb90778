#!/usr/bin/env bash
# Writes the seed corpus of one format's fuzz target with ffmpeg: short tones in the format's
# common shapes (mono and stereo, several rates and sample formats, 5.1, tags), each a few KiB.
# Usage: fuzz/formats/make_corpus.sh FORMAT DIR   (FORMAT: flac, opus, mp3 or wav)
set -euo pipefail
format=${1:?usage: make_corpus.sh FORMAT DIR}
dir=${2:?usage: make_corpus.sh FORMAT DIR}
mkdir -p "$dir"
tone() { # RATE CHANNELS SECONDS: a tone on every channel
  echo -f lavfi -i "sine=frequency=440:sample_rate=$1:duration=$3" -ac "$2"
}
encode() { # NAME RATE CHANNELS ENCODER-ARGS...
  local name=$1 rate=$2 channels=$3
  shift 3
  # shellcheck disable=SC2046
  ffmpeg -v error -y $(tone "$rate" "$channels" 0.05) -metadata title=seed "$@" "$dir/$name"
}
case "$format" in
  flac)
    encode mono_8k.flac 8000 1 -c:a flac
    encode stereo_44k.flac 44100 2 -c:a flac
    encode s24_96k.flac 96000 2 -c:a flac -sample_fmt s32
    encode surround.flac 48000 6 -c:a flac ;;
  opus)
    encode mono.opus 48000 1 -c:a libopus -b:a 24k
    encode stereo.opus 44100 2 -c:a libopus -b:a 32k
    encode surround.opus 48000 6 -c:a libopus -b:a 64k ;;
  mp3)
    encode mono_22k.mp3 22050 1 -c:a libmp3lame -b:a 32k
    encode stereo_44k.mp3 44100 2 -c:a libmp3lame -b:a 64k
    encode layer2.mp2 48000 2 -c:a mp2 -b:a 128k ;;
  wav)
    encode s16.wav 44100 2 -c:a pcm_s16le
    encode s24.wav 48000 1 -c:a pcm_s24le
    encode f32.wav 8000 2 -c:a pcm_f32le
    encode surround.wav 48000 6 -c:a pcm_s16le ;;
  *) echo "make_corpus.sh: no format '$format'" >&2; exit 2 ;;
esac
