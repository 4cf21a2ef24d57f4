#!/usr/bin/env python3
"""Writes PLAIN encrypted into CONTAINER at OFFSET as dm-crypt would, under a
volume key given in hex: aes-xts-plain64 or aes-cbc-essiv:sha256, sectors of
SECTOR bytes, each sector's IV its byte offset into the segment over 512.

Usage: encrypt_payload.py CONTAINER OFFSET SECTOR CIPHER KEY_HEX PLAIN
"""
import hashlib
import struct
import sys

from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes


def encrypt_sector(cipher, key, number, data):
    if cipher == "aes-xts-plain64":
        tweak = struct.pack("<Q", number) + bytes(8)
        enc = Cipher(algorithms.AES(key), modes.XTS(tweak)).encryptor()
    elif cipher == "aes-cbc-essiv:sha256":
        salt = hashlib.sha256(key).digest()
        iv = Cipher(algorithms.AES(salt), modes.ECB()).encryptor().update(struct.pack("<Q", number) + bytes(8))
        enc = Cipher(algorithms.AES(key), modes.CBC(iv)).encryptor()
    else:
        raise SystemExit(f"cipher {cipher} is not made here")
    return enc.update(data) + enc.finalize()


def main():
    container, offset, sector, cipher, key_hex, plain = sys.argv[1:7]
    offset, sector, key = int(offset), int(sector), bytes.fromhex(key_hex)
    data = open(plain, "rb").read()
    if len(data) % sector:
        raise SystemExit("the payload is not whole sectors")
    out = bytearray()
    for at in range(0, len(data), sector):
        out += encrypt_sector(cipher, key, at // 512, data[at:at + sector])
    with open(container, "r+b") as f:
        f.seek(offset)
        f.write(out)


if __name__ == "__main__":
    main()
