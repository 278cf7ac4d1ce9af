#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Draws the program icon (32x32) and the view-button picture (20x20) into resources/."""
import math
import pathlib
import struct
import zlib


def png(path, pixels):
    height, width = len(pixels), len(pixels[0])
    raw = b"".join(b"\0" + bytes(c for px in row for c in px) for row in pixels)

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    path.write_bytes(b"\x89PNG\r\n\x1a\n"
                     + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
                     + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def canvas(size):
    return [[(0, 0, 0, 0) for _ in range(size)] for _ in range(size)]


def rect(px, x0, y0, x1, y1, color):
    for y in range(y0, y1):
        for x in range(x0, x1):
            px[y][x] = color


def line(px, x0, y0, x1, y1, color, width=1.0):
    for y in range(len(px)):
        for x in range(len(px[0])):
            dx, dy = x1 - x0, y1 - y0
            t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy)))
            if math.hypot(x - (x0 + t * dx), y - (y0 + t * dy)) <= width / 2:
                px[y][x] = color


def program_icon():
    px = canvas(32)
    ink, page, cover, tick = (40, 40, 60, 255), (250, 246, 232, 255), (38, 92, 160, 255), (
        40, 160, 70, 255)
    rect(px, 3, 4, 29, 29, cover)        # the book's cover
    rect(px, 5, 5, 27, 27, page)         # its page
    rect(px, 15, 5, 17, 27, (200, 196, 180, 255))  # the fold
    for y in (9, 13, 17, 21):            # lines of text
        rect(px, 7, y, 14, y + 1, ink)
    line(px, 18, 16, 21, 21, tick, 2.6)  # a tick on the right-hand page
    line(px, 21, 21, 27, 9, tick, 2.6)
    return px


def view_picture():
    px = canvas(20)
    paper, ink, glass, rim = (255, 255, 255, 255), (90, 90, 90, 255), (170, 210, 240, 255), (
        30, 60, 120, 255)
    rect(px, 2, 1, 14, 18, ink)
    rect(px, 3, 2, 13, 17, paper)
    for y in (5, 8, 11, 14):
        rect(px, 5, y, 11, y + 1, ink)
    for y in range(20):                  # the lens
        for x in range(20):
            d = math.hypot(x - 11.5, y - 10.5)
            if d <= 3.4:
                px[y][x] = glass
            elif d <= 4.6:
                px[y][x] = rim
    line(px, 14.5, 13.5, 18.5, 17.5, rim, 2.2)  # the handle
    return px


root = pathlib.Path(__file__).resolve().parent.parent / "resources"
png(root / "velmora.png", program_icon())
png(root / "view.png", view_picture())
