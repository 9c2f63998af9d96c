#!/usr/bin/env bash
# Prepares a machine for building Mirelta: the Debian build tools and a Python
# virtual environment holding ROOT (the PyPI wheel), uproot, pylhe, pyhepmc,
# Pythia 8 (pythia8mc) and Dask.
#
#   MIRELTA_VENV   where the environment lives (default: ~/.cache/mirelta/venv),
#                  outside the checkout so that fresh clones reuse it.
#
# Prints the ROOT prefix (ROOTSYS) on its last line.
set -euo pipefail

ROOT_WHEEL_VERSION=0.1a12      # ROOT 6.40.00; verified with this project
UPROOT_VERSION=5.7.9
# The clients of the event files and the cluster of the shard driver.
PYTHIA_VERSION=8.317.2         # the newest pythia8mc with a binary wheel for Python 3.11
PYLHE_VERSION=2.1.0
DASK_VERSION=2026.11.0
PYHEPMC_VERSION=2.16.1       # reads the HepMC3 files as Key4hep's converters do
VENV=${MIRELTA_VENV:-$HOME/.cache/mirelta/venv}

log() { echo "[setup] $*" >&2; }

# --- Debian packages the build and the tests need -------------------------
need=()
for pkg in cmake g++ make googletest libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev libhepmc3-dev libxsimd-dev zlib1g-dev python3-venv time; do
  dpkg -s "$pkg" >/dev/null 2>&1 || need+=("$pkg")
done
if [ ${#need[@]} -gt 0 ]; then
  log "installing Debian packages: ${need[*]}"
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq >&2
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${need[@]}" >&2
fi

# --- Python environment with ROOT -----------------------------------------
PY=${MIRELTA_PYTHON:-python3}
if [ ! -x "$VENV/bin/python" ]; then
  log "creating virtual environment $VENV"
  mkdir -p "$(dirname "$VENV")"
  "$PY" -m venv "$VENV" >&2
fi
installed=$("$VENV/bin/python" -m pip list --format=freeze --disable-pip-version-check 2>/dev/null || true)
wanted=("ROOT==$ROOT_WHEEL_VERSION" "uproot==$UPROOT_VERSION" "pythia8mc==$PYTHIA_VERSION"
        "pylhe==$PYLHE_VERSION" "pyhepmc==$PYHEPMC_VERSION" "dask==$DASK_VERSION" "distributed==$DASK_VERSION")
missing=()
for w in "${wanted[@]}"; do grep -qix "$w" <<<"$installed" || missing+=("$w"); done
if [ ${#missing[@]} -gt 0 ]; then
  log "installing ${missing[*]} (ROOT alone is about 250 MB)"
  "$VENV/bin/python" -m pip install -q --disable-pip-version-check --only-binary=pythia8mc,pyhepmc \
      "${missing[@]}" >&2
fi

ROOTSYS="$("$VENV/bin/python" -c 'import sysconfig; print(sysconfig.get_paths()["platlib"])')/ROOT"
[ -d "$ROOTSYS" ] || { log "ROOT is not in $ROOTSYS"; exit 1; }

# --- Fix-up of the wheel's relocated paths --------------------------------
# The wheel was configured for a prefix with ROOT in mock_site_packages/ROOT.
# Two places still point there: the CMake package files, which look for
# <site-packages>/../mock_site_packages/ROOT, and the directories compiled
# into libCore, root-config and system.rootrc, which name
# $ROOTSYS/mock_site_packages/ROOT. Links from both back to the real
# installation make every one of those paths valid.
SITE=$(dirname "$ROOTSYS")
link_root() {  # link_root <dir that should hold ROOT> <link target>
  if [ ! -e "$1/ROOT/lib/libCore.so" ]; then
    log "linking $1 -> $2"
    mkdir -p "$(dirname "$1")"
    ln -sfn "$2" "$1"
  fi
  [ -e "$1/ROOT/lib/libCore.so" ] || { log "fix-up of $1 failed"; exit 1; }
}
mkdir -p "$ROOTSYS/mock_site_packages"
[ -e "$ROOTSYS/mock_site_packages/ROOT/lib/libCore.so" ] || ln -sfn .. "$ROOTSYS/mock_site_packages/ROOT"
[ -e "$ROOTSYS/mock_site_packages/ROOT/lib/libCore.so" ] || { log "fix-up of $ROOTSYS failed"; exit 1; }
link_root "$(dirname "$SITE")/mock_site_packages" "$(basename "$SITE")"

echo "$ROOTSYS"
