# Sourced after checks.sh: a print server of the test's own and stand-in
# printers for it. Never the machine's cupsd: everything lives below
# $cups_root (ServerRoot, spool, cache, state, logs, the programs it runs),
# it listens on one free port of 127.0.0.1 only, runs in the foreground and
# is stopped by its PID when the script ends.
#
#   $cups_base                a scratch directory the lp user can enter, for
#                             the files the server's filters must reach
#   listener_start NAME       a byte_listener recording into $work/NAME.bytes;
#                             its port in $work/NAME.port
#   cupsd_filter PROGRAM      links a filter program where the server runs
#                             its filters (before cupsd_start)
#   cupsd_mime FILE...        copies mime.types / mime.convs files into ServerRoot
#                             (before cupsd_start)
#   cupsd_start               starts the server; CUPS_SERVER points at it
#   cupsd_log                 the server's error log, for a failure's report
#
# cupsd runs filters and backends as the lp user: $work is made enterable
# for it (a mktemp directory is 0700); when a directory above it is private
# (a TMPDIR in a home directory), the server's tree goes below /tmp.

cups_pids=
cups_base=
cups_cleanup() {
    for pid in $cups_pids; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in $cups_pids; do
        wait "$pid" 2>/dev/null || true
    done
    [ -n "$cups_base" ] && [ "$cups_base" != "$work" ] && rm -rf "$cups_base"
    rm -rf "$work"
}
trap cups_cleanup EXIT

chmod 0755 "$work"
if setpriv --reuid=lp --regid=lp --clear-groups test -x "$work" 2>/dev/null; then
    cups_base=$work
else
    cups_base=$(mktemp -d /tmp/tb-cups.XXXXXX)
    chmod 0755 "$cups_base"
fi
cups_root=$cups_base/cups
mkdir -p "$cups_root/conf" "$cups_root/spool/tmp" "$cups_root/cache" "$cups_root/state" \
    "$cups_root/log" "$cups_root/bin/backend" "$cups_root/bin/filter" "$cups_root/bin/daemon"
chmod 0755 "$cups_root" "$cups_root/bin" "$cups_root/bin/backend" "$cups_root/bin/filter" "$cups_root/bin/daemon"
# From CUPS's own programs: the helper that starts every filter and backend,
# and the socket backend that a queue for a network printer uses.
for prog in daemon/cups-exec backend/socket; do
    [ -x "/usr/lib/cups/$prog" ] && cp "/usr/lib/cups/$prog" "$cups_root/bin/$prog"
done

# A free port of 127.0.0.1: one a listener was given, released again (the
# window before cupsd takes it is short).
free_port() {
    listener_start free-port >/dev/null || return 1
    pid=${cups_pids##* }
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    cups_pids=${cups_pids% *}
    listener_port free-port
}

listener_start() {
    rm -f "$work/$1.port"
    "${TB_TEST_TOOLS:?}/byte_listener" "$work/$1.port" "$work/$1.bytes" 2>>"$work/$1.log" &
    cups_pids="$cups_pids $!"
    i=0
    while [ ! -s "$work/$1.port" ] && [ $i -lt 100 ]; do
        sleep 0.05
        i=$((i + 1))
    done
    [ -s "$work/$1.port" ] || { echo "byte_listener did not start: $(cat "$work/$1.log")"; return 1; }
    : >"$work/$1.bytes"
    chmod 0644 "$work/$1.bytes"
}

listener_port() { cat "$work/$1.port"; }

cupsd_filter() {
    ln -s "$1" "$cups_root/bin/filter/"
}

cupsd_mime() {
    for f in "$@"; do cp "$f" "$cups_root/conf/"; done
}

cupsd_log() { cat "$cups_root/log/error_log" 2>/dev/null; }

# Starts cupsd; on failure prints why and returns 1 (the caller's test fails).
cupsd_start() {
    cupsd_bin=$(command -v cupsd || echo /usr/sbin/cupsd)
    if [ ! -x "$cupsd_bin" ]; then
        echo "cupsd is not installed (the cups-daemon package): the print server tests cannot run"
        return 1
    fi
    cups_port=$(free_port)
    cat >"$cups_root/conf/cupsd.conf" <<EOF
LogLevel debug
MaxLogSize 0
Listen 127.0.0.1:$cups_port
Browsing No
WebInterface No
DefaultAuthType None
DefaultShared No
JobRetryLimit 0
PreserveJobFiles No
<Location />
  Order allow,deny
  Allow from 127.0.0.1
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
    cat >"$cups_root/conf/cups-files.conf" <<EOF
ServerRoot $cups_root/conf
RequestRoot $cups_root/spool
TempDir $cups_root/spool/tmp
CacheDir $cups_root/cache
StateDir $cups_root/state
ServerBin $cups_root/bin
ErrorLog $cups_root/log/error_log
AccessLog $cups_root/log/access_log
PageLog $cups_root/log/page_log
Printcap $cups_root/printcap
FileDevice Yes
Sandboxing relaxed
User lp
Group lp
SystemGroup root
EOF
    # No SNMP community: the socket backend then asks no supply levels of
    # the listeners (each query would wait 4 s for an answer).
    printf 'Community\n' >"$cups_root/conf/snmp.conf"
    "$cupsd_bin" -f -c "$cups_root/conf/cupsd.conf" -s "$cups_root/conf/cups-files.conf" \
        >"$cups_root/log/cupsd.out" 2>&1 &
    cups_pid=$!
    cups_pids="$cups_pids $cups_pid"
    CUPS_SERVER=127.0.0.1:$cups_port
    export CUPS_SERVER
    i=0
    while [ $i -lt 100 ]; do
        if ! kill -0 "$cups_pid" 2>/dev/null; then
            echo "cupsd could not start: $(cat "$cups_root/log/cupsd.out") $(cupsd_log | tail -n 5)"
            return 1
        fi
        lpstat -r >/dev/null 2>&1 && return 0
        sleep 0.1
        i=$((i + 1))
    done
    echo "cupsd did not answer on 127.0.0.1:$cups_port: $(cupsd_log | tail -n 5)"
    return 1
}
