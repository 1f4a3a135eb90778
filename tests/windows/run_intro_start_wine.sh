#!/usr/bin/env bash
# How the Windows intro starts under Wine, run by CTest: a key pressed on the desktop before the start does not end the
# run, and tessora.exe in folders named in Polish, Russian and Japanese finds tess.ogg beside itself (and --music by such a name).
# Usage: run_intro_start_wine.sh PATH_TO_tessora.exe PATH_TO_tess.ogg PATH_TO_press_then_start.exe WINE_PREFIX
# Exit: 0 passed, 1 failed, 77 (skipped) when Wine, Xvfb, openbox, xdotool, ImageMagick or PIL is
# missing. Every wait polls for the state it needs, with a generous limit. No sound server: the
# intro plays silently, which is all these cases need.
#
# Why this is its own script: every other Wine script starts its programs on a fresh desktop with
# nothing pressed, and in ASCII folders, where neither fault can show.
set -euo pipefail

intro=$(readlink -f "$1")
music=$(readlink -f "$2")
presser=$(readlink -f "$3")
prefix=$4
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../xvfb_session.sh
. "$here/../xvfb_session.sh"
# shellcheck source=wine_desktop.sh
. "$here/wine_desktop.sh"
start_wine_test 1024x768x24 "$prefix" xdotool import convert flock
fail() { echo "FAILED: $*"; exit 1; }
# No sound server: waveOut finds no device and the intro plays silently on its own clock.
export PULSE_SERVER=unix:$workdir/no-server

press() {
  xdotool keydown "$1"
  sleep 0.1
  xdotool keyup "$1"
}

# Polls for at most $1 seconds until Wine's desktop shows the intro's picture (capture $workdir/$2.png);
# false when the intro ends first.
wait_picture() {
  local deadline=$((SECONDS + $1))
  while [ "$SECONDS" -lt "$deadline" ]; do
    if capture_window "$(wine_desktop_window)" "$workdir/$2.png" &&
       $python "$here/check_wine_screen.py" picture "$workdir/$2.png" >"$workdir/$2.check"; then
      return 0
    fi
    kill -0 "$test_pid" 2>/dev/null || return 1
    sleep 0.2
  done
  return 1
}


# run_until_esc NAME DIRECTORY PROGRAM ARGS...: starts PROGRAM in DIRECTORY (its output to
# $workdir/NAME.out), waits for the picture, presses Esc there and expects exit code 0.
run_until_esc() {
  local name=$1 dir=$2
  shift 2
  wait_wine_desktop_gone || fail "$name: cannot start"
  (cd "$dir" && exec "$WINE" "$@") >"$workdir/$name.out" 2>&1 &
  test_pid=$!
  if ! wait_picture 90 "$name"; then
    wait_exit 5
    cat "$workdir/$name.out"
    fail "$name: no picture of the intro (it ended with ${code:-?} before one was shown)"
  fi
  xdotool windowactivate --sync "$(wine_desktop_window)" >/dev/null 2>&1 || true
  press Escape
  wait_exit 30
  [ "$code" = "0" ] || { cat "$workdir/$name.out"; fail "$name: Esc during the run: exit code $code, expected 0"; }
}

# 1. Esc pressed on the desktop just before the start (as in a console, to clear the line), with no
# program asking for it since: the run must go on until an Esc during it.
mkdir -p "$workdir/keys"
copy_program "$intro" "$workdir/keys/tessora.exe"
cp "$music" "$workdir/keys/tess.ogg"
cp "$presser" "$workdir/keys/press_then_start.exe"
run_until_esc key-before "$workdir/keys" press_then_start.exe escape tessora.exe --no-launcher
echo "Esc pressed before the start: the run went on until Esc during it (exit 0)"

# 2. tessora.exe and tess.ogg in a folder whose name the ANSI code page cannot spell (or, for
# Łukasz, spells as Lukasz), started from another working directory: the music is beside it.
mkdir -p "$workdir/elsewhere"
for folder in 'Łukasz' 'Пример' '例え'; do
  mkdir -p "$workdir/$folder"
  copy_program "$intro" "$workdir/$folder/tessora.exe"
  cp "$music" "$workdir/$folder/tess.ogg"
  run_until_esc "folder-$folder" "$workdir/elsewhere" "$workdir/$folder/tessora.exe" --no-launcher
  if grep -q 'could not be played\|was not found' "$workdir/folder-$folder.out"; then
    cat "$workdir/folder-$folder.out"
    fail "tessora.exe in '$folder' did not find the tess.ogg beside it"
  fi
  echo "tessora.exe in '$folder': found tess.ogg beside itself"
done

# 3. --music naming a file by such a name, as Windows spells it.
cp "$music" "$workdir/例え/音楽.ogg"
wine_music="Z:$(sed 's|/|\\|g' <<<"$workdir/例え/音楽.ogg")"
run_until_esc music-name "$workdir/elsewhere" "$workdir/keys/tessora.exe" --no-launcher --music "$wine_music"
if grep -q 'could not be played\|was not found' "$workdir/music-name.out"; then
  cat "$workdir/music-name.out"
  fail "--music '$wine_music' was not played"
fi
echo "--music $wine_music: played"
