# The virtual environment of the project's Python tools, build/tools: CMake, Ninja,
# scikit-build-core and the test packages. Nothing is installed into the system interpreter,
# which Debian keeps externally managed (and without pip). Sourced from the repository root by
# the other scripts:
#
#     source scripts/python-tools.sh
#     ensure_python_tools          # makes build/tools if it is missing or out of date
#     "$python_tools/bin/cmake" ...
#
# The environment is made from the base interpreter of the first `python3` on PATH, which needs
# its venv module (Debian: python3-venv).

python_tools=build/tools
python_tool_packages=("cmake>=3.24" "ninja>=1.10" "scikit-build-core>=0.10" pytest hypothesis
                      protobuf grpcio-tools)

ensure_python_tools() {
  local stamp="$python_tools/packages"
  if [ -x "$python_tools/bin/python" ] &&
     [ "$(cat "$stamp" 2>/dev/null)" = "${python_tool_packages[*]}" ]; then
    return
  fi
  # The base interpreter, also when the python3 on PATH is this environment's own.
  local base
  base=$(python3 -c 'import sys; print(getattr(sys, "_base_executable", sys.executable))')
  rm -rf "$python_tools"
  "$base" -m venv "$python_tools"
  "$python_tools/bin/python" -m pip install --quiet --disable-pip-version-check \
    "${python_tool_packages[@]}"
  echo "${python_tool_packages[*]}" > "$stamp"
}

# Builds the module's wheel (stable ABI, cp311-abi3) with the tools into the folder $1, emptied
# first, and prints the wheel's path.
build_module_wheel() {
  local dist=$1
  rm -rf "$dist"
  PATH="$PWD/$python_tools/bin:$PATH" "$python_tools/bin/python" -m pip wheel . --quiet \
    --disable-pip-version-check --no-deps --no-build-isolation -w "$dist" >&2
  ls "$dist"/zarnel_client_core-*-cp311-abi3-*.whl
}
