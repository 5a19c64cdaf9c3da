#!/usr/bin/env bash
# The seeds again under the fuzz build's one-round key derivation (see password_containers.py).
here=$(cd "$(dirname "$0")" && pwd)
exec /usr/bin/python3 "$here/password_containers.py" "$here/fuzz_password_container" "$1"
