#!/usr/bin/env python3
"""Writes the seed inputs of the fuzz targets into fuzz/corpus/<target>/.

Symbols are rendered with the zint command-line program (Debian `zint`); the
JPEG seed needs ImageMagick's `convert` and is skipped without it. The seeds
are small on purpose: they only have to lead each target into its readers;
the fuzzer does the rest. Run it again after changing an input layout.
"""
import os
import random
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")


def zint_rows(symbology, data, *extra):
    """The symbol's modules as rows of 0/1 (zint --dump prints hex rows)."""
    out = subprocess.run(["zint", "-b", str(symbology), "-d", data, "--dump", *extra],
                         capture_output=True, text=True, check=True).stdout
    rows = [line.replace(" ", "") for line in out.splitlines() if line.strip()]
    bits = [[int(c) for c in bin(int(r, 16))[2:].zfill(len(r) * 4)] for r in rows]
    # The dump pads each row to whole hex digits: drop columns that are light in every row.
    width = len(bits[0])
    while width > 0 and all(r[width - 1] == 0 for r in bits):
        width -= 1
    return [r[:width] for r in bits]


def runs(row):
    """Run lengths of a module row, starting with a light run (possibly empty)."""
    lengths, colour, count = [], 0, 0
    for module in row:
        if module == colour:
            count += 1
        else:
            lengths.append(count)
            colour, count = module, 1
    lengths.append(count)
    return lengths


def pack_bits(bits):
    data = bytearray((len(bits) + 7) // 8)
    for i, bit in enumerate(bits):
        if bit:
            data[i // 8] |= 1 << (i % 8)
    return bytes(data)


def with_quiet_zone(rows, quiet):
    width = len(rows[0]) + 2 * quiet
    blank = [0] * width
    return [blank] * quiet + [[0] * quiet + r + [0] * quiet for r in rows] + [blank] * quiet


def write(target, name, data):
    folder = os.path.join(ROOT, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def row_seeds():
    # Runs of 1 + byte mod 16 units: a 10-module quiet zone, then the bars.
    for name, symbology, data in [("code128", 20, "Pavonis-128"), ("code93", 25, "PAVONIS93"),
                                  ("itf", 3, "12345678")]:
        lengths = [10] + runs(zint_rows(symbology, data)[0])[1:] + [10]
        write("code128_code93_itf_row", name, bytes([0]) + bytes(n - 1 for n in lengths))
    for name, symbology, data in [("ean13", 13, "400638133393"), ("ean8", 13, "9638507"),
                                  ("upca", 34, "03600029145"), ("upce", 37, "0123456"),
                                  ("ean13-addon", 13, "400638133393+12")]:
        lengths = [10] + runs(zint_rows(symbology, data)[0])[1:] + [10]
        write("upc_ean_row", name, bytes(n - 1 for n in lengths))


def qr_seeds():
    for version, text in [(1, "PAVONIS"), (2, "https://example.org/qr"), (5, "Grüße aus Tōkyō, 0123456789")]:
        rows = zint_rows(58, text, "--vers=%d" % version)
        write("qr_decoder", "grid-v%d" % version, bytes([0x80 | (version - 1)]) + pack_bits(sum(rows, [])))
    # Bit streams for version 1: numeric "01234567", alphanumeric "AC-42", byte "Hi".
    write("qr_decoder", "numeric", bytes([0, 0x10, 0x20, 0x0C, 0x56, 0x61, 0x80, 0xEC, 0x11]))
    write("qr_decoder", "alphanumeric", bytes([0, 0x20, 0x29, 0xCE, 0xE7, 0x21, 0x00, 0xEC]))
    write("qr_decoder", "byte", bytes([0, 0x40, 0x24, 0x86, 0x90, 0xEC, 0x11]))


def datamatrix_seeds():
    for n, (text, extra) in enumerate([("PAVONIS 2026", []), ("12345678901234567890", []),
                                       ("hello world, text mode!", []), ("ABC>DEF*GHI", ["--square"]),
                                       ("Ünïcödé ßtring", [])]):
        rows = zint_rows(71, text, *extra)
        write("datamatrix_decoder", "grid-%d" % n,
              bytes([0x80, len(rows), len(rows[0])]) + pack_bits(sum(rows, [])))
    # ASCII, digit pairs, C40, Text, ANSI X12, EDIFACT, Base 256, upper shift, FNC1 and macro.
    streams = [[66, 67, 68, 129], [142, 164, 186, 129, 100, 200], [230, 91, 11, 254, 66], [239, 91, 11, 254, 129],
               [238, 89, 233, 254], [240, 16, 21, 1, 31], [231, 4, 65, 66, 67, 68, 66], [235, 66, 129],
               [232, 66, 67, 234, 129]]
    for n, stream in enumerate(streams):
        write("datamatrix_decoder", "stream-%d" % n, bytes([0]) + bytes(stream))


def frame_seeds(rng):
    rows = with_quiet_zone(zint_rows(58, "FRAME"), 4)
    pixels = bytes(0 if m else 255 for r in rows for m in r)
    side = len(rows)
    write("frame", "qr", bytes([side, side, 0]) + pixels)
    write("frame", "noise", bytes([60, 45, 3]) + bytes(rng.randrange(256) for _ in range(60 * 45)))


def scan_header(options, width, height, block, tile_width):
    return bytes([options, width & 0xFF, width >> 8, height & 0xFF, height >> 8, block - 1, tile_width - 1])


def scan_seeds(rng):
    symbols = [("qr", 58, "SCAN FUZZ", 3), ("datamatrix", 71, "scan fuzz", 3), ("code128", 20, "Scan-128", 2),
               ("ean13", 13, "400638133393", 2)]
    for name, symbology, data, block in symbols:
        rows = with_quiet_zone(zint_rows(symbology, data), 10)
        if len(rows) < 8:  # a linear symbol: one row, drawn 20 modules high
            rows = [rows[len(rows) // 2]] * 20
        width = len(rows[0])
        tile = bytes(0 if m else 255 for r in rows for m in r)
        write("scan", name, scan_header(0, width * block, len(rows) * block, block, width) + tile)
    # The worst frame for the finder search: 1920 x 1080 of finder-like squares
    # (one 7-module pattern and two light modules per 9 x 9 tile), with TRY_HARDER.
    finder = ["111111100", "100000100", "101110100", "101110100", "101110100", "100000100", "111111100", "000000000",
              "000000000"]
    tile = bytes(0 if c == "1" else 255 for r in finder for c in r)
    write("scan", "finder-grid", scan_header(1, 1920, 1080, 1, 9) + tile)
    # 3-pixel blocks of black and white noise over a 1920 x 1080 frame (a 64 x 64 tile).
    noise = bytes(rng.choice((0, 255)) for _ in range(64 * 64))
    write("scan", "noise", scan_header(1, 1920, 1080, 3, 64) + noise)


def image_seeds():
    with tempfile.TemporaryDirectory() as tmp:
        for extension in ("png", "bmp", "gif"):
            path = os.path.join(tmp, "seed." + extension)
            subprocess.run(["zint", "-b", "58", "-d", "LOADER", "-o", path], check=True, capture_output=True)
            with open(path, "rb") as f:
                write("image_loader", "seed." + extension, f.read())
        rows = with_quiet_zone(zint_rows(58, "PGM"), 2)
        grey = bytes(0 if m else 255 for r in rows for m in r)
        header = b"%d %d\n255\n" % (len(rows[0]), len(rows))
        write("image_loader", "seed.pgm", b"P5\n" + header + grey)
        write("image_loader", "seed.ppm", b"P6\n# comment\n" + header + bytes(v for g in grey for v in (g, g, g)))
        write("image_loader", "seed16.pgm", b"P5\n4 2\n65535\n" + bytes(range(16)))
        pgm = os.path.join(ROOT, "image_loader", "seed.pgm")
        jpg = os.path.join(tmp, "seed.jpg")
        if shutil.which("convert") and subprocess.run(["convert", pgm, "-quality", "60", jpg],
                                                      capture_output=True).returncode == 0:
            with open(jpg, "rb") as f:
                write("image_loader", "seed.jpg", f.read())
        else:
            print("make_seeds: no ImageMagick convert, no JPEG seed", file=sys.stderr)


def bit_array_seeds(rng):
    for n in range(3):
        write("bit_array", "ops-%d" % n, bytes([rng.randrange(1, 200)]) + bytes(rng.randrange(256) for _ in range(60)))


def main():
    rng = random.Random(19)
    row_seeds()
    qr_seeds()
    datamatrix_seeds()
    frame_seeds(rng)
    scan_seeds(rng)
    image_seeds()
    bit_array_seeds(rng)
    return 0


if __name__ == "__main__":
    sys.exit(main())
