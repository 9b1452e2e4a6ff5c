#!/usr/bin/env bash
# Installs what the module needs, installs the module into the virtual environment
# build/example and runs the quickstart example there.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
source scripts/python-tools.sh
ensure_python_tools
wheel=$(build_module_wheel build/example-dist)
venv=build/example
rm -rf "$venv"
python3 -m venv "$venv"
"$venv/bin/python" -m pip install --quiet --disable-pip-version-check "$wheel"
"$venv/bin/python" examples/quickstart.py
