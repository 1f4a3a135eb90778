#!/usr/bin/env bash
# Builds the .deb from a configured and built tree, unpacks it into a temporary directory and checks it: its files, its declared dependencies, and that the unpacked programs run. Run by CTest.
# Usage: check_deb.sh BUILD_DIR
# Exit: 0 passed, 1 failed, 77 (skipped) when cpack, dpkg-deb or dpkg-shlibdeps is missing.
set -euo pipefail

build=$(readlink -f "$1")
for tool in cpack dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" >/dev/null 2>&1 || { echo "skipped: $tool is not installed"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*"; exit 1; }

cpack -G DEB -B "$work/out" --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack could not make the .deb"; }
deb=$(ls "$work"/out/*.deb 2>/dev/null | head -n1)
[ -n "$deb" ] || fail "cpack made no .deb"
echo "package: $(basename "$deb")"

# The files, where a desktop expects them.
dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's|^\./|/|' | sort >"$work/files"
for path in /usr/bin/tessora /usr/bin/tessora-render /usr/share/tessora/tess.ogg \
            /usr/share/applications/tessora.desktop \
            /usr/share/icons/hicolor/32x32/apps/tessora.png; do
  grep -qx "$path" "$work/files" || { cat "$work/files"; fail "$path is not in the package"; }
done

# The dependencies, as dpkg-shlibdeps read them off the binaries.
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for library in libsdl2 libvorbisfile libpng16 libsamplerate0 libkissfft libstdc++6 libc6; do
  grep -q "$library" <<<"$depends" || fail "Depends lacks $library"
done

# The unpacked programs run.
root="$work/root"
dpkg-deb -x "$deb" "$root"
help=$(env -u DISPLAY -u WAYLAND_DISPLAY "$root/usr/bin/tessora" --help) || fail "tessora --help failed"
grep -q -- "--windowed" <<<"$help" || fail "tessora --help does not list --windowed"
(cd "$work" && "$root/usr/bin/tessora-render" --frames 10 >"$work/render.out" 2>"$work/render.err") ||
  { cat "$work/render.err"; fail "tessora-render --frames 10 failed"; }
grep -q "^10 passes" "$work/render.out" || { cat "$work/render.out"; fail "tessora-render did not render 10 passes"; }
cmp -s "$root/usr/share/tessora/tess.ogg" "$build/tess.ogg" || fail "the packaged tess.ogg differs"
desktop-file-validate "$root/usr/share/applications/tessora.desktop" 2>/dev/null || true
echo "passed"
