#!/usr/bin/env bash
# Runs the README's build-and-install commands exactly as written ("### Installing"), with HOME in
# a scratch folder, then builds the .deb from that build (cpack -G DEB) and checks it without a
# container: its control fields, an install by dpkg into a scratch root, its files there, and the
# programs run from there.
# CI runs it after the tests (.ci/run); it needs the packages of scripts/deps.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
top="$(pwd)"

scratch="$(mktemp -d "${TMPDIR:-/tmp}/ringboard-check-install-XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
fail() { echo "check-install: FAIL: $*" >&2; exit 1; }

# The commands of the README's first sh block under "### Installing", one per line.
commands="$(awk '/^### Installing/ {on = 1; next} on && /^```sh/ {inside = 1; next} inside && /^```/ {exit}
                 inside {print}' README.md)"
[ -n "$commands" ] || fail "README.md has no sh block under ### Installing"
echo "check-install: the README's commands:"
echo "$commands" | sed 's/^/  /'
mkdir -p "$scratch/home"
(export HOME="$scratch/home"; cd "$top" && bash -euo pipefail -c "$commands") >"$scratch/readme.log" 2>&1 ||
  { cat "$scratch/readme.log" >&2; fail "the README's commands"; }
grep -q '^1 attempt at 1 level: ' "$scratch/readme.log" || { cat "$scratch/readme.log" >&2; fail "no autoplay summary"; }
prefix="$scratch/home/.local"
for f in bin/ringboard bin/ringboard-backend share/ringboard/content/GameSettings.json \
         share/applications/org.ringboard.Ringboard.desktop share/metainfo/org.ringboard.Ringboard.metainfo.xml \
         share/icons/hicolor/256x256/apps/ringboard.png share/icons/hicolor/16x16/apps/ringboard.png \
         share/man/man6/ringboard.6 share/man/man1/ringboard-backend.1 \
         share/bash-completion/completions/ringboard share/doc/ringboard/LICENSE share/doc/ringboard/licences.md \
         share/doc/ringboard/examples/won-level.json; do
  [ -e "$prefix/$f" ] || fail "the install has no $f"
done

# The package, made from the README's build.
(cd build/release && cpack -G DEB >"$scratch/cpack.log" 2>&1) || { cat "$scratch/cpack.log" >&2; fail "cpack"; }
deb="$(ls -t build/release/ringboard_*.deb | head -1)"
[ -f "$deb" ] || fail "cpack wrote no .deb"
dpkg-deb --info "$deb" >"$scratch/control.txt"
grep -q '^ Package: ringboard$' "$scratch/control.txt" || fail "the package is not named ringboard"
grep -q '^ Section: games$' "$scratch/control.txt" || fail "the package is not in games"
grep -q '^ Depends: .*libsdl2' "$scratch/control.txt" || { cat "$scratch/control.txt" >&2; fail "no library dependencies"; }
grep -q 'fonts-dejavu-core' "$scratch/control.txt" || fail "the font is not a dependency"
# Installed by dpkg into a scratch root (its own package database; the dependencies are this
# machine's, so they are not asked of the scratch root), or unpacked where dpkg cannot run there.
root="$scratch/root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
force=(--force-depends --force-script-chrootless)
[ "$(id -u)" -eq 0 ] || force+=(--force-not-root)
if dpkg --root="$root" "${force[@]}" -i "$deb" >"$scratch/dpkg.log" 2>&1; then
  dpkg --root="$root" -s ringboard | grep -q '^Status: install ok installed' || fail "dpkg does not list ringboard as installed"
else
  echo "check-install: dpkg cannot install into a scratch root here; the package is unpacked instead" >&2
  cat "$scratch/dpkg.log" >&2
  dpkg-deb -x "$deb" "$root"
fi
for f in usr/bin/ringboard usr/bin/ringboard-backend usr/share/ringboard/content/GameSettings.json \
         usr/share/applications/org.ringboard.Ringboard.desktop usr/share/metainfo/org.ringboard.Ringboard.metainfo.xml \
         usr/share/icons/hicolor/48x48/apps/ringboard.png usr/share/man/man6/ringboard.6 \
         usr/share/doc/ringboard/copyright; do
  [ -e "$root/$f" ] || fail "the package has no /$f"
done
desktop-file-validate "$root/usr/share/applications/org.ringboard.Ringboard.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$root/usr/share/metainfo/org.ringboard.Ringboard.metainfo.xml" || fail "appstreamcli validate"
# The unpacked programs run, on the content the package holds.
"$root/usr/bin/ringboard" --version | grep -q '^ringboard ' || fail "ringboard --version"
"$root/usr/bin/ringboard-backend" --version | grep -q '^ringboard-backend ' || fail "ringboard-backend --version"
(cd "$scratch" && env -u RINGBOARD_CONTENT_DIR SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
   "$root/usr/bin/ringboard" autoplay --levels 1 --seed 1 --verbose >"$scratch/deb-play.txt" 2>&1) ||
  { cat "$scratch/deb-play.txt" >&2; fail "the packaged program does not play"; }
grep -qF "content from $root/usr/share/ringboard/content" "$scratch/deb-play.txt" ||
  { cat "$scratch/deb-play.txt" >&2; fail "the packaged program did not use the packaged content"; }
echo "check-install: the README's install and $(basename "$deb") work"
