#!/usr/bin/env bash
# Installs the system libraries and build tools on a fresh Debian machine (run as root).
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
apt-get update
apt-get install -y --no-install-recommends \
  g++ pkg-config python3-dev python3-venv \
  libgmp-dev libsecp256k1-dev libsodium-dev \
  libgtest-dev libgmock-dev libbenchmark-dev \
  clang-16 libclang-rt-16-dev
python3 -m pip install --quiet --upgrade "cmake>=3.24" ninja "scikit-build-core>=0.10" pytest hypothesis protobuf grpcio-tools
