#!/usr/bin/env bash
# Draws the project's libraries and their links (build/layers.svg) from CMake's
# dependency graph, leaving out executables and outside packages.
set -euo pipefail
cd "$(dirname "$0")/.."
mkdir -p build/graphviz
# CMake reads these options from the build folder.
cat > build/CMakeGraphVizOptions.cmake <<'OPT'
set(GRAPHVIZ_EXECUTABLES FALSE)
set(GRAPHVIZ_EXTERNAL_LIBS FALSE)
set(GRAPHVIZ_GENERATE_PER_TARGET FALSE)
set(GRAPHVIZ_GENERATE_DEPENDERS FALSE)
OPT
cmake -S . -B build -G Ninja --graphviz=build/graphviz/layers.dot >/dev/null
dot -Tsvg build/graphviz/layers.dot -o build/layers.svg
echo "build/layers.svg"
