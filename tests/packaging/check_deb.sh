#!/usr/bin/env bash
# Builds the .deb from a configured and built tree, unpacks it into a temporary directory and checks it: its files, its declared dependencies, its documentation (copyright, changelog, manual pages, the libraries' notices), that the unpacked programs run, and what Debian's lintian and desktop-file-validate say of it. Run by CTest.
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
            /usr/share/doc/tessora/copyright /usr/share/doc/tessora/changelog.gz \
            /usr/share/doc/tessora/THIRD-PARTY-NOTICES.txt \
            /usr/share/man/man1/tessora.1.gz /usr/share/man/man1/tessora-render.1.gz \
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
# Run from a folder without tess.ogg, the installed renderer finds the installed music, as the
# intro does: no warning, and the frames of the build's renderer with the build's tess.ogg.
[ ! -s "$work/render.err" ] || { cat "$work/render.err"; fail "the installed tessora-render did not find the installed tess.ogg"; }
installed=$(cd "$work" && "$root/usr/bin/tessora-render" --frames 30 --raw - | sha256sum)
built=$(cd "$build" && ./render/tessora-render --frames 30 --raw - | sha256sum)
[ "$installed" = "$built" ] || fail "the installed tessora-render's frames differ from the build's with tess.ogg"
"$root/usr/bin/tessora-render" --version | grep -q "^tessora-render " || fail "tessora-render --version failed"
cmp -s "$root/usr/share/tessora/tess.ogg" "$build/tess.ogg" || fail "the packaged tess.ogg differs"
cmp -s "$root/usr/share/doc/tessora/THIRD-PARTY-NOTICES.txt" "$build/THIRD-PARTY-NOTICES.txt" ||
  fail "the packaged THIRD-PARTY-NOTICES.txt is not the one the build made"

# The documentation: copyright in Debian's machine-readable format, and manual pages that hold
# every option the programs' --help lists.
head -n 1 "$root/usr/share/doc/tessora/copyright" |
  grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "share/doc/tessora/copyright is not in the machine-readable format"
zcat "$root/usr/share/doc/tessora/changelog.gz" | sed -n 1p |
  grep -q "^tessora ($(dpkg-deb -f "$deb" Version)) " || fail "changelog.gz does not start with this version"
for program in tessora tessora-render; do
  page=$(zcat "$root/usr/share/man/man1/$program.1.gz")
  for option in $(env -u DISPLAY -u WAYLAND_DISPLAY "$root/usr/bin/$program" --help | grep -oE '^ +(-h, )?--[a-z-]+' | sed 's/.*--/--/'); do
    grep -qF -- "${option//-/\\-}" <<<"$page" || fail "the manual page of $program lacks $option"
  done
done

# Debian's own checks, where installed: no error and no warning from lintian, a valid desktop entry.
if command -v desktop-file-validate >/dev/null 2>&1; then
  desktop-file-validate "$root/usr/share/applications/tessora.desktop" || fail "desktop-file-validate"
else
  echo "note: desktop-file-validate is not installed; the desktop entry was not validated"
fi
if command -v lintian >/dev/null 2>&1; then
  lintian --fail-on error,warning "$deb" >"$work/lintian.txt" 2>&1 || {
    cat "$work/lintian.txt"; fail "lintian reports errors or warnings"; }
  echo "lintian: no error, no warning"; cat "$work/lintian.txt"
else
  echo "note: lintian is not installed; the package was not checked by it"
fi
echo "passed"
