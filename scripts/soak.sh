#!/usr/bin/env bash
# Soak run, by hand (not part of the test suite): the program in a real X
# window (Xvfb), driven through every screen a user reaches by keys and
# clicks, the same route N times; resident memory and open file
# descriptors are sampled every 50 rounds into a CSV.
#
#   ./scripts/soak.sh            # 500 rounds
#   ./scripts/soak.sh 100        # 100 rounds
#
# VELORIN_SOAK_BINARY   the program to run (default build/app/velorin); it is
#                       run from a copy, so a rebuild meanwhile does not touch it
# VELORIN_SOAK_OUT      where the CSV and the last screen go (default build/soak)
# VELORIN_NICE          niceness of everything it starts (e.g. 15 on a shared machine)
# VELORIN_SOAK_SHOTS    when set, the screen after each step of the first round
#                       is kept (round1-NN.xwd in the output folder) to check
#                       the route against the content at hand
# VELORIN_SOAK_MINUTES  stop after the round that passes this many minutes (a
#                       round takes 10 to 20 s on a busy two-core machine)
#
# The route (one round): a category three levels down, a post in it, the
# feed reader from the post's feed link (the link's host is not reachable,
# so the reader shows its error) and then a feed served on this machine;
# the library, an author, a book searched in its text, its footnotes; the
# prayer book and a topic; the search screen with a query and a hit opened;
# history and bookmarks; settings; back to the first screen after each.
# The coordinates are those of the development content in Persian (the
# first start's language), light theme, window 1000 x 880.
#
# Fails when the program dies, when the first screen cannot be reached
# again, or when memory or descriptors keep growing: from the sample at
# round 100 (a fifth of the run when shorter) to the last, resident memory
# may grow by at most 10 MB and descriptors by at most 10. The first rounds
# fill what is filled once (the search index is built, QML components, fonts,
# pictures and SQLite's page cache are loaded); after them, opening and
# closing the same screens again holds nothing new, so 10 MB over 400 rounds
# (25 kB a round) is room for noise of the allocator, not for a screen,
# model or document kept per round. A descriptor kept per round would add
# hundreds.
#
# Nothing leaves the machine: the program runs in a network namespace of its
# own that has only the loopback device (where the feed is served).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
rounds="${1:-500}"

if [ -z "${VELORIN_SOAK_INSIDE:-}" ]; then
  bash scripts/deps.sh --soak
  binary="${VELORIN_SOAK_BINARY:-$root/build/app/velorin}"
  [ -x "$binary" ] || { echo "no program at $binary (build it: ./scripts/build.sh)"; exit 1; }
  ns=(unshare --net)
  [ "$(id -u)" -ne 0 ] && ns=(unshare --net --map-root-user)
  exec "${ns[@]}" env VELORIN_SOAK_INSIDE=1 VELORIN_SOAK_BINARY="$binary" bash "$0" "$@"
fi

ip link set lo up
run=()
[ -n "${VELORIN_NICE:-}" ] && run=(nice -n "$VELORIN_NICE")
out="${VELORIN_SOAK_OUT:-$root/build/soak}"
mkdir -p "$out"
csv="$out/soak.csv"
work=$(mktemp -d)
app_pid="" xvfb_pid="" feed_pid=""
cleanup() {
  for p in $app_pid $feed_pid $xvfb_pid; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The program from a copy, with a home of its own (fresh preferences,
# content copy and search index).
cp "$VELORIN_SOAK_BINARY" "$work/velorin"
mkdir -p "$work/home" "$work/run"
chmod 700 "$work/run"

# A free display.
display=""
for d in $(seq 90 199); do
  if [ ! -e "/tmp/.X$d-lock" ] && [ ! -e "/tmp/.X11-unix/X$d" ]; then display=":$d"; break; fi
done
[ -n "$display" ] || { echo "no free X display"; exit 1; }
"${run[@]}" Xvfb "$display" -screen 0 1100x900x24 -nolisten tcp -noreset > "$work/xvfb.log" 2>&1 &
xvfb_pid=$!
export DISPLAY="$display"
for _ in $(seq 300); do xdpyinfo > /dev/null 2>&1 && break; sleep 0.1; done
xdpyinfo > /dev/null 2>&1 || { echo "Xvfb did not start on $display"; cat "$work/xvfb.log"; exit 1; }
setxkbmap us

port=$((20000 + RANDOM % 20000))
"${run[@]}" python3 -m http.server --bind 127.0.0.1 --directory "$root/tests/support/feeds" "$port" \
  > "$work/feed.log" 2>&1 &
feed_pid=$!

HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" \
  XDG_CACHE_HOME="$work/home/.cache" XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=xcb \
  "${run[@]}" "$work/velorin" > "$out/program.log" 2>&1 &
app_pid=$!

window=""
for _ in $(seq 300); do
  window=$(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | head -n 1 || true)
  [ -n "$window" ] && break
  if ! kill -0 "$app_pid" 2>/dev/null; then
    echo "the program ended at start"
    cat "$out/program.log"
    kill -0 "$xvfb_pid" 2>/dev/null || { echo "(Xvfb ended too)"; cat "$work/xvfb.log"; }
    exit 1
  fi
  sleep 0.1
done
[ -n "$window" ] || { echo "no window"; exit 1; }
xdotool windowmove "$window" 0 0 windowsize "$window" 1000 880
sleep 0.5
xdotool windowfocus "$window"

# --- seeing and acting -------------------------------------------------------

look="$work/soak-look"
cc -O2 -o "$look" "$root/scripts/soak-look.c" -lX11
# The first screen: the green of the first tile under a light bar.
at_home() { [ "$("$look" pixels 845,430 500,27)" = "2c6a51 fff9ee" ]; }
stalls=0
# Runs an action (xdotool arguments), waits until the screen changes (at
# most 6 s; counted as a stall otherwise) and then until it settles.
go() {
  local before rc=0
  before=$("$look" hash)
  xdotool "$@"
  "$look" after "$before" 6000 || rc=$?
  [ "$rc" -eq 0 ] || stalls=$((stalls + 1))
  if [ -n "${VELORIN_SOAK_SHOTS:-}" ] && [ "${round:-0}" -eq 1 ]; then
    shot=$((shot + 1))
    xwd -root -silent > "$out/round1-$(printf %02d "$shot").xwd"
  fi
}
shot=0
click() { go mousemove "$1" "$2" click 1; }
# Persian text through the Persian layout (xdotool's own remapping drops
# letters of other scripts).
type_fa() {
  setxkbmap ir
  xdotool type --delay 40 "$1"
  setxkbmap us
}
off_route=0
# Back to the first screen: Escape pops one screen, closes one sheet or
# ends a search in a text; the first screen takes no notice of it.
home() {
  local i
  for i in $(seq 6); do xdotool key Escape; sleep 0.1; done
  for i in $(seq 30); do
    at_home && return 0
    [ $((i % 5)) -eq 0 ] && xdotool key Escape
    sleep 0.2
  done
  return 1
}
alive() {
  kill -0 "$app_pid" 2>/dev/null || { echo "the program died in round $1"; tail -n 30 "$out/program.log"; exit 1; }
}

route() {
  # A category three levels down, a post, its feed link, a local feed.
  click 375 457
  click 500 280
  click 500 282
  click 500 397
  go mousemove 500 500 click --repeat 15 --delay 20 5
  click 722 549
  xdotool mousemove 528 150 click 1 key ctrl+a
  xdotool type --delay 10 "http://127.0.0.1:$port/persian.xml"
  go key Return
  home || return 1
  # The library, an author, a book searched in its text, its footnotes.
  click 623 457
  click 700 234
  click 893 380
  xdotool mousemove 500 160 click 1
  type_fa "سوره"
  go key Return
  click 107 845
  home || return 1
  # The prayer book and a topic.
  click 127 457
  click 500 295
  home || return 1
  # The search screen, a query, a hit.
  go key ctrl+k
  type_fa "نماز"
  go key Return
  click 500 200
  home || return 1
  # History and bookmarks; settings.
  go key ctrl+h
  home || return 1
  go key ctrl+comma
  home
}

# --- the run ------------------------------------------------------------------

for _ in $(seq 600); do at_home && break; alive 0; sleep 0.1; done
at_home || { echo "the first screen did not come"; exit 1; }
sleep 1

echo "round,seconds,rss_kb,fds,stalls,off_route" > "$csv"
start=$(date +%s)
sample() {
  local rss fds
  rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$app_pid/status")
  fds=$(ls "/proc/$app_pid/fd" | wc -l)
  echo "$1,$(($(date +%s) - start)),$rss,$fds,$stalls,$off_route" | tee -a "$csv"
}
sample 0
done_rounds=0
for r in $(seq "$rounds"); do
  round=$r
  alive "$r"
  if ! route; then
    off_route=$((off_route + 1))
    home || { echo "round $r: the first screen cannot be reached again"; exit 1; }
  fi
  alive "$r"
  done_rounds=$r
  late=0
  [ -n "${VELORIN_SOAK_MINUTES:-}" ] && [ $(($(date +%s) - start)) -ge $((VELORIN_SOAK_MINUTES * 60)) ] && late=1
  if [ $((r % 50)) -eq 0 ] || [ "$r" -eq "$rounds" ] || [ "$late" -eq 1 ]; then sample "$r"; fi
  if [ "$late" -eq 1 ]; then
    echo "stopped after round $r: the time limit of $VELORIN_SOAK_MINUTES minutes"
    break
  fi
done
xwd -root -silent > "$out/last-screen.xwd"

# --- the verdict --------------------------------------------------------------

from=100
[ "$done_rounds" -lt 500 ] && from=$(( (done_rounds / 5) / 50 * 50 ))
python3 - "$csv" "$from" <<'EOF'
import csv, sys
rows = [r for r in csv.DictReader(open(sys.argv[1]))]
start = int(sys.argv[2])
base = next((r for r in rows if int(r["round"]) >= start), rows[0])
last = rows[-1]
rss = [int(r["rss_kb"]) for r in rows]
fds = [int(r["fds"]) for r in rows]
print("RSS kB: first %d, at round %s %d, last %d, max %d" % (rss[0], base["round"], int(base["rss_kb"]), rss[-1], max(rss)))
print("fds: first %d, at round %s %d, last %d, max %d" % (fds[0], base["round"], int(base["fds"]), fds[-1], max(fds)))
print("stalls %s, rounds off the route %s" % (last["stalls"], last["off_route"]))
grow_kb = int(last["rss_kb"]) - int(base["rss_kb"])
grow_fds = int(last["fds"]) - int(base["fds"])
bad = []
if grow_kb > 10 * 1024:
    bad.append("memory grew by %d kB after round %s (bound 10240 kB)" % (grow_kb, base["round"]))
if grow_fds > 10:
    bad.append("descriptors grew by %d after round %s (bound 10)" % (grow_fds, base["round"]))
for b in bad:
    print("FAIL:", b)
sys.exit(1 if bad else 0)
EOF
