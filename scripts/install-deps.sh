#!/usr/bin/env bash
# Installs the system libraries and compilers on a fresh Debian machine (run as root), then the
# Python tools (CMake, Ninja, scikit-build-core, the test packages) into the virtual
# environment build/tools: the system interpreter gets nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
export DEBIAN_FRONTEND=noninteractive
apt-get update
apt-get install -y --no-install-recommends \
  g++ pkg-config python3-dev python3-venv \
  libgmp-dev libsecp256k1-dev libsodium-dev \
  libgtest-dev libgmock-dev libbenchmark-dev \
  clang-16 libclang-rt-16-dev
source scripts/python-tools.sh
ensure_python_tools
