# Sourced by the scripts that run the show on a screen and a sound server of
# their own (tools/test_windows.sh, tools/measure/av_sync.sh). Everything started
# here is stopped on exit, the Wine server before the screen it draws on.
#   start_xvfb VAR DIR [Xvfb options]  an Xvfb screen; its display (":N") in VAR
#   start_pulse DIR                    PulseAudio with a null sink "show_sink",
#                                      its socket in DIR/pulse; exports the
#                                      variables its clients need
pids=()
cleanup() {
  timeout 20 wineserver -k >/dev/null 2>&1 || true
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap cleanup EXIT
start_xvfb() {
  local var=$1 dir=$2 file
  shift 2
  file=$(mktemp "$dir/xvfb.XXXX")
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp "$@" 3>"$file" >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do [ -s "$file" ] && break; sleep 0.1; done
  [ -s "$file" ] || { echo "Xvfb did not start" >&2; exit 1; }
  printf -v "$var" ':%s' "$(head -n 1 "$file")"
}
start_pulse() {
  local dir=$1
  mkdir -p "$dir/pulse"
  export XDG_RUNTIME_DIR=$dir/pulse PULSE_SERVER=unix:$dir/pulse/native
  HOME=$dir/pulse pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
    -L "module-null-sink sink_name=show_sink" \
    -L "module-native-protocol-unix socket=$dir/pulse/native auth-anonymous=1" >"$dir/pulse.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.2; done
  pactl info >/dev/null
}
