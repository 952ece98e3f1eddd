#!/usr/bin/env bash
# Installs the build into a fresh prefix and checks what the desktop will find there.
# Usage: install_test.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d "${TMPDIR:-/tmp}/tolve-prefix-XXXXXX")
trap 'rm -rf "$prefix"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null

[ -x "$prefix/bin/tolve" ] || fail "no program in bin"
entry="$prefix/share/applications/com.tolve.app.desktop"
[ -f "$entry" ] || fail "no desktop entry"
desktop-file-validate "$entry" || fail "the desktop entry does not validate"
grep -qx "Exec=$prefix/bin/tolve %f" "$entry" || fail "Exec does not name the installed program: $(grep ^Exec= "$entry")"
grep -qx "MimeType=text/markdown;text/x-markdown;text/plain;" "$entry" || fail "no Markdown and text file types"
grep -qx "Icon=com.tolve.app" "$entry" || fail "no icon name"
for icon in scalable/apps/com.tolve.app.svg 64x64/apps/com.tolve.app.png; do
  [ -s "$prefix/share/icons/hicolor/$icon" ] || fail "no icon $icon"
done
[ -f "$prefix/share/mime/packages/com.tolve.app.xml" ] || fail "no MIME type definition"

# The caches a file manager reads were brought up to date where their tools exist.
if command -v update-desktop-database >/dev/null; then
  grep -q "^text/markdown=.*com.tolve.app.desktop" "$prefix/share/applications/mimeinfo.cache" ||
    fail "Markdown files are not associated with the entry"
fi
if command -v update-mime-database >/dev/null; then
  grep -q '\*\.md' "$prefix/share/mime/globs2" || fail "the MIME database does not know *.md"
fi

# Version and help print and end without a window (no display here).
version=$(env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/tolve" --version) || fail "--version failed"
[ "$version" = "tolve 1.0.3" ] || fail "--version printed: $version"
help=$(env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/tolve" --help) || fail "--help failed"
grep -q -- "--version" <<<"$help" || fail "--help printed: $help"
echo "installed and validated in a temporary prefix"
