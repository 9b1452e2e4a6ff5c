#!/usr/bin/env bash
# Builds the module's wheel once (stable ABI, cp311-abi3) with the tools of build/tools, then
# installs that same wheel into a fresh virtual environment for every CPython >= 3.11 on the
# machine and runs the Python suite under each (the tests marked `bounds` under the first only).
# Fails if any run fails. Arguments, if any, go to pytest in place of
# the whole suite (paths relative to client-core/tests).
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/python-tools.sh
ensure_python_tools
wheel=$(build_module_wheel build/python/dist)

# Every CPython >= 3.11: pyenv's versions first, then what is on PATH; one per install.
candidates=()
for dir in "${PYENV_ROOT:-$HOME/.pyenv}"/versions/*/bin; do
  [ -x "$dir/python3" ] && candidates+=("$dir/python3")
done
for name in python3.11 python3.12 python3.13 python3.14 python3.15 python3; do
  path=$(command -v "$name" 2>/dev/null) && candidates+=("$path")
done

declare -A seen=()
interpreters=()
for candidate in "${candidates[@]}"; do
  # A virtual environment's interpreter (build/tools on PATH) stands for its base interpreter.
  info=$("$candidate" -c 'import sys, platform
ok = platform.python_implementation() == "CPython" and sys.version_info >= (3, 11)
base = getattr(sys, "_base_executable", sys.executable)
print(ok, sys.base_prefix, "%d.%d.%d" % sys.version_info[:3], base)' 2>/dev/null) || continue
  read -r ok prefix version base <<<"$info"
  [ "$ok" = True ] || continue
  [ -n "${seen[$prefix]:-}" ] && continue
  seen[$prefix]=1
  interpreters+=("$base:$version")
done
if [ ${#interpreters[@]} -eq 0 ]; then
  echo "no CPython >= 3.11 found" >&2
  exit 1
fi

# The measurements of the native code's bounds on program bytes (marker `bounds`) run under the
# first interpreter only: the same wheel's native code does that work under every interpreter.
failed=()
selection=()
for entry in "${interpreters[@]}"; do
  python=${entry%%:*}
  version=${entry##*:}
  venv=build/python/venv-$version
  echo "=== CPython $version ($python)"
  rm -rf "$venv"
  "$python" -m venv "$venv"
  "$venv/bin/python" -m pip install --quiet --disable-pip-version-check pytest numpy hypothesis protobuf grpcio-tools
  "$venv/bin/python" -m pip install --quiet --disable-pip-version-check --no-deps "$wheel"
  # Run from the tests' folder so that the installed module is the one imported.
  if ! (cd client-core/tests && "../../$venv/bin/python" -m pytest -q -p no:cacheprovider \
        "${selection[@]}" "${@:-.}"); then
    failed+=("$version")
  fi
  [ $# -eq 0 ] && selection=(-m "not bounds")
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "Python suite failed under CPython ${failed[*]}" >&2
  exit 1
fi
echo "Python suite passed under CPython: ${interpreters[*]##*:}"
