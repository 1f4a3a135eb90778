#!/usr/bin/env bash
# The Windows build's tests under Wine: the cross-built test programs (ctest), then
# tessora-render.exe against the Linux tessora-render, frame by frame: 600 passes silent, 600
# passes with tess.ogg, 300 with tess.ogg made WAV, FLAC, Opus and MP3, and the whole 118-second
# run with the music. Run by `make test-windows`. Then the outputs: into folders with non-ASCII
# names, and into NUL.
# Usage: run_windows_tests.sh WINDOWS_BUILD LINUX_BUILD [--quick]   (--quick: no 118-second run)
# Exit status: 0 all passed, 1 a failure, 77 Wine or Xvfb missing.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
win=$(cd "$1" && pwd)
linux=$(cd "$2" && pwd)
quick=${3:-}
# shellcheck source=wine_session.sh
. "$here/wine_session.sh"

workdir=$(mktemp -d)
trap 'stop_wine_session; rm -rf "$workdir"' EXIT
rc=0
start_wine_session "$workdir" || rc=$?
[ "$rc" -eq 0 ] || exit "$rc"
failed=0

echo "== unit tests under Wine"
(cd "$win" && ctest --output-on-failure -j "${JOBS:-2}") || failed=1

linux_render=$linux/render/tessora-render
[ -x "$linux_render" ] || linux_render=$linux/tessora-render
win_render=$win/tessora-render.exe

# compare NAME ARGS...: both renderers, run from their build directories (where tess.ogg is),
# write raw frames to a pipe; both must succeed and their per-frame digests must agree.
compare() {
  local name=$1 status
  shift
  (cd "$linux" && "$linux_render" "$@" --raw - | "$here/frame_hashes.py" hash "$workdir/$name.linux"
   exit "${PIPESTATUS[0]}") || { status=$?; echo "$name: the Linux renderer failed ($status)"; failed=1; }
  # A renderer that hangs fails its comparison (exit 124) instead of holding up the whole suite.
  (cd "$win" && timeout -k 10 900 "$WINE" "$win_render" "$@" --raw - |
     "$here/frame_hashes.py" hash "$workdir/$name.windows"
   exit "${PIPESTATUS[0]}") || { status=$?; echo "$name: the Windows renderer failed ($status)"; failed=1; }
  "$here/frame_hashes.py" compare "$name" "$workdir/$name.linux" "$workdir/$name.windows" || failed=1
}

echo "== the zip to hand out: the two programs, the music, the licence and the libraries' notices, needing only the system's DLLs"
zip_list=$(unzip -Z1 "$win/tessora-win64.zip" | grep -v '/$' | LC_ALL=C sort | tr '\n' ' ')
if [ "$zip_list" = "tessora/LICENSE tessora/THIRD-PARTY-NOTICES.txt tessora/libmpg123.dll tessora/libsndfile.dll tessora/tess.ogg tessora/tessora-render.exe tessora/tessora.exe " ]; then
  echo "tessora-win64.zip: $zip_list"
else
  echo "tessora-win64.zip holds: $zip_list"; failed=1
fi
objdump=$(command -v x86_64-w64-mingw32-objdump || command -v objdump)
for exe in tessora.exe tessora-render.exe libmpg123.dll libsndfile.dll; do
  dlls=$(unzip -p "$win/tessora-win64.zip" "tessora/$exe" >"$workdir/$exe" &&
         "$objdump" -p "$workdir/$exe" | awk '/DLL Name:/ {print toupper($3)}' | sort | tr '\n' ' ')
  # Parts of every Windows installation, and the LGPL decoders' DLLs the zip holds; a compiler's
  # run-time DLL here would be missing on the user's.
  extra=$(tr ' ' '\n' <<<"$dlls" | grep -v -x -E 'KERNEL32.DLL|USER32.DLL|GDI32.DLL|WINMM.DLL|MSVCRT.DLL|ADVAPI32.DLL|SHELL32.DLL|OLE32.DLL|SHLWAPI.DLL|LIBMPG123.DLL|LIBSNDFILE.DLL|' || true)
  if [ -n "$dlls" ] && [ -z "$extra" ]; then
    echo "$exe imports: $dlls"
  else
    echo "$exe imports DLLs that are not the system's: ${extra:-(none read)}"; failed=1
  fi
done

# Every library the linker put into the two programs (their link maps) has its notice in the
# zip's THIRD-PARTY-NOTICES.txt.
unzip -p "$win/tessora-win64.zip" tessora/THIRD-PARTY-NOTICES.txt >"$workdir/notices.txt"
deps_prefix=$(sed -n 's/^TESSORA_DEPS_PREFIX:PATH=//p' "$win/CMakeCache.txt")
"$here/../packaging/check_notices.sh" "$workdir/notices.txt" --prefix "$deps_prefix" \
  --map "$win/tessora.map" --map "$win/tessora-render.map" "$win/tessora.exe" "$win/tessora-render.exe" ||
  failed=1

echo "== tessora.exe's command line, answered without a display"
# ARGS|EXIT|TEXT: the exit code, and a text its output (standard output and error) must hold.
for c in "--version|0|tessora " "--help|0|--windowed" "--bogus|2|usage: tessora" "--music|2|usage: tessora"; do
  IFS='|' read -r args want text <<<"$c"
  out=$(cd "$win" && "$WINE" ./tessora.exe $args 2>&1 | tr -d '\r'; echo "exit=${PIPESTATUS[0]}")
  got=${out##*exit=}
  if [ "$got" = "$want" ] && grep -qF -- "$text" <<<"$out"; then
    echo "tessora.exe $args: exit $got"
  else
    echo "tessora.exe $args: exit $got (expected $want, with '$text'):"; echo "$out"; failed=1
  fi
done

echo "== the music as the builds of the audio libraries decode it"
# The Windows program links tools/build-deps.sh's strict builds of libvorbis and kissfft; so does
# the Linux digest program in $TESSORA_STRICT_LINUX_BUILD (`make test-windows` makes it): their
# samples and spectra must be the same bytes. Debian's own builds, which the Linux intro links,
# differ from them in the last bits (compiled with -ffast-math); that is reported, not required,
# since the frames, which read the spectrum through thresholds, must agree all the same (below).
(cd "$win" && "$WINE" ./tessora_music_digest.exe tess.ogg | tr -d '\r') >"$workdir/digest.windows" || failed=1
sed 's/^/Windows, strict builds: /' "$workdir/digest.windows"
strict_digest=${TESSORA_STRICT_LINUX_BUILD:+$TESSORA_STRICT_LINUX_BUILD/tests/windows/tessora_music_digest}
if [ -n "$strict_digest" ]; then
  (cd "$linux" && "$strict_digest" tess.ogg) >"$workdir/digest.strict" || failed=1
  if cmp -s "$workdir/digest.strict" "$workdir/digest.windows"; then
    echo "Linux, strict builds: the same bytes"
  else
    echo "Linux, strict builds: DIFFERENT"; cat "$workdir/digest.strict"; failed=1
  fi
fi
(cd "$linux" && "$linux/tests/windows/tessora_music_digest" tess.ogg) >"$workdir/digest.linux" || failed=1
if cmp -s "$workdir/digest.linux" "$workdir/digest.windows"; then
  echo "Linux, Debian's builds: the same bytes"
else
  sed 's/^/Linux, Debian'"'"'s builds (differ in the last bits): /' "$workdir/digest.linux"
fi

echo "== tessora-render.exe against the Linux tessora-render"
compare "600 passes, silent" --frames 600 --silent
compare "600 passes, tess.ogg" --frames 600
# Each music format read, made from tess.ogg by ffmpeg (its sound only differs by the codec): a
# few hundred passes each, Linux's decoders (Debian's) against the Windows build's.
mkdir -p "$workdir/formats"
for f in "wav|-c:a pcm_s16le" "flac|-c:a flac -sample_fmt s32" "opus|-c:a libopus -b:a 160k" \
         "mp3|-c:a libmp3lame -b:a 192k"; do
  IFS='|' read -r ext codec <<<"$f"
  # shellcheck disable=SC2086
  if ffmpeg -nostdin -v error -y -i "$win/tess.ogg" $codec "$workdir/formats/tess.$ext"; then
    compare "300 passes, tess.$ext" --frames 300 --music "$workdir/formats/tess.$ext"
  else
    echo "ffmpeg could not make tess.$ext"; failed=1
  fi
done
if [ "$quick" != "--quick" ]; then
  compare "the whole run with tess.ogg" --music tess.ogg
fi

# Video capture: through ffmpeg.exe when it is on Wine's PATH; otherwise the one-line refusal.
if ! (cd "$win" && "$WINE" "$win_render" --frames 2 --video "$workdir/v.mp4" 2>"$workdir/video.err"); then
  if [ "$(wc -l <"$workdir/video.err")" -eq 1 ] && grep -q 'ffmpeg' "$workdir/video.err"; then
    echo "video capture without ffmpeg.exe: $(cat "$workdir/video.err")"
  else
    echo "video capture failed:"; cat "$workdir/video.err"; failed=1
  fi
fi

echo "== outputs through the Windows child process and file calls, into folders with non-ASCII names"
# A stand-in ffmpeg.exe (ffmpeg_stand_in.cpp) keeps the raw frames it is sent, so the child
# process, the pipe and the video output's finish run under Wine; its file must hold the frames the
# Linux renderer makes. The raw and PNG outputs go into folders the ANSI code page cannot spell.
stand_in_dir=$win/tests/windows/stand-in
mkdir -p "$workdir/out/Łukasz" "$workdir/out/Пример"
cp "$win/tess.ogg" "$workdir/out/"
(cd "$linux" && "$linux_render" --frames 6 --raw - | "$here/frame_hashes.py" hash "$workdir/outputs.linux")
if (cd "$workdir/out" && WINEPATH="Z:${stand_in_dir//\//\\}" \
      TESSORA_STAND_IN_SOUND="Z:${workdir//\//\\}\\sound.f32" "$WINE" "$win_render" --frames 6 \
      --video 'Пример/видео.mp4' --raw 'Łukasz/frames.raw' --png '例え' 2>"$workdir/outputs.err"); then
  # The sound track, streamed through the named pipe: 6 passes at 60 per second are 4410 stereo
  # frames of float32 samples, the music's own, so not all zero.
  sound_bytes=$(stat -c %s "$workdir/sound.f32" 2>/dev/null || echo none)
  if [ "$sound_bytes" = 35280 ] && [ -n "$(tr -d '\0' <"$workdir/sound.f32" | head -c 1)" ]; then
    echo "sound track through the named pipe: $sound_bytes bytes"
  else
    echo "sound track through the named pipe: $sound_bytes bytes, expected 35280 not all zero"; failed=1
  fi
  for kind in video raw; do
    file='Пример/видео.mp4'
    [ "$kind" = video ] || file='Łukasz/frames.raw'
    if [ -f "$workdir/out/$file" ]; then
      "$here/frame_hashes.py" hash "$workdir/outputs.$kind" <"$workdir/out/$file"
    else
      echo "no '$file'"; : >"$workdir/outputs.$kind"
    fi
  done
  "$here/frame_hashes.py" compare "video through the stand-in ffmpeg.exe into 'Пример'" \
    "$workdir/outputs.linux" "$workdir/outputs.video" || failed=1
  "$here/frame_hashes.py" compare "raw frames into 'Łukasz'" "$workdir/outputs.linux" \
    "$workdir/outputs.raw" || failed=1
  pngs=$(cd "$workdir/out/例え" 2>/dev/null && ls | tr '\n' ' ')
  if [ "$pngs" = "frame-000000.png frame-000001.png frame-000002.png frame-000003.png frame-000004.png frame-000005.png " ]; then
    echo "PNG frames into '例え': $pngs"
  else
    echo "PNG frames into '例え': '$pngs'"; failed=1
  fi
  stray=$(cd "$workdir/out" && find . -name '*partial*' | tr '\n' ' ')
  [ -z "$stray" ] || { echo "left behind: $stray"; failed=1; }
else
  echo "tessora-render.exe with the stand-in ffmpeg.exe failed:"; cat "$workdir/outputs.err"; failed=1
fi
echo "== Windows' device names and the rules for outputs"
# NUL is written into, never replaced, and no temporary file is made for it; two outputs naming
# one file is a usage error (exit 2) before the first pass.
mkdir -p "$workdir/devices"
for c in "--raw NUL|0" "--contact-sheet NUL|0" "--raw same --contact-sheet same|2"; do
  IFS='|' read -r args want <<<"$c"
  got=$(cd "$workdir/devices" && "$WINE" "$win_render" --frames 2 --silent $args           >/dev/null 2>"$workdir/devices.err"; echo $?)
  left=$(cd "$workdir/devices" && ls | tr '\n' ' ')
  if [ "$got" = "$want" ] && [ -z "$left" ]; then
    echo "tessora-render.exe $args: exit $got, nothing made"
  else
    echo "tessora-render.exe $args: exit $got (expected $want), made '$left':"
    cat "$workdir/devices.err"; failed=1
  fi
  rm -rf "${workdir:?}/devices/"*
done
exit "$failed"
