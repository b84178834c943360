#!/usr/bin/env python3
"""Writes ansiscope's sample gallery into samples/.

Every picture here is made by this script.  Each file is played through a
strict model of the interpreter before it is written, so a file that would
scroll, print debris or draw something other than its design is refused.

    python3 samples/tools/make_samples.py            # write the gallery
    python3 samples/tools/make_samples.py --preview DIR   # also PNGs (needs PIL)

Standard library only (the previews need PIL).
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from textscreen import (  # noqa: E402
    BLACK, BLUE, GREEN, CYAN, RED, MAGENTA, BROWN, GREY, DARKGREY, LBLUE, LGREEN,
    LCYAN, LRED, LMAGENTA, YELLOW, WHITE, SHADE1, SHADE2, SHADE3, FULL, LOWER,
    LEFT, RIGHT, UPPER, SQUARE, DOT, MIDDOT, Canvas, AnsiWriter, attr, write_grid,
    simulate, looks_like, capture_bytes, sauce_record, half_cell, preview_png)

import textscreen  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
SAMPLES = os.path.dirname(HERE)


class Lcg:
    """A small fixed generator, so the gallery is the same on every run."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF

    def next(self):
        self.state = (self.state * 1664525 + 1013904223) & 0xFFFFFFFF
        return self.state >> 8

    def below(self, n):
        return self.next() % n

    def chance(self, percent):
        return self.below(100) < percent


# ------------------------------------------------------------ big letters

FONT = {
    "A": [".####.", "##..##", "##..##", "##..##", "######", "##..##", "##..##", "##..##"],
    "C": [".#####", "##....", "##....", "##....", "##....", "##....", "##....", ".#####"],
    "D": ["#####.", "##..##", "##..##", "##..##", "##..##", "##..##", "##..##", "#####."],
    "E": ["######", "##....", "##....", "#####.", "##....", "##....", "##....", "######"],
    "I": ["######", "..##..", "..##..", "..##..", "..##..", "..##..", "..##..", "######"],
    "N": ["##..##", "###.##", "######", "##.###", "##..##", "##..##", "##..##", "##..##"],
    "O": [".####.", "##..##", "##..##", "##..##", "##..##", "##..##", "##..##", ".####."],
    "P": ["#####.", "##..##", "##..##", "##..##", "#####.", "##....", "##....", "##...."],
    "S": [".#####", "##....", "##....", ".####.", "....##", "....##", "....##", "#####."],
    "V": ["##..##", "##..##", "##..##", "##..##", "##..##", ".#..#.", ".####.", "..##.."],
    " ": ["....", "....", "....", "....", "....", "....", "....", "...."],
}


def word_pixels(word, row_colours, shadow, gap=2):
    """The word as half-block pixels: letter pixel rows in row_colours, a
    shadow one pixel down and right."""
    glyphs = [FONT[ch] for ch in word]
    width = sum(len(g[0]) for g in glyphs) + gap * (len(glyphs) - 1) + 1
    pix = [[None] * width for _ in range(10)]
    x = 0
    lit = set()
    for g in glyphs:
        for y, line in enumerate(g):
            for dx, p in enumerate(line):
                if p == "#":
                    lit.add((x + dx, y))
        x += len(g[0]) + gap
    for (px, py) in lit:
        if (px + 1, py + 1) not in lit:
            pix[py + 1][px + 1] = shadow
    for (px, py) in lit:
        pix[py][px] = row_colours[py]
    return pix


def scatter_stars(c, rng, rows, count, cols=None):
    cols = cols or c.cols
    kinds = [(MIDDOT, GREY), (MIDDOT, DARKGREY), (DOT, WHITE), (ord("."), LCYAN),
             (ord("*"), YELLOW), (MIDDOT, LBLUE), (ord("+"), WHITE)]
    for _ in range(count):
        col, row = 1 + rng.below(cols), rows[0] + rng.below(rows[1] - rows[0] + 1)
        ch, a = c.get(col, row)
        if ch != 32:
            continue
        g, fg = kinds[rng.below(len(kinds))]
        c.put(col, row, g, attr(fg, c.bg(col, row)))


def status_bar(c, row, left, middle, name):
    bar = attr(LCYAN, BLUE)
    c.fill(1, row, c.cols, row, 32, bar)
    c.text(2, row, left, attr(YELLOW, BLUE))
    c.centre(row, middle, attr(WHITE, BLUE))
    c.text(c.cols - len(name) - 1, row, name, attr(CYAN, BLUE))


# ------------------------------------------------------------ welcome.ans

def sunset_pixels(width, height, sun_x, rng, open_sky=False):
    sky = [BLACK, BLACK, BLUE, BLUE, MAGENTA, MAGENTA, RED, RED, BROWN, BROWN]
    horizon = len(sky)
    pix = [[None] * width for _ in range(height)]
    for y in range(height):
        for x in range(width):
            pix[y][x] = (None if open_sky else sky[y]) if y < horizon else BLUE
    # the sun, half behind the far hills
    for y in range(horizon):
        for x in range(width):
            dx, dy = (x - sun_x) / 1.0, (y - horizon + 1) * 1.0
            if dx * dx + dy * dy * 1.0 <= 42:
                pix[y][x] = YELLOW if y < 8 else LRED
    # two ranges of hills, far blue and near black
    import math
    for x in range(width):
        far = horizon - 3 + 1.6 * math.sin(x / 7.0) + 1.0 * math.sin(x / 2.9 + 1)
        near = horizon - 1.5 + 1.2 * math.sin(x / 11.0 + 2) + 0.8 * math.sin(x / 4.3)
        for y in range(horizon):
            if y >= near:
                pix[y][x] = BLACK
            elif y >= far and pix[y][x] not in (YELLOW, LRED, WHITE):
                pix[y][x] = BLUE
    # the sun's road on the water: thin streaks, wider further out
    for y in range(horizon, height):
        if (y - horizon) % 2:
            continue
        spread = 3 + (y - horizon) * 2
        for x in range(sun_x - spread, sun_x + spread + 1):
            if 0 <= x < width and (x * 7 + y * 3) % 5 != 0:
                near = abs(x - sun_x) < spread * 0.45
                pix[y][x] = YELLOW if near and y - horizon < 3 else (LRED if near else BROWN)
    return pix


def welcome():
    rng = Lcg(1987)
    c = Canvas(80, 25, 32, attr(GREY, BLACK))
    scatter_stars(c, rng, (1, 9), 70)
    title = word_pixels("ANSISCOPE", [WHITE, YELLOW, YELLOW, YELLOW, LRED, LRED, RED, RED], MAGENTA)
    width = len(title[0])
    c.fill(4, 2, 4 + width + 1, 6, 32, attr(GREY, BLACK))
    c.pixels((80 - width) // 2 + 1, 2, title)
    c.centre(8, "\u2500\u2500\u2500\u2500  an ANSI art viewer for the colour text screen  \u2500\u2500\u2500\u2500",
             attr(CYAN, BLACK))
    c.centre(8, "an ANSI art viewer for the colour text screen", attr(LCYAN, BLACK))
    # the evening sky in shades, black down to a glowing horizon
    for row, (g, fg, bg) in zip(range(10, 15), [(SHADE1, BLUE, BLACK), (SHADE2, MAGENTA, BLUE),
                                                  (SHADE2, RED, MAGENTA), (SHADE2, BROWN, RED),
                                                  (SHADE3, BROWN, RED)]):
        c.fill(1, row, 80, row, g, attr(fg, bg))
    land = sunset_pixels(80, 16, 40, rng, open_sky=True)
    c.pixels(1, 10, land)
    # ripples over the water
    for row in (16, 17):
        for col in range(1, 81):
            ch, a = c.get(col, row)
            if ch == 32 and (a >> 4) & 7 == BLUE and rng.chance(18):
                c.put(col, row, SHADE1 if rng.chance(70) else SHADE2, attr(CYAN if rng.chance(60) else LBLUE, BLUE))
    c.fill(1, 18, 80, 18, LOWER, attr(BLUE, BLACK))
    for col in range(1, 81):
        if rng.chance(30):
            c.put(col, 18, SHADE1, attr(BLUE, BLACK))

    # the sixteen colours and the eight backgrounds
    c.text(4, 20, "colours", attr(DARKGREY, BLACK))
    for n in range(16):
        bg = GREY if n == BLACK else BLACK
        c.put(17 + 3 * n, 20, RIGHT, attr(n, bg))
        c.put(18 + 3 * n, 20, FULL, attr(n, bg))
        c.put(19 + 3 * n, 20, LEFT, attr(n, bg))
    c.text(4, 21, "backgrounds", attr(DARKGREY, BLACK))
    for k in range(8):  # in the order of their codes, 40 to 47
        n = [BLACK, RED, GREEN, BROWN, BLUE, MAGENTA, CYAN, GREY][k]
        c.fill(17 + 6 * k, 21, 22 + 6 * k, 21, 32, attr(WHITE, n))
        c.text(19 + 6 * k, 21, "%d" % (40 + k), attr(BLACK if n == GREY else (DARKGREY if n == BLACK else WHITE), n))
    for i, g in enumerate([SHADE1, SHADE2, SHADE3, FULL, SHADE3, SHADE2, SHADE1]):
        c.put(67 + i, 20, g, attr(LCYAN, BLACK))
        c.put(67 + i, 21, g, attr(CYAN, BLACK))

    c.centre(23, "\u2500\u2500\u2500\u2500\u2500\u2500\u2500   press any key   \u2500\u2500\u2500\u2500\u2500\u2500\u2500",
             attr(DARKGREY, BLACK))
    c.centre(23, "press any key", attr(GREY, BLACK, blink=True))
    status_bar(c, 25, "ansiscope", "Esc leaves    p pauses    s takes a snapshot", "welcome.ans")

    w = AnsiWriter()
    w.reset()
    w.clear_screen()
    write_grid(w, c, 25)
    body = w.data()
    trailer = b"\x1a" + sauce_record("Welcome to ansiscope", "ansiscope", "ansiscope samples",
                                     "20240101", len(body) - 1, 80, 25)
    # the record follows the file's own Ctrl-Z; nothing after it is shown
    return body + trailer[1:], c


# ------------------------------------------------------------ skyline.ans

def skyline():
    rng = Lcg(42)
    w = AnsiWriter()
    w.reset()
    w.clear_screen(attr(GREY, BLACK))
    w.line_end()

    def done():
        w.home()
        w.line_end()

    # the caption goes first, at the bottom; the bottom-right cell is never written
    w.goto(25, 1)
    w.clear_eol(attr(GREY, BLACK))
    w.goto(25, 3)
    w.text("SKYLINE", attr(YELLOW, BLACK))
    w.text("  drawn out of order: positions, moves, saved places and line clears", attr(DARKGREY, BLACK))
    done()

    # water, each row cleared to its colour, then the quay above it
    for row in (24, 23, 22):
        w.goto(row, 1)
        w.clear_eol(attr(CYAN, BLUE))
        for _ in range(9):
            w.goto(row, 1 + rng.below(79))
            w.text("\u2500" if rng.chance(60) else "~", attr(CYAN if rng.chance(70) else LBLUE, BLUE))
        done()
    w.goto(21, 1)
    w.text(bytes([UPPER]) * 80, attr(DARKGREY, BLUE))
    done()

    # the sky, bottom up: a glow over the city, deep blue, fading into black
    bands = {20: (SHADE2, MAGENTA, BLUE), 19: (SHADE1, MAGENTA, BLUE), 7: (SHADE3, BLUE, BLACK),
             6: (SHADE2, BLUE, BLACK), 5: (SHADE1, BLUE, BLACK)}
    for row in range(20, 0, -1):
        w.goto(row, 1)
        if row in bands:
            g, fg, bg = bands[row]
            w.text(bytes([g]) * 80, attr(fg, bg))
        else:
            w.clear_eol(attr(GREY, BLUE if 8 <= row <= 18 else BLACK))
        done()

    # the moon, drawn around one saved place
    w.goto(3, 66)
    w.save()
    w.text(bytes([LOWER, FULL, FULL, FULL, FULL, LOWER]), attr(YELLOW, BLACK))
    w.restore()
    w.move("B")
    w.move("D")
    w.text(bytes([FULL, FULL, SHADE3, FULL, FULL, FULL, FULL, FULL]), attr(YELLOW, BROWN))
    w.restore()
    w.move("B", 2)
    w.text(bytes([UPPER, FULL, FULL, SHADE3, FULL, UPPER]), attr(YELLOW, BLACK))
    done()

    # buildings from right to left: far ones first, then the near ones
    def sky_bg(row):
        return BLACK if row <= 7 else BLUE

    far = []
    x = 79
    while x > 2:
        wdt = 3 + rng.below(5)
        top = 9 + rng.below(6)
        far.append((max(1, x - wdt + 1), x, top))
        x -= wdt + rng.below(2)
    for left, right, top in far:
        width = right - left + 1
        w.goto(top, left)
        w.text(bytes([LOWER]) * width, attr(DARKGREY, sky_bg(top)))
        for row in range(top + 1, 21):
            w.move("D", width)
            w.move("B")
            w.text(bytes([SHADE3]) * width, attr(BLACK, BLUE if row < 19 else MAGENTA))
        done()

    near = []
    x = 80
    while x > 4:
        wdt = 5 + rng.below(7)
        top = 11 + rng.below(6)
        if rng.chance(25):
            top -= 4
        near.append((max(1, x - wdt + 1), x - 1, top))
        x -= wdt + 1 + rng.below(3)
    windows = []
    for left, right, top in near:
        width = right - left + 1
        w.goto(top, left)
        w.save()
        w.text(bytes([LOWER]) * width, attr(BLACK, sky_bg(top)))
        for row in range(top + 1, 21):
            w.restore()
            w.move("B", row - top)
            w.text(" " * width, attr(GREY, BLACK))
        if width >= 7 and top < 13:
            mid = left + width // 2
            w.goto(top - 1, mid)
            w.text("\u2502", attr(DARKGREY, sky_bg(top - 1)))
            w.goto(top - 2, mid)
            w.text(bytes([DOT]), attr(RED, sky_bg(top - 2), blink=True))
        for col in range(left + 1, right, 2):
            windows.append((col, top + 1))
        done()

    # lit windows, in no order at all, each column walked down with moves
    order = list(range(len(windows)))
    for i in range(len(order) - 1, 0, -1):
        j = rng.below(i + 1)
        order[i], order[j] = order[j], order[i]
    lit_columns = []
    for i in order:
        col, row = windows[i]
        w.goto(row, col)
        wrote = False
        for r in range(row, 20):
            if rng.chance(45):
                colour = [YELLOW, YELLOW, BROWN, WHITE, LCYAN][rng.below(5)]
                w.text(bytes([SQUARE]), attr(colour, BLACK))
                w.move("D")
                wrote = True
            w.move("B")
        if wrote:
            lit_columns.append(col)
        done()

    # their light on the water
    for col in lit_columns:
        for row in (22, 23, 24):
            if rng.chance(40):
                w.goto(row, col)
                w.text(bytes([SHADE1 if row > 22 else SHADE2]), attr(BROWN if row > 22 else YELLOW, BLUE))
        done()

    # and the stars, where the sky still shows
    heights = {}
    for left, right, top in far + near:
        for col in range(left, right + 1):
            heights[col] = min(heights.get(col, 99), top - 2)
    for _ in range(45):
        col, row = 1 + rng.below(79), 1 + rng.below(9)
        if row >= heights.get(col, 99) or row in bands or (63 <= col <= 74 and 2 <= row <= 6):
            continue
        w.goto(row, col)
        g, fg = [(MIDDOT, GREY), (DOT, WHITE), (ord("*"), YELLOW), (MIDDOT, LCYAN), (ord("."), WHITE)][rng.below(5)]
        w.text(bytes([g]), attr(fg, BLACK if row <= 7 else BLUE))
    w.goto(24, 1)
    return w.data(), None


# ------------------------------------------------------------ scroller.ans

def fish(c, col, row, facing_right, colour, bg):
    body = "><(((\u00b0>" if facing_right else "<\u00b0)))><"
    c.text(col, row, body, attr(colour, bg))


def scroller():
    rng = Lcg(2024)
    rows = 72
    c = Canvas(80, rows, 32, attr(GREY, BLACK))
    # space
    scatter_stars(c, rng, (1, 14), 90)
    title = word_pixels("DEEP DIVE", [WHITE, WHITE, LCYAN, LCYAN, CYAN, CYAN, BLUE, BLUE], DARKGREY)
    # the shadow here is bright: keep it only where it meets the dark sky
    for y, line in enumerate(title):
        for x, p in enumerate(line):
            if p == DARKGREY:
                line[x] = BLUE
    c.fill(1, 3, 80, 7, 32, attr(GREY, BLACK))
    c.pixels(6, 3, title)
    c.text(6, 9, "a long piece that scrolls: from space to the sea floor", attr(GREY, BLACK))
    c.text(6, 10, "72 lines, read from the top as they go by", attr(DARKGREY, BLACK))
    # a ringed planet
    import math
    planet = [[None] * 24 for _ in range(14)]
    for y in range(14):
        for x in range(24):
            dx, dy = (x - 12) / 1.0, (y - 7) * 1.0
            if dx * dx + dy * dy <= 20:
                planet[y][x] = BROWN if (y // 2) % 2 else YELLOW
                if dx > 1.5 and dx * dx + dy * dy > 9:
                    planet[y][x] = BROWN
            ring = abs((dy - dx * 0.25)) < 0.6 and 4.5 < abs(dx) < 11.5
            if ring:
                planet[y][x] = LRED if abs(dx) < 8 else RED
    c.pixels(56, 2, planet)

    # the sky: black into blue through the shades
    fade = [(SHADE1, BLUE, BLACK), (SHADE2, BLUE, BLACK), (SHADE3, BLUE, BLACK)]
    for i, (g, fg, bg) in enumerate(fade):
        c.fill(1, 15 + i, 80, 15 + i, g, attr(fg, bg))
    c.fill(1, 18, 80, 28, 32, attr(GREY, BLUE))
    for i, (g, fg, bg) in enumerate([(SHADE1, CYAN, BLUE), (SHADE2, CYAN, BLUE)]):
        c.fill(1, 24 + i, 80, 24 + i, g, attr(fg, bg))
    c.fill(1, 26, 80, 28, 32, attr(GREY, CYAN))
    # clouds
    for (cx, cy, rx) in ((14, 19, 9), (48, 20, 12), (70, 18, 6)):
        pix = [[None] * (2 * rx + 2) for _ in range(6)]
        for y in range(6):
            for x in range(2 * rx + 2):
                dx, dy = (x - rx) / rx, (y - 3.2) / 3.0
                if dx * dx + dy * dy <= 1.0 - 0.15 * math.sin(x * 1.3):
                    pix[y][x] = WHITE if y < 4 else GREY
        c.pixels(cx - rx, cy - 1, pix)
    for (col, row) in ((30, 21), (33, 22), (62, 23), (8, 22)):
        c.text(col, row, "v", attr(BLACK, BLUE))
    # the surface: a boat and the waves
    boat = ["....#....", "...##....", "..###....", ".####....", "#########", ".#######."]
    c.pixels(36, 25, [[(WHITE if ch == "#" and y < 4 else BROWN if ch == "#" else None) for ch in line]
                      for y, line in enumerate(boat)])
    for col in range(1, 81):
        c.put(col, 28, UPPER if (col // 3) % 2 else LOWER, attr(LCYAN, BLUE))
    # under water
    c.fill(1, 29, 80, 50, 32, attr(GREY, BLUE))
    for row in range(29, 51):
        for col in range(1, 81):
            if (col - row // 2) % 17 == 0 and row < 44 and rng.chance(70):
                c.put(col, row, SHADE1, attr(CYAN, BLUE))
    for row, col, right, colour in ((32, 10, True, YELLOW), (35, 55, False, LRED), (38, 25, True, LGREEN),
                                    (41, 62, True, LMAGENTA), (44, 12, False, WHITE), (47, 40, True, YELLOW),
                                    (36, 70, False, LCYAN)):
        fish(c, col, row, right, colour, BLUE)
    for _ in range(40):
        col, row = 1 + rng.below(79), 30 + rng.below(20)
        if c.get(col, row)[0] == 32:
            c.put(col, row, "o\u00b0\u00f9"[rng.below(3)], attr(LCYAN if rng.chance(50) else CYAN, BLUE))
    # into the dark
    for i, (g, fg) in enumerate([(SHADE3, BLUE), (SHADE2, BLUE), (SHADE1, BLUE)]):
        c.fill(1, 51 + i, 80, 51 + i, g, attr(fg, BLACK))
    scatter_stars(c, rng, (54, 62), 25)
    # a jellyfish
    jelly = ["...####...", ".########.", "##########", "##.##.##.#"]
    c.pixels(20, 55, [[(LMAGENTA if y < 2 else MAGENTA) if ch == "#" else None for ch in line]
                      for y, line in enumerate(jelly)])
    for i, col in enumerate((20, 22, 24, 26, 28)):
        for row in range(57, 60 + i % 2):
            c.put(col + (row % 2), row, "\u2502" if row % 2 else ":", attr(MAGENTA, BLACK))
    # an angler with its lamp
    c.text(58, 57, "\u2510", attr(DARKGREY, BLACK))
    c.text(58, 56, "o", attr(YELLOW, BLACK))
    c.text(55, 58, "<\u00b0))))><", attr(DARKGREY, BLACK))
    c.text(56, 59, "\u00ab\u00ab", attr(LGREEN, BLACK))
    # the floor
    for row in range(63, rows + 1):
        depth = row - 63
        for col in range(1, 81):
            h = 2 + 1.2 * math.sin(col / 6.0) + 0.8 * math.sin(col / 2.3)
            if depth > h + 3:
                c.put(col, row, SHADE3 if rng.chance(50) else SHADE2, attr(BROWN, BLACK))
            elif depth > h:
                c.put(col, row, SHADE1 if rng.chance(60) else SHADE2, attr(YELLOW if rng.chance(30) else BROWN, BLACK))
    weeds = (8, 15, 31, 47, 66, 74)
    for col in weeds:
        for row in range(62, 67):
            c.put(col + (row % 2), row, "(" if row % 2 else ")", attr(LGREEN if row % 3 else GREEN, BLACK))
    chest = ["..######..", ".########.", "##########", "####..####", "##########"]
    c.fill(37, 64, 46, 66, 32, attr(GREY, BLACK))
    c.pixels(37, 64, [[(YELLOW if y in (0, 3) and ch == "#" else BROWN) if ch == "#" else None for ch in line]
                      for y, line in enumerate(chest)])
    c.text(52, 66, "(\u00f6)(\u00f6)", attr(LRED, BLACK))
    c.fill(1, 69, 80, rows, 32, attr(GREY, BLACK))
    c.fill(1, 68, 80, 68, UPPER, attr(BROWN, BLACK))
    c.centre(70, "\u2500\u2500\u2500  the end  \u2500\u2500\u2500", attr(YELLOW, BLACK))
    c.centre(72, "scroller.ans   made by ansiscope   press any key", attr(DARKGREY, BLACK))
    # depth marks down the left edge
    for i, row in enumerate(range(28, 68, 8)):
        mark = "%3d m " % (i * 50)
        c.text(1, row, mark, attr(WHITE, c.bg(1, row)))

    w = AnsiWriter()
    w.reset()
    w.clear_screen()
    write_grid(w, c, 10 ** 6)
    return w.data(), c


# ------------------------------------------------------------ tall50.ans

def tall50():
    rng = Lcg(50)
    rows = 50
    c = Canvas(80, rows, 32, attr(GREY, BLACK))
    scatter_stars(c, rng, (1, 38), 110)
    c.centre(2, "TALL FIFTY", attr(YELLOW, BLACK))
    c.centre(3, "a lighthouse for the 80 x 50 screen", attr(DARKGREY, BLACK))
    lamp_row, mid = 14, 40
    # the beams, widening away from the lamp
    for side in (-1, 1):
        for d in range(5, 40):
            spread = 0.5 + d * 0.16
            for row in range(lamp_row - 7, lamp_row + 8):
                off = abs(row - lamp_row)
                col = mid + side * d
                if off > spread or not 1 <= col <= 80:
                    continue
                core = off <= spread * 0.4 and d < 26
                if not core and d > 30 and (col + row) % 3 == 0:
                    continue
                c.put(col, row, SHADE2 if core else SHADE1, attr(YELLOW if core else BROWN, BLACK))
    # lamp room
    c.text(mid - 1, 9, bytes([LOWER, LOWER, LOWER]), attr(RED, BLACK))
    c.text(mid - 3, 10, bytes([LOWER, FULL, FULL, FULL, FULL, FULL, LOWER]), attr(RED, BLACK))
    c.text(mid - 3, 11, bytes([FULL] * 7), attr(LRED, BLACK))
    for row in (12, 13, 14, 15):
        c.text(mid - 3, row, "\u2502", attr(DARKGREY, BLACK))
        c.text(mid + 3, row, "\u2502", attr(DARKGREY, BLACK))
        c.text(mid - 2, row, bytes([FULL] * 5), attr(YELLOW, BLACK))
    c.text(mid - 1, 13, bytes([FULL] * 3), attr(WHITE, BLACK))
    c.text(mid - 1, 14, bytes([FULL] * 3), attr(WHITE, BLACK))
    c.text(mid - 5, 16, "\u2564" + "\u2550" * 9 + "\u2564", attr(GREY, BLACK))
    c.text(mid - 5, 17, "\u2502" + " " * 9 + "\u2502", attr(GREY, BLACK))
    # the tower: red and white bands, lit from the left
    for row in range(17, 41):
        half = 3 + (row - 17) // 6
        band = ((row - 17) // 4) % 2
        light, dark = ((WHITE, GREY) if band == 0 else (LRED, RED))
        for col in range(mid - half, mid + half + 1):
            rel = (col - (mid - half)) / (2 * half)
            if rel < 0.6:
                c.put(col, row, FULL, attr(light, BLACK))
            elif rel < 0.85:
                c.put(col, row, SHADE3, attr(light, dark))
            else:
                c.put(col, row, FULL, attr(dark, BLACK))
        if row in (22, 29, 35):
            c.put(mid - 1, row, SQUARE, attr(YELLOW, dark))
    c.text(mid - 3, 41, bytes([FULL] * 7), attr(DARKGREY, BLACK))
    # the rock
    import math
    for row in range(40, 46):
        spread = 6 + (row - 40) * 4 + int(2 * math.sin(row))
        for col in range(mid - spread, mid + spread + 1):
            if not (row <= 41 and abs(col - mid) <= 3):
                g = [SHADE3, SHADE2, FULL][(col * 7 + row) % 3]
                c.put(col, row, g, attr(DARKGREY if (col + row) % 4 else BROWN, BLACK))
    # the sea, and the lamp's road on it
    for row in range(44, 50):
        for col in range(1, 81):
            if c.get(col, row)[0] == 32 or row >= 46:
                g = UPPER if (col + row) % 5 == 0 else (SHADE1 if (col * 3 + row) % 7 == 0 else 32)
                c.put(col, row, g, attr(LBLUE if g == UPPER else CYAN, BLUE))
        for col in range(mid + 10, mid + 10 + (row - 43) * 4):
            if (col + row) % 2 and col <= 80:
                c.put(col, row, "\u2500", attr(YELLOW, BLUE))
    c.fill(1, 50, 80, 50, 32, attr(GREY, BLACK))
    c.text(2, 50, "tall50.ans", attr(CYAN, BLACK))
    c.text(16, 50, "made for 80 x 50: pick 50 lines in Change Video Mode", attr(GREY, BLACK))

    w = AnsiWriter()
    w.reset()
    w.clear_screen()
    body = Canvas(80, 49)
    body.cells = c.cells[:49]
    write_grid(w, body, 10 ** 6)
    w.line_end()
    # the last row by position: on a 50-row screen it lands on row 50, on 25
    # rows the position is off the screen and it lands on the bottom row
    w.goto(50, 1)
    last = Canvas(80, 1)
    last.cells = [c.cells[49]]
    write_grid(w, last, 1)
    return w.data(), c


# ------------------------------------------------------------ tune.ans

TUNE = ("T150 L8 MN O3 G B O4 D G F+ D O3 B4 A B O4 C E D C O3 B4. P8 "
        "MS O4 D E F+ G A F+ ML D4 MN O3 B O4 C+ D E F+4. E8 D4 O3 G2 P4 "
        "O4 G16 F+16 E16 D16 C O3 B A G4. B8 O4 D4 G2.")


def tune():
    rng = Lcg(7)
    c = Canvas(80, 25, 32, attr(GREY, BLACK))
    c.centre(2, "\x0e   a little tune   \x0e", attr(YELLOW, BLACK))
    c.centre(3, "this picture plays its own melody on the PC speaker once it is drawn",
             attr(CYAN, BLACK))
    # a stave with the first notes of the melody on it
    for row in range(5, 10):
        c.fill(6, row, 75, row, 196, attr(DARKGREY, BLACK))
    c.text(6, 5, "\u2502", attr(DARKGREY, BLACK))
    notes = []
    octave = 3
    i = 0
    text = TUNE.replace(" ", "")
    while i < len(text) and len(notes) < 20:
        ch = text[i]
        if ch == "O" and text[i + 1].isdigit():
            octave = int(text[i + 1])
            i += 2
            continue
        if ch in "CDEFGAB" and (i == 0 or text[i - 1] != "M"):
            notes.append((octave, "CDEFGAB".index(ch)))
        i += 1
    for k, (octv, step) in enumerate(notes):
        height = (octv - 3) * 7 + step  # G3 is 4, D5 is 15
        row = 11 - (height - 2) // 2 + 0
        row = max(4, min(10, 13 - height // 2))
        col = 10 + k * 3 + k // 4
        c.put(col, row, 14, attr([YELLOW, LCYAN, LGREEN, LMAGENTA][k // 5 % 4], BLACK))
    # the piano
    c.fill(2, 12, 79, 13, 32, attr(BROWN, RED))
    c.fill(2, 12, 79, 12, LOWER, attr(RED, BLACK))
    c.centre(13, " ansiscope ", attr(YELLOW, RED))
    for k in range(19):
        x = 3 + 4 * k
        for row in range(14, 20):
            c.fill(x, row, x + 2, row, 32, attr(BLACK, GREY))
            c.put(x + 3, row, LEFT, attr(GREY, BLACK))
        c.fill(x, 20, x + 2, 20, UPPER, attr(GREY, BLACK))
    for k in range(18):
        if k % 7 in (2, 6):  # no black key after E and B
            continue
        x = 3 + 4 * k
        for row in range(14, 18):
            c.put(x + 2, row, RIGHT, attr(BLACK, GREY))
            c.put(x + 3, row, FULL, attr(BLACK, BLACK))
            c.put(x + 4, row, LEFT, attr(BLACK, GREY))
        c.put(x + 3, 18, UPPER, attr(BLACK, GREY))
    c.fill(2, 21, 79, 21, UPPER, attr(RED, BLACK))
    # a few notes drifting up from the keys
    for (col, row, colour) in ((12, 22, YELLOW), (30, 23, LCYAN), (55, 22, LMAGENTA), (70, 23, LGREEN)):
        c.put(col, row, 14, attr(colour, BLACK))
    status_bar(c, 25, "ansiscope", "the tune plays after the picture", "tune.ans")

    w = AnsiWriter()
    w.reset()
    w.clear_screen()
    write_grid(w, c, 25)
    w.music(TUNE)
    return w.data(), c


# ------------------------------------------------------------ small40.ans

def small40():
    c = Canvas(40, 25, 32, attr(GREY, BLUE))
    for row in range(1, 20):
        for col in range(1, 41):
            if (col * 5 + row * 3) % 11 == 0:
                c.put(col, row, MIDDOT, attr(CYAN, BLUE))
    c.centre(2, " small forty ", attr(YELLOW, BLUE))
    c.centre(3, "40 x 25 colour", attr(LCYAN, BLUE))
    # steam
    steam = [(6, "(  )"), (7, " )  ("), (8, "(  )"), (9, " )  ("), (10, "(  )")]
    for row, s in steam:
        c.text(17, row, s, attr(GREY if row % 2 else WHITE, BLUE))
    cup = [
        "..##############......",
        ".#oooooooooooooo#.....",
        ".####################.",
        ".################....#",
        "..##############.....#",
        "..##############....#.",
        "...################..",
        "....##########........",
    ]
    pal = {"#": WHITE, "o": BROWN}
    pix = [[pal.get(ch) for ch in line] for line in cup]
    for y in range(3, len(pix)):
        for x in range(12, 17):
            if pix[y][x] == WHITE:
                pix[y][x] = GREY
    c.pixels(11, 11, pix)
    c.fill(8, 15, 33, 15, LOWER, attr(GREY, BLUE))
    c.fill(10, 16, 31, 16, UPPER, attr(DARKGREY, BLUE))
    # the table
    for row in range(17, 24):
        for col in range(1, 41):
            g = SHADE2 if (col + row * 3) % 9 else SHADE3
            c.put(col, row, g, attr(BROWN, BLACK if row > 18 else RED))
    c.fill(1, 17, 40, 17, LOWER, attr(BROWN, BLUE))
    c.fill(1, 24, 40, 25, 32, attr(GREY, BLACK))
    c.text(2, 25, "small40.ans", attr(DARKGREY, BLACK))
    c.text(24, 25, "press any key", attr(GREY, BLACK))

    w = AnsiWriter()
    w.mode(1)
    w.line_end()
    w.reset()
    w.clear_screen()
    write_grid(w, c, 25)
    return w.data(), c


# ------------------------------------------------------------ sunrise.ans

def ice(fg, bright_bg):
    """A cell colour for iCE art: a dark glyph on background 8 to 15, which
    the file writes as blink (bit 7) and a record asks to show bright."""
    assert fg <= 7 and bright_bg >= 8
    return attr(fg, bright_bg - 8, blink=True)


def sunrise():
    import math
    rng = Lcg(2026)
    c = Canvas(80, 25, 32, attr(GREY, BLACK))
    # the morning sky, from blue overhead to a red glow on the horizon
    bands = [LBLUE, LBLUE, LCYAN, LCYAN, LCYAN, WHITE, WHITE, YELLOW, YELLOW, LRED, LRED, LMAGENTA]
    for row, sky in enumerate(bands, start=1):
        c.fill(1, row, 80, row, 32, ice(BLACK, sky))
    # soft edges between the bands
    edges = {2: (CYAN, LBLUE), 5: (GREY, LCYAN), 7: (BROWN, WHITE), 9: (RED, YELLOW), 11: (MAGENTA, LRED)}
    for row, (fg, bg) in edges.items():
        for col in range(1, 81):
            if rng.chance(40):
                c.put(col, row, SHADE1, ice(fg, bg))
    # the sun rising: a white disc in a yellow glow
    cx, cy = 58, 10
    for row in range(4, 13):
        for col in range(40, 77):
            d = ((col - cx) / 2.0) ** 2 + (row - cy) ** 2
            if d <= 7:
                c.put(col, row, 32, ice(BLACK, WHITE))
            elif d <= 13:
                c.put(col, row, SHADE1 if rng.chance(60) else 32, ice(BROWN, YELLOW))
    # clouds: white puffs with grey edges, and birds
    for left, row, width in ((6, 3, 14), (10, 4, 18), (31, 2, 10), (34, 3, 12)):
        bg = bands[row - 1]
        c.fill(left, row, left + width - 1, row, 32, ice(GREY, WHITE))
        c.put(left - 1, row, SHADE2, ice(GREY, bg))
        c.put(left + width, row, SHADE2, ice(GREY, bg))
    for col, row in ((22, 6), (25, 5), (28, 6), (70, 3), (73, 2)):
        c.put(col, row, "v", ice(BLACK, bands[row - 1]))
    # the hills: dark green behind, bright meadows in front
    for col in range(1, 81):
        top = int(round(11.8 - 0.9 * math.sin(col / 6.0) - 0.5 * math.sin(col / 2.7)))
        if 48 <= col <= 68:
            top = max(top, 12)  # the sun shows between the hills
        for row in range(top, 13):
            c.put(col, row, SHADE2 if row == top else SHADE3, attr(LGREEN, GREEN))
    for row in range(13, 21):
        for col in range(1, 81):
            c.put(col, row, SHADE1 if rng.chance(30) else 32, ice(GREEN, LGREEN))
    # a river winding down from the hills to the front
    for row in range(13, 21):
        centre = 56 - (row - 13) * 2.6 + 2 * math.sin(row / 1.5)
        width = 3 + (row - 13)
        for col in range(int(centre - width / 2), int(centre + width / 2) + 1):
            c.put(col, row, "~" if (col + 2 * row) % 4 == 0 else 32, ice(BLUE, LBLUE))
    # flowers in the meadow
    for _ in range(40):
        col, row = 1 + rng.below(80), 15 + rng.below(6)
        ch, a = c.get(col, row)
        if (a >> 4) & 7 == GREEN:
            c.put(col, row, "*" if rng.chance(50) else DOT, ice(MAGENTA if rng.chance(50) else RED, LGREEN))
    c.fill(1, 21, 80, 21, UPPER, attr(GREEN, BLACK))
    c.centre(22, " iCE colours: sixteen backgrounds, and nothing blinks ", ice(BLACK, WHITE))
    # the sixteen backgrounds, five cells each
    for n in range(16):
        a = ice(BLACK, n) if n >= 8 else attr(BLACK if n == GREY else WHITE, n)
        c.fill(1 + 5 * n, 24, 5 + 5 * n, 24, 32, a)
        c.text(3 + 5 * n, 24, "%d" % n, a)
    status_bar(c, 25, "ansiscope", "a SAUCE record asks for bright backgrounds", "sunrise.ans")

    w = AnsiWriter()
    w.reset()
    w.clear_screen()
    write_grid(w, c, 25)
    body = w.data()
    record = sauce_record("Sunrise in iCE colours", "ansiscope", "ansiscope samples",
                          "20261222", len(body) - 1, 80, 25, flags=1)
    return body + record, c


# ------------------------------------------------------------ gallery.cap

def gallery():
    rng = Lcg(3)
    c = Canvas(80, 25, 32, attr(GREY, RED))
    for row in range(1, 20):
        for col in range(1, 81):
            c.put(col, row, SHADE1 if (col + row) % 2 == 0 else 32, attr(MAGENTA, RED))
    c.fill(26, 1, 55, 3, 32, attr(GREY, BLACK))
    c.box(26, 1, 55, 3, attr(BROWN, BLACK), double=False)
    c.centre(2, "ansiscope gallery", attr(YELLOW, BLACK))

    frames = [(5, "Sunset"), (30, "Old oak"), (55, "Squares")]
    for x, name in frames:
        c.box(x, 5, x + 21, 17, attr(YELLOW, BROWN))
        c.fill(x + 1, 6, x + 20, 16, 32, attr(GREY, BLACK))
    # sunset over the sea
    c.pixels(6, 6, sunset_pixels(20, 22, 10, rng))
    # an old oak on a hill
    oak = [[BLUE] * 20 for _ in range(22)]
    import math
    for y in range(22):
        for x in range(20):
            if y < 8:
                oak[y][x] = LBLUE if y < 4 else CYAN
            if y >= 17 - 2 * math.cos((x - 10) / 7.0):
                oak[y][x] = GREEN if y < 19 else LGREEN
            dx, dy = (x - 10) / 7.0, (y - 8) / 6.0
            if dx * dx + dy * dy <= 1.0:
                oak[y][x] = GREEN if (x + y) % 3 else LGREEN
            if 9 <= x <= 10 and 12 <= y <= 17:
                oak[y][x] = BROWN
    oak[2][15] = oak[2][16] = oak[3][15] = oak[3][16] = YELLOW
    c.pixels(31, 6, oak)
    # squares
    sq = [[WHITE] * 20 for _ in range(22)]
    blocks = [(0, 0, 7, 9, LRED), (12, 0, 19, 4, YELLOW), (8, 12, 19, 21, BLUE), (0, 14, 5, 21, YELLOW),
              (14, 6, 19, 9, BLACK)]
    for x1, y1, x2, y2, colour in blocks:
        for y in range(y1, y2 + 1):
            for x in range(x1, x2 + 1):
                sq[y][x] = colour
    for y in range(22):
        for x in range(20):
            if x in (7, 11) or y in (10, 11) or (x == 5 and y > 11):
                sq[y][x] = BLACK
    c.pixels(56, 6, sq)
    for x, name in frames:
        c.fill(x + 5, 18, x + 16, 18, 32, attr(BLACK, GREY))
        c.text(x + 11 - len(name) // 2, 18, name, attr(BLACK, GREY))
    # the floor, every cell of it, bottom right included
    c.fill(1, 20, 80, 20, LOWER, attr(BROWN, RED))
    for row in range(21, 26):
        for col in range(1, 81):
            plank = (col + (row % 2) * 7) % 14 == 0
            c.put(col, row, 179 if plank else (SHADE2 if (col * row) % 5 else SHADE1), attr(BROWN, BLACK))
    c.fill(20, 23, 61, 23, 32, attr(GREY, BLACK))
    c.centre(23, "gallery.cap   a capture file: 4000 bytes, no header", attr(GREY, BLACK))
    return capture_bytes(c), c


# ------------------------------------------------------------ main

README = """ansiscope samples
=================

Everything in this folder was made by ansiscope's own script,
tools/make_samples.py (Python 3, standard library only), which writes the
pictures and checks each one against a model of the interpreter.  Run it
again after changing the art:  python3 samples/tools/make_samples.py

welcome.ans   The title picture: big letters, a sunset, all 16 colours and
              the 8 backgrounds, shade and block glyphs, a blinking prompt.
              Fills 80 x 25 without scrolling.  A SAUCE-style record
              follows its Ctrl-Z; the viewer never shows it.
skyline.ans   A city at night drawn out of order: cursor positions, moves,
              a saved and restored place, clears to the line end.
scroller.ans  72 lines, from space to the sea floor: it scrolls.
tall50.ans    A lighthouse for the 80 x 50 mode: pick 50 lines in
              Change Video Mode first.  In 80 x 25 you see its lower half.
tune.ans      A piano that plays a short melody (ANSI music) once drawn.
small40.ans   A cup of tea; switches to 40 x 25 colour first.
sunrise.ans   A morning over meadows in iCE colours: bright backgrounds that
              its SAUCE record asks for, so nothing blinks.  The same bytes
              blink on dark backgrounds in a capture of it.
gallery.cap   A capture file (4000 bytes: a character and an attribute for
              each of the 80 x 25 cells).  Open it with Display Capture.
"""

MAKERS = [("welcome.ans", welcome, 3, 25), ("skyline.ans", skyline, 3, 25),
          ("scroller.ans", scroller, 3, None), ("tall50.ans", tall50, 259, 50),
          ("tune.ans", tune, 3, 25), ("small40.ans", small40, 3, 25), ("sunrise.ans", sunrise, 3, 25)]


def check(name, data, design, mode, screen_rows):
    played = simulate(data, mode)
    s = played.screen
    if design is not None:
        top = 1
        if screen_rows is None:  # a scrolling piece: its last rows end one row above the bottom
            top = s.rows - design.rows
            view = Canvas(design.cols, s.rows - 1)
            view.cells = design.cells[-(s.rows - 1):]
            diff = looks_like(s, view)
        else:
            diff = looks_like(s, design, top)
        if diff:
            raise SystemExit("%s does not play as designed: %s" % (name, diff))
    if screen_rows is not None and s.scrolls:
        raise SystemExit("%s scrolls %d times" % (name, s.scrolls))
    return played


def write_expected(name, screen):
    """The final screen the model played, character then attribute per
    cell: the test suite plays the file through the real interpreter and
    compares."""
    folder = os.path.join(HERE, "expected")
    os.makedirs(folder, exist_ok=True)
    cells = Canvas(screen.cols, screen.rows)
    cells.cells = screen.cells
    with open(os.path.join(folder, name + ".screen"), "wb") as f:
        f.write(capture_bytes(cells))


def main(argv):
    preview = None
    if len(argv) > 1 and argv[1] == "--preview":
        preview = argv[2]
        os.makedirs(preview, exist_ok=True)
    for name, make, mode, screen_rows in MAKERS:
        # In iCE art bit 7 is part of what a blank shows.
        textscreen.BACKGROUND_BITS = 0xF0 if name == "sunrise.ans" else 0x70
        data, design = make()
        played = check(name, data, design, mode, screen_rows)
        with open(os.path.join(SAMPLES, name), "wb") as f:
            f.write(data)
        print("%-13s %6d bytes, %d scrolls, %d tunes" % (name, len(data), played.screen.scrolls, len(played.tunes)))
        write_expected(name, played.screen)
        if name == "tall50.ans":
            write_expected(name + ".25", simulate(data, 3).screen)
        if preview:
            preview_png(played.screen).save(os.path.join(preview, name + ".png"))
            if name == "tall50.ans":
                preview_png(simulate(data, 3).screen).save(os.path.join(preview, name + ".25.png"))
    cap, grid = gallery()
    assert len(cap) == 4000
    with open(os.path.join(SAMPLES, "gallery.cap"), "wb") as f:
        f.write(cap)
    print("gallery.cap   %6d bytes" % len(cap))
    if preview:
        from textscreen import Screen
        s = Screen(3)
        s.cells = grid.cells
        preview_png(s).save(os.path.join(preview, "gallery.cap.png"))
    with open(os.path.join(SAMPLES, "README"), "w") as f:
        f.write(README)


if __name__ == "__main__":
    main(sys.argv)
