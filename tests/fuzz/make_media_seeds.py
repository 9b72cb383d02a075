#!/usr/bin/env python3
"""Writes the seeds of the splash and sound fuzzers: small pictures of every
kind the check takes, the real card, and short sounds of every kind.

Usage: make_media_seeds.py RUN_DIR TGA_SEEDS WAV_SEEDS
"""

import os
import struct
import sys

# Long sounds are cut to this many bytes of data: the fuzzer mutates short
# inputs far faster.
SOUND_SEED_DATA_BYTES = 2000


def tga(kind, map_entries, map_bits, width, height, depth, pixels):
    header = struct.pack("<BBBHHBHHHHBB", 0, 1 if map_entries else 0, kind, 0, map_entries, map_bits,
                         0, 0, width, height, depth, 0x20)
    return header + bytes(range(256))[:map_entries] * (map_bits // 8) + pixels


def wav(channels, bits, rate, data, extra=b""):
    block = channels * bits // 8
    fmt = struct.pack("<HHIIHH", 1, channels, rate, rate * block, block, bits)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + extra + b"data" + struct.pack("<I", len(data)) + data
    return b"RIFF" + struct.pack("<I", len(body)) + body


def cut_sound(sound):
    at = sound.index(b"data")
    length = min(struct.unpack("<I", sound[at + 4:at + 8])[0], SOUND_SEED_DATA_BYTES)
    head = sound[:at] + b"data" + struct.pack("<I", length) + sound[at + 8:at + 8 + length]
    return head[:4] + struct.pack("<I", len(head) - 8) + head[8:]


def main():
    run_dir, tga_dir, wav_dir = sys.argv[1:4]
    os.makedirs(tga_dir, exist_ok=True)
    os.makedirs(wav_dir, exist_ok=True)
    rle_rows = b"".join(bytes([0x80 | 7, y]) for y in range(4))
    tgas = {
        "card.tga": open(os.path.join(run_dir, "allegro.tga"), "rb").read(),
        "mapped.tga": tga(1, 16, 24, 8, 4, 8, bytes(range(32))),
        "mapped_rle.tga": tga(9, 16, 24, 8, 4, 8, rle_rows),
        "grey.tga": tga(3, 0, 0, 4, 4, 8, bytes(16)),
        "grey_rle.tga": tga(11, 0, 0, 8, 4, 8, bytes([7, 1, 2, 3, 4, 5, 6, 7, 8]) + rle_rows[2:]),
        "true16.tga": tga(2, 0, 0, 3, 2, 16, bytes(12)),
        "true24_rle.tga": tga(10, 0, 0, 4, 2, 24, bytes([0x83, 1, 2, 3, 3]) + bytes(12)),
        "true32.tga": tga(2, 0, 0, 2, 2, 32, bytes(16)),
    }
    for name, data in tgas.items():
        open(os.path.join(tga_dir, name), "wb").write(data)
    wavs = {name: cut_sound(open(os.path.join(run_dir, name), "rb").read())
            for name in ("peng.wav", "up.wav", "paper.wav", "orc.wav")}
    wavs["mono8.wav"] = wav(1, 8, 8000, bytes([0x80]) * 64)
    wavs["stereo16.wav"] = wav(2, 16, 44100, bytes(64))
    wavs["listed.wav"] = wav(1, 16, 22050, bytes(32), extra=b"LIST" + struct.pack("<I", 4) + b"INFO")
    for name, data in wavs.items():
        open(os.path.join(wav_dir, name), "wb").write(data)


if __name__ == "__main__":
    main()
