#!/usr/bin/python3
"""Re-encrypts the password container seeds for the fuzz build, whose key derivation takes one round
(the real 100,000 would hold each input for a tenth of a second). Each seed that opens under the fuzz
target's password is decrypted with the real derivation and written again, same salt and IV, as
fast-NAME into the corpus folder. Usage: password_containers.py SEEDS OUT"""
import os
import struct
import sys

from cryptography.hazmat.primitives import hashes
from cryptography.hazmat.primitives.ciphers.aead import AESGCM
from cryptography.hazmat.primitives.kdf.pbkdf2 import PBKDF2HMAC

PASSWORD = b"fuzz"
MAGIC = b"KDCMENC\0"


def key(salt, rounds):
    return PBKDF2HMAC(algorithm=hashes.SHA256(), length=32, salt=salt, iterations=rounds).derive(PASSWORD)


def main():
    seeds, out = sys.argv[1], sys.argv[2]
    for name in sorted(os.listdir(seeds)):
        data = open(os.path.join(seeds, name), "rb").read()
        if not data.startswith(MAGIC) or len(data) < 68:
            continue
        head, salt, iv = data[:12], data[12:28], data[28:44]
        (length,) = struct.unpack("<Q", data[44:52])
        body = data[52:]
        try:
            plain = AESGCM(key(salt, 100000)).decrypt(iv, body, None)
        except Exception:
            continue  # a seed under another password stays as it is
        sealed = AESGCM(key(salt, 1)).encrypt(iv, plain, None)
        with open(os.path.join(out, "fast-" + name), "wb") as f:
            f.write(head + salt + iv + struct.pack("<Q", length) + sealed)


if __name__ == "__main__":
    main()
