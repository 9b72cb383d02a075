"""The score file's rows as the game writes them: 16 bytes of name, then
the score in two bytes, low first."""

import struct


def read_rows(path):
    """The rows the file holds: five, or fewer when some are empty."""
    data = open(path, "rb").read()
    assert len(data) <= 90 and len(data) % 18 == 0, "hiscores.bin is %d bytes" % len(data)
    rows = []
    for i in range(len(data) // 18):
        record = data[18 * i:18 * i + 18]
        rows.append((record[:16].split(b"\0")[0].decode("ascii"), struct.unpack("<H", record[16:])[0]))
    return rows
