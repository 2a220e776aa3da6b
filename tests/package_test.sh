#!/usr/bin/env bash
# Builds the Debian package of a build directory with cpack, has lintian
# check it (no error), unpacks it into a scratch root and runs what it holds:
# both programs' --version, man -l on both pages, the stripped programs, the
# help file, the bash completion, the copyright and the changelog.
# usage: package_test.sh BUILD_DIR
set -u
build=$(realpath "$1")
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
deb="$build/velmora_${version}_$(dpkg --print-architecture).deb"
rm -f "$deb"
(cd "$build" && cpack -G DEB >"$scratch/cpack.log" 2>&1) || { cat "$scratch/cpack.log"; fail "cpack -G DEB"; exit 1; }
[ -f "$deb" ] || { fail "cpack made no $(basename "$deb")"; ls "$build"/*.deb; exit 1; }

root_flag=()
[ "$(id -u)" -ne 0 ] || root_flag=(--allow-root)
lintian "${root_flag[@]}" --fail-on error "$deb" >"$scratch/lintian.txt" 2>&1 || { cat "$scratch/lintian.txt"; fail "lintian finds errors"; }

depends=$(dpkg-deb -f "$deb" Depends)
[[ $depends == *libc6* && $depends == *libstdc++6* ]] || fail "Depends from dpkg-shlibdeps missing: '$depends'"

root="$scratch/root"
dpkg-deb -x "$deb" "$root" || { fail "dpkg-deb -x"; exit 1; }
for f in usr/bin/velmora usr/bin/velmora-tool usr/share/velmora/VELMORA.HLP \
         usr/share/man/man1/velmora.1.gz usr/share/man/man1/velmora-tool.1.gz \
         usr/share/bash-completion/completions/velmora-tool \
         usr/share/doc/velmora/copyright usr/share/doc/velmora/changelog.gz; do
    [ -f "$root/$f" ] || fail "not in the package: /$f"
done
grep -q "^Copyright: 2026-2027 The Household VELMORA developers$" "$root/usr/share/doc/velmora/copyright" ||
    fail "the copyright does not name the developers"
for program in velmora velmora-tool; do
    file "$root/usr/bin/$program" | grep -q ", stripped" || fail "$program is not stripped: $(file "$root/usr/bin/$program")"
    said=$("$root/usr/bin/$program" --version)
    [ "$said" = "$program $version" ] || fail "$program --version says '$said'"
    page="$root/usr/share/man/man1/$program.1.gz"
    MANWIDTH=80 MANPAGER=cat man --warnings -l "$page" >"$scratch/page.txt" 2>"$scratch/warnings.txt" || fail "man -l $program.1.gz"
    [ ! -s "$scratch/warnings.txt" ] || { fail "man warns about $program.1.gz"; cat "$scratch/warnings.txt"; }
    grep -q "^NAME" "$scratch/page.txt" && grep -q "velmora $version" "$scratch/page.txt" ||
        fail "the page of $program does not show its NAME and version"
done

[ "$failures" -eq 0 ]
