# Sourced by the scripts that run tests: the offscreen platform, and a private runtime folder and
# temporary folder of this run's own, removed when the sourcing script exits. Whatever a test
# leaves in "$TMPDIR" is a fault of that test.
export QT_QPA_PLATFORM=offscreen
# Folders the tests make are their owner's to write, as on a usual desktop, whatever mask the run
# was started with: the app refuses a data folder every user may write.
umask 022
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir -m 700 "$scratch/run" "$scratch/tmp"
export XDG_RUNTIME_DIR="$scratch/run"
export TMPDIR="$scratch/tmp"
