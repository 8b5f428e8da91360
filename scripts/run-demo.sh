# Sourced by scripts/run and scripts/test: the last two steps of the run
# command, in one place so the test runs exactly what the command runs.
#
#   gantro_run_demo BUILD_DIR DEMO_DIR [program arguments...]
#
# Makes the demo data in DEMO_DIR when it holds no data file yet (the demo
# maker built with the programs), stores its machine settings beside it
# (WYNDLE_MACHINE_SETTINGS=DEMO_DIR/settings unless the caller set a root),
# then runs BUILD_DIR/bin/Gantro with the arguments and returns its status.
gantro_run_demo() {
  local build_dir="$1" demo_dir="$2"
  shift 2
  export WYNDLE_MACHINE_SETTINGS="${WYNDLE_MACHINE_SETTINGS:-$demo_dir/settings}"
  mkdir -p "$demo_dir" "$WYNDLE_MACHINE_SETTINGS"
  "$build_dir/bin/gantro-make-demo" "$demo_dir" || return 1
  "$build_dir/bin/Gantro" "$@"
}
