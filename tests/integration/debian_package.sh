#!/bin/sh
# The Debian package as make package builds it: its name, control fields and
# contents, no lintian errors, and a plot made from the unpacked tree with
# only its usr/bin on PATH and no TB-PLOT.CFG of one's own.
set -eu
dist=${TB_DIST:?}
name=debian-package
. "${TB_SOURCE:?}/tests/support/checks.sh"
build=$(dirname "$dist")
for tool in cpack dpkg-deb dpkg-shlibdeps; do
    command -v $tool >/dev/null || { echo "skip: $tool missing"; exit 77; }
done

version=$(sed -n 's/^project(tbplot VERSION \([0-9.]*\).*/\1/p' "$TB_SOURCE/CMakeLists.txt")
deb=tb-plot_${version}_$(dpkg --print-architecture).deb
cpack --config "$build/CPackConfig.cmake" -B "$work/out" >cpack.log 2>&1 || { cat cpack.log; exit 1; }
check "the package is $deb" "$(cond [ -s "out/$deb" ])"

dpkg-deb -f "out/$deb" Package Depends Recommends Section >control.txt
check "named tb-plot" "$(cond grep -q '^Package: tb-plot$' control.txt)"
check "Depends from the libraries linked" "$(cond grep -q '^Depends: .*libc6 (>= [0-9.]*).*libstdc++6' control.txt)"
# A library the programs load by name (dlopen) is recommended by its package.
for lib in $(grep -rhoE '"lib[A-Za-z0-9_+.-]*\.so\.[0-9]+"' "$TB_SOURCE/src" | tr -d '"' | sort -u); do
    pkg=$(dpkg -S "*/$lib" 2>/dev/null | head -n 1 | cut -d: -f1)
    [ -n "$pkg" ] || continue
    check "$lib, loaded at run time, recommended as $pkg" \
        "$(cond grep -q "^Recommends: \(.*[ ,]\)\?$pkg\([ ,(]\|\$\)" control.txt)"
done

dpkg-deb -x "out/$deb" root
programs=$(cat "$build/programs.txt")
check "usr/bin holds the programs, only them" \
    "$(cond [ "$(ls root/usr/bin | sort)" = "$(printf '%s\n' $programs | sort)" ])"
for f in tb-plot.fnt tb-plot.dat tb-plot.lib tb-plot.cfg tb-doc.exa demoplot.tbx; do
    check "data file $f in /usr/share/tb-plot" "$(cond [ -s "root/usr/share/tb-plot/$f" ])"
done
missing=
for p in $programs; do
    gzip -t "root/usr/share/man/man1/$p.1.gz" 2>/dev/null || missing="$missing $p.1"
    [ -e "root/usr/share/bash-completion/completions/$p" ] || missing="$missing completion:$p"
done
check "a gzipped man page and a completion for every program:$missing" "$(cond [ -z "$missing" ])"
check "tb-plot(5) gzipped" "$(cond gzip -t root/usr/share/man/man5/tb-plot.5.gz)"
doc=root/usr/share/doc/tb-plot
check "copyright with the Hershey acknowledgement" \
    "$(cond grep -q 'originally created by Dr.' "$doc/copyright")"
check "changelog for this version" "$(cond sh -c "gzip -dc '$doc/changelog.gz' | head -n 1 | grep -q '^tb-plot ($version)'")"

# Lintian once, on the normal build's package (a sanitizer build's programs
# are no release).
if grep -q '^TB_SANITIZE:BOOL=ON' "$build/CMakeCache.txt"; then
    echo "skip lintian: sanitizer build"
elif command -v lintian >/dev/null; then
    status=0
    lintian --fail-on error "out/$deb" >lintian.txt 2>&1 || status=$?
    check "lintian reports no errors" "$(cond [ $status -eq 0 ])"
    grep '^E:' lintian.txt || true
fi

# Plots from another directory with nothing but the unpacked usr/bin on PATH.
mkdir elsewhere && cd elsewhere
cp ../root/usr/share/tb-plot/demoplot.tbx plan.tbx
status=0
env -i HOME="$work" PATH="$work/root/usr/bin" tb-vaze batch plan.tbx 2 </dev/null >plot.log 2>&1 || status=$?
check "unpacked: tb-vaze batch plan.tbx 2 exits 0" "$(cond [ $status -eq 0 ])"
check "unpacked: plot.pdf written" "$(cond [ "$(head -c 5 plot.pdf 2>/dev/null)" = "%PDF-" ])"
check "unpacked: the package's plotter table" \
    "$(cond grep -q "plotter table $work/root/usr/share/tb-plot/tb-plot.cfg" plot.log)"
[ $fails -eq 0 ] || cat plot.log
[ $fails -eq 0 ]
