#!/usr/bin/env bash
# Writes src/app/start_up_functions.txt: the functions of the app that a start runs until its first
# screen is painted, which the link places together (cmake/StartUpLayout.cmake). Run it after
# changes to what the start does (new screens before the first one, a new service installed at
# start) and commit the list; a stale list costs start-up memory, never correctness.
#
# Starts the app under callgrind (valgrind) in a home of its own, the way bench/startup.sh does,
# after one start that makes its database.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

build_dir="${PONTUM_BUILD_DIR:-build}"
cmake --build "$build_dir" --parallel 3 --target pontum >/dev/null
program="$build_dir/src/app/pontum"
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
mkdir -m 700 "$home/run"
export QT_QPA_PLATFORM=offscreen PONTUM_STARTUP_PROBE=1 HOME="$home" XDG_CONFIG_HOME="$home/config" \
  XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home/run" \
  PONTUM_CONFIG_DIR="$home/config/pontum"
"$program" >/dev/null 2>&1
valgrind --tool=callgrind --demangle=no --callgrind-out-file="$home/profile" "$program" >/dev/null 2>&1

python3 - "$home/profile" "$(basename "$program")" src/app/start_up_functions.txt <<'PY'
import re, sys
profile, program, out = sys.argv[1:]
objects, functions, current, ran = {}, {}, None, []
for line in open(profile):
    m = re.match(r"^(c?ob)=\((\d+)\)(?: (.*))?$", line.rstrip("\n"))
    if m:
        if m.group(3):
            objects[m.group(2)] = m.group(3)
        if m.group(1) == "ob":
            current = objects.get(m.group(2), "")
        continue
    m = re.match(r"^(c?fn)=\((\d+)\)(?: (.*))?$", line.rstrip("\n"))
    if m:
        if m.group(3):
            functions[m.group(2)] = m.group(3)
        if m.group(1) == "fn" and current.rsplit("/", 1)[-1] == program:
            name = re.sub(r"'\d+$", "", functions[m.group(2)])  # callgrind's mark of recursion
            if re.match(r"^[A-Za-z_]", name) and name not in ran:
                ran.append(name)
# Sorted: only which functions are together matters, and a sorted list changes little between runs.
with open(out, "w") as f:
    f.write("\n".join(sorted(ran)) + "\n")
print(f"{len(ran)} functions written to {out}")
PY
