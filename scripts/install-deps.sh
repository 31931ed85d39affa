#!/usr/bin/env bash
# Installs what the build needs and is missing: Debian packages, then the QuickJS sources.
# Only what the build, the tests or the app use today: a package for a feature still to come is
# added by the change that first uses it.
# Idempotent: on a ready machine it only asks dpkg and checks one checksum.
#   --fuzz  also clang with its libFuzzer and sanitizer runtimes (scripts/fuzz.sh); CI's build and
#           tests do not need them.
#   --app   only what building and starting the app needs (./run.sh): not the test servers,
#           which need Node.js 20 or later.
set -euo pipefail

root_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

packages=(
  build-essential cmake ninja-build ccache pkg-config lld
  qt6-base-dev qt6-base-dev-tools libgl-dev libxkbcommon-dev
  qcoro-qt6-dev nlohmann-json3-dev qtkeychain-qt6-dev
  libsodium-dev libsqlite3-dev zlib1g-dev libssl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-multimedia-dev
  fonts-dejavu-core fonts-material-design-icons-iconfont
  qt6-svg-dev libzxing-dev fonts-urw-base35 poppler-utils
  curl ca-certificates xz-utils
  dbus-daemon gnome-keyring libsecret-1-0
)
app_only=false
case "${1:-}" in
  --fuzz) packages+=(clang libclang-rt-14-dev) ;;
  --app) app_only=true ;;
esac

sudo_cmd=()
[[ "$(id -u)" -eq 0 ]] || sudo_cmd=(sudo)

missing=()
for p in "${packages[@]}"; do
  status="$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)"
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "install-deps: installing ${missing[*]}"
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# QuickJS sources: the upstream release tarball as Debian's archive keeps it for its stable
# release's source package (bookworm has no QuickJS package; the pool file is fixed by its
# checksum, so the transport adds nothing we rely on).
qjs_version="2025.04.26"
qjs_sha256="ec81da5b3249ed648dbc7df4a1654988910e66a118d9b71cb63534216efcfbbe"
qjs_url="https://deb.debian.org/debian/pool/main/q/quickjs/quickjs_${qjs_version}.orig.tar.xz"
deps_dir="$root_dir/.deps"
qjs_dir="$deps_dir/quickjs"
if [[ ! -f "$qjs_dir/.ok-$qjs_version" ]]; then
  mkdir -p "$deps_dir"
  tmp="$(mktemp -d "$deps_dir/tmp.XXXXXX")"
  trap 'rm -rf "$tmp"' EXIT
  tarball="$tmp/quickjs.tar.xz"
  curl -fsSL --retry 3 -o "$tarball" "$qjs_url"
  actual="$(sha256sum "$tarball" | cut -d' ' -f1)"
  if [[ "$actual" != "$qjs_sha256" ]]; then
    echo "install-deps: checksum mismatch for quickjs_${qjs_version}.orig.tar.xz ($actual)" >&2
    exit 1
  fi
  mkdir "$tmp/src"
  tar -xJf "$tarball" -C "$tmp/src" --strip-components=1
  rm -rf "$qjs_dir"
  mv "$tmp/src" "$qjs_dir"
  touch "$qjs_dir/.ok-$qjs_version"
fi

if [[ "$app_only" == true ]]; then
  exit 0
fi

# The OData server's packages come from the npm registry (npm comes with the machine's Node.js;
# Debian's npm package conflicts with it, so it is installed only when absent).
if ! command -v npm >/dev/null 2>&1; then
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends npm
fi

# The test servers need Node.js 20 or later; older versions install them with only a warning and
# then fail at run time. Debian 12's own nodejs package is 18.
node_major="$(node -p 'process.versions.node.split(".")[0]' 2>/dev/null || echo 0)"
if (( node_major < 20 )); then
  echo "install-deps: the test servers need Node.js 20 or later; this machine has" \
    "$(node --version 2>/dev/null || echo 'no Node.js')." >&2
  echo "install-deps: install Node.js 20 (for example from nodejs.org or the NodeSource packages)," \
    "make sure 'node' and 'npm' on the PATH are that version, then run this again." >&2
  exit 1
fi

# The OData server the connector tests run against (tests/odata_server), installed from the npm
# registry exactly as its lock file pins it, into its ignored node_modules. Install scripts are
# skipped: nothing is compiled, the server keeps its data in the pure sql.js database.
odata_dir="$root_dir/tests/odata_server"
odata_stamp="$odata_dir/node_modules/.pontum-lock-sha256"
odata_lock_sum="$(sha256sum "$odata_dir/package-lock.json" | cut -d' ' -f1)"
if [[ ! -f "$odata_stamp" || "$(cat "$odata_stamp")" != "$odata_lock_sum" ]]; then
  echo "install-deps: installing the OData test server"
  (cd "$odata_dir" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
  echo "$odata_lock_sum" > "$odata_stamp"
fi

# The OpenAPI validator the generation tests check the written documents with
# (tests/openapi_validator: @apidevtools/swagger-parser, pinned by its lock file), from the npm
# registry into its ignored node_modules, the same way as the OData server. Pure JavaScript.
validator_dir="$root_dir/tests/openapi_validator"
validator_stamp="$validator_dir/node_modules/.pontum-lock-sha256"
validator_lock_sum="$(sha256sum "$validator_dir/package-lock.json" | cut -d' ' -f1)"
if [[ ! -f "$validator_stamp" || "$(cat "$validator_stamp")" != "$validator_lock_sum" ]]; then
  echo "install-deps: installing the OpenAPI validator"
  (cd "$validator_dir" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
  echo "$validator_lock_sum" > "$validator_stamp"
fi
