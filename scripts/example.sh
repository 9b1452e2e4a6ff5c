#!/usr/bin/env bash
# Installs what the module needs, installs the module with pip and runs the quickstart example.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
python3 -m pip install .
python3 examples/quickstart.py
