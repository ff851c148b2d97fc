#!/usr/bin/env bash
# Installs the build into a fresh prefix and plays the installed program from another folder:
# it must find the content installed beside it (not the source tree's), also after the whole
# prefix has been moved.
#   installed-program.sh BUILD_DIR CMAKE HAS_DESKTOP(0|1)
set -euo pipefail
build="$1"
cmake="$2"
has_desktop="$3"

scratch="$(mktemp -d "${TMPDIR:-/tmp}/ringboard-install-XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
prefix="$scratch/prefix"
work="$scratch/elsewhere"
mkdir -p "$work"

fail() {
  echo "FAIL: $*" >&2
  for f in "$work"/out.txt "$work"/err.txt; do
    [ -f "$f" ] && { echo "--- $f" >&2; cat "$f" >&2; }
  done
  exit 1
}

"$cmake" --install "$build" --prefix "$prefix" >"$scratch/install.log" || { cat "$scratch/install.log" >&2; fail "install"; }
[ -x "$prefix/bin/ringboard" ] || fail "no $prefix/bin/ringboard"
[ -f "$prefix/share/ringboard/content/GameSettings.json" ] || fail "no content under $prefix/share/ringboard"

# The desktop's files: the menu entry and the software centre's record are valid, the icon is there
# in every size of the theme, the manual pages and the completion are in place.
share="$prefix/share"
desktop="$share/applications/org.ringboard.Ringboard.desktop"
metainfo="$share/metainfo/org.ringboard.Ringboard.metainfo.xml"
[ -f "$desktop" ] || fail "no menu entry"
desktop-file-validate "$desktop" || fail "desktop-file-validate $desktop"
grep -qx 'Categories=Game;LogicGame;' "$desktop" || fail "the menu entry is not in Game;LogicGame"
grep -qx 'Icon=ringboard' "$desktop" || fail "the menu entry names another icon"
[ -f "$metainfo" ] || fail "no metainfo"
appstreamcli validate --no-net "$metainfo" >"$scratch/appstream.log" || { cat "$scratch/appstream.log" >&2; fail "appstreamcli validate"; }
if [ "$has_desktop" = 1 ]; then
  for size in 16 22 24 32 48 64 128 256 512; do
    icon="$share/icons/hicolor/${size}x${size}/apps/ringboard.png"
    [ -f "$icon" ] || fail "no ${size}x${size} icon"
    # the PNG's header: width and height as big-endian numbers at bytes 16 and 20
    [ "$(od -An -tu1 -j16 -N8 "$icon" | tr -s ' ')" = " 0 0 $((size / 256)) $((size % 256)) 0 0 $((size / 256)) $((size % 256))" ] ||
      fail "the ${size}x${size} icon has another size"
  done
fi
for f in man/man6/ringboard.6 man/man1/ringboard-backend.1 bash-completion/completions/ringboard \
         bash-completion/completions/ringboard-backend doc/ringboard/LICENSE doc/ringboard/licences.md \
         doc/ringboard/README.md doc/ringboard/performance.md doc/ringboard/examples/won-level.json; do
  [ -f "$share/$f" ] || fail "no $share/$f"
done
grep -q '^\.TH RINGBOARD-BACKEND "1"' "$share/man/man1/ringboard-backend.1" || fail "the backend's manual page is not section 1"
grep -qF -- '\-\-configs' "$share/man/man1/ringboard-backend.1" || fail "the backend's manual page lacks its options"
[ -x "$prefix/bin/ringboard-backend" ] || fail "no ringboard-backend"
bash -n "$share/bash-completion/completions/ringboard" || fail "the bash completion does not parse"

# Only the installed copy holds this change: its first level becomes the second one (24 rings to
# blast instead of 12), so the level line shows which content was played.
content="$prefix/share/ringboard/content"
cp "$content/levels/Tutorial2.json" "$content/levels/Tutorial1.json"

# Plays one attempt from $work with the program at $1; the content must come from $2.
play() {
  local program="$1" expected="$2"
  (cd "$work" && env -u RINGBOARD_CONTENT_DIR "$program" autoplay --levels 1 --seed 1 --verbose \
    >"$work/out.txt" 2>"$work/err.txt") || fail "autoplay exited $?"
  grep -qF "ringboard: content from $expected (next to the program)" "$work/err.txt" ||
    fail "the content did not come from $expected"
  grep -q '^level 1 Tutorial1: .*/24 rings' "$work/out.txt" || fail "the installed level was not played"
  grep -q '^1 attempt at 1 level: ' "$work/out.txt" || fail "no summary"
}

play "$prefix/bin/ringboard" "$content"

if [ "$has_desktop" = 1 ]; then
  (cd "$work" && env -u RINGBOARD_CONTENT_DIR "$prefix/bin/ringboard" --screenshot shot.png --frames 5 --verbose \
    >"$work/out.txt" 2>"$work/err.txt") || fail "screenshot exited $?"
  grep -qF "ringboard: content from $content (next to the program)" "$work/err.txt" ||
    fail "the screenshot's content did not come from $content"
  [ "$(head -c 4 "$work/shot.png" | tail -c 3)" = PNG ] || fail "no PNG written"
fi

# An install can be moved as a whole: the content is found relative to the program.
mv "$prefix" "$scratch/moved"
play "$scratch/moved/bin/ringboard" "$scratch/moved/share/ringboard/content"
echo "installed program ran from $work"
