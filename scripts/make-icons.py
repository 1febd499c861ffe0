#!/usr/bin/env python3
"""Writes the program's icons: the 32x32 application icon and the 16x16 tray icon as
24-bit ICO files with an all-zero mask, and a PNG of the application icon for the desktop
entry. Only two colours are used: white and the blue-violet ground (R95, G71, B194).

Usage: make-icons.py OUTDIR   (writes MAINICON.ico, tray.ico, grablet.png)
"""
import struct
import sys
import zlib
from pathlib import Path

GROUND = (95, 71, 194)
WHITE = (255, 255, 255)

# A camera: body, viewfinder bump and a lens ring. "X" is white, "." the ground.
TRAY_MARK = [  # columns 2..13, rows 4..11 of the 16x16 picture
    "...XXXX.....",
    "XXXXXXXXXXXX",
    "XXXX....XXXX",
    "XXX..XX..XXX",
    "XXX..XX..XXX",
    "XXXX....XXXX",
    "XXXXXXXXXXXX",
    "XXXXXXXXXXXX",
]

MAIN_MARK = [  # columns 3..28, rows 7..24 of the 32x32 picture
    "......XXXXXXXX............",
    ".....XXXXXXXXXX...........",
    "XXXXXXXXXXXXXXXXXXXXXXXXXX",
    "XXXXXXXXXXXXXXXXXXXXXX..XX",
    "XXXXXXXXX........XXXXX..XX",
    "XXXXXXX............XXXXXXX",
    "XXXXXX....XXXXXX....XXXXXX",
    "XXXXX....XXXXXXXX....XXXXX",
    "XXXXX...XXX....XXX...XXXXX",
    "XXXXX...XXX....XXX...XXXXX",
    "XXXXX...XXX....XXX...XXXXX",
    "XXXXX....XXXXXXXX....XXXXX",
    "XXXXXX....XXXXXX....XXXXXX",
    "XXXXXXX............XXXXXXX",
    "XXXXXXXXX........XXXXXXXXX",
    "XXXXXXXXXXXXXXXXXXXXXXXXXX",
    "XXXXXXXXXXXXXXXXXXXXXXXXXX",
    "XXXXXXXXXXXXXXXXXXXXXXXXXX",
]


def picture(size, mark, left, top):
    rows = [[GROUND] * size for _ in range(size)]
    for y, line in enumerate(mark):
        for x, ch in enumerate(line):
            if ch == "X":
                rows[top + y][left + x] = WHITE
    return rows


def ico(rows):
    size = len(rows)
    pixels = b"".join(
        bytes(c for (r, g, b) in row for c in (b, g, r)) for row in reversed(rows)
    )
    mask = bytes(4 * size)  # one 32-bit row per picture row, every pixel opaque
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 24, 0, 0, 0, 0, 0, 0)
    image = header + pixels + mask
    directory = struct.pack("<HHH", 0, 1, 1) + struct.pack(
        "<BBBBHHII", size, size, 0, 0, 1, 24, len(image), 22
    )
    return directory + image


def png(rows):
    raw = b"".join(b"\0" + bytes(c for px in row for c in px) for row in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    size = len(rows)
    return (
        b"\x89PNG\r\n\x1a\n"
        + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0))
        + chunk(b"IDAT", zlib.compress(raw, 9))
        + chunk(b"IEND", b"")
    )


def main():
    out = Path(sys.argv[1] if len(sys.argv) > 1 else ".")
    out.mkdir(parents=True, exist_ok=True)
    main_rows = picture(32, MAIN_MARK, 3, 7)
    tray_rows = picture(16, TRAY_MARK, 2, 4)
    (out / "MAINICON.ico").write_bytes(ico(main_rows))
    (out / "tray.ico").write_bytes(ico(tray_rows))
    (out / "grablet.png").write_bytes(png(main_rows))


if __name__ == "__main__":
    main()
