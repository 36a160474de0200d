#!/usr/bin/env bash
# Installs what building and testing need on a Debian machine: the compilers
# (clang with its fuzzer runtime for the fuzz targets, llvm for readable
# sanitizer reports), CMake, GoogleTest, and Python with the dBASE readers
# that the interoperability tests use.
set -euo pipefail
packages=(g++ cmake make libgtest-dev tmux
          clang libclang-rt-14-dev llvm
          python3 python3-dbfread python3-dbf python3-igraph pspp)
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
echo "setup: installing ${packages[*]}"
echo "setup: updating the package lists (apt-get update)"
$sudo apt-get update
echo "setup: installing the packages (apt-get install)"
$sudo apt-get install -y --no-install-recommends "${packages[@]}"
echo "setup: done"
