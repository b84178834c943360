#!/usr/bin/env python3
"""Reads what a tmux pane shows, cell by cell, from `capture-pane -e -p -N`.

Each cell comes back as its glyph and its colours mapped to the sixteen VGA
colours, so that a check can speak of the PC's screen ("light cyan on blue")
rather than of escape sequences. Capture files are read here too, to compare
a stored cell dump with what the pane showed.

  pane_cells.py expect PANE ROW FIRST LAST FG BG SKIP [ROW FIRST LAST FG BG SKIP]...
      every cell of ROW from column FIRST to LAST has background BG, and every
      one with a visible glyph (not blank, not in the glyphs SKIP; "-" for
      none) foreground FG
  pane_cells.py visible ROW GLYPHS PANE...
      for each pane a line: the columns of ROW where one of GLYPHS shows in
      a colour other than its background, as "glyph:column" words
  pane_cells.py text PANE FIRST LAST ROW...
      for each row a line: its glyphs from column FIRST to LAST
  pane_cells.py find PANE TEXT
      "row column fg bg" of the first place where TEXT stands, colours of
      its first character
  pane_cells.py compare CAPTURE [--columns 40] PANE...
      the capture file holds exactly the cells the panes showed; the panes
      are several looks at one still picture, so that blinking shows; with
      40 columns the screen's cells take two terminal columns each
  pane_cells.py picture PIC PANE [C1 R1 C2 R2]
      the pane shows the picture whose source is PIC (the project's own
      picture files), except in the rectangle C1,R1 to C2,R2
  pane_cells.py print CAPTURE
      the capture's characters as text, for a failure report

Colours print as 0 to 15, "d" for the terminal's default and "?" for one
that is no VGA colour.
"""

import re
import sys

# The VGA palette, as the hardware's DAC holds it after a mode set.
VGA = [
    (0x00, 0x00, 0x00), (0x00, 0x00, 0xAA), (0x00, 0xAA, 0x00), (0x00, 0xAA, 0xAA),
    (0xAA, 0x00, 0x00), (0xAA, 0x00, 0xAA), (0xAA, 0x55, 0x00), (0xAA, 0xAA, 0xAA),
    (0x55, 0x55, 0x55), (0x55, 0x55, 0xFF), (0x55, 0xFF, 0x55), (0x55, 0xFF, 0xFF),
    (0xFF, 0x55, 0x55), (0xFF, 0x55, 0xFF), (0xFF, 0xFF, 0x55), (0xFF, 0xFF, 0xFF),
]
# ANSI colour n (30 + n, 90 + n) is this VGA colour: the two orders differ.
ANSI_TO_VGA = [0, 4, 2, 6, 1, 5, 3, 7]

# What the PC draws for codes 1 to 31 and 127; the codec below treats those
# as control characters. Code 0 draws nothing.
PICTURES = ("\u263A\u263B\u2665\u2666\u2663\u2660\u2022\u25D8\u25CB\u25D9\u2642\u2640"
            "\u266A\u266B\u263C\u25BA\u25C4\u2195\u203C\u00B6\u00A7\u25AC\u21A8\u2191"
            "\u2193\u2192\u2190\u221F\u2194\u25B2\u25BC")


def cp437_glyph(code):
    if code == 0:
        return " "
    if code < 32:
        return PICTURES[code - 1]
    if code == 127:
        return "\u2302"
    return bytes([code]).decode("cp437")


BLANKS = (" ", "\u00A0")

# A 40-column cell takes two terminal columns: block and shade glyphs fill
# both, a half block its own half, a line or a corner or tee that opens to
# the right goes on as that line; any other glyph is followed by a blank.
SINGLE_TO_THE_RIGHT = bytes([0xC4, 0xDA, 0xC0, 0xC3, 0xC2, 0xC1, 0xC5, 0xD6, 0xD3, 0xC7, 0xD2, 0xD0, 0xD7])
DOUBLE_TO_THE_RIGHT = bytes([0xCD, 0xC9, 0xC8, 0xCC, 0xCB, 0xCA, 0xCE, 0xD5, 0xD4, 0xC6, 0xD1, 0xCF, 0xD8])


def doubled_halves(code):
    glyph = cp437_glyph(code)
    if code == 0xDD:
        return "\u2588", " "
    if code == 0xDE:
        return " ", "\u2588"
    if code in (0xB0, 0xB1, 0xB2, 0xDB, 0xDC, 0xDF):
        return glyph, glyph
    if code in SINGLE_TO_THE_RIGHT:
        return glyph, "\u2500"
    if code in DOUBLE_TO_THE_RIGHT:
        return glyph, "\u2550"
    return glyph, " "


def colour_index(value):
    if value is None:
        return "d"
    if isinstance(value, int):
        return value
    try:
        return VGA.index(value)
    except ValueError:
        return "?"


class Cell:
    __slots__ = ("glyph", "fg", "bg", "blink", "reverse")

    def __init__(self, glyph, fg, bg, blink, reverse):
        self.glyph, self.fg, self.bg, self.blink, self.reverse = glyph, fg, bg, blink, reverse

    def colours(self):
        """(fg, bg) as VGA indices, reverse video applied."""
        fg, bg = colour_index(self.fg), colour_index(self.bg)
        return (bg, fg) if self.reverse else (fg, bg)


SGR = re.compile(r"\x1b\[([0-9;:]*)m")
OTHER_ESCAPE = re.compile(r"\x1b(\[[0-9;:?]*[@-~]|\][^\x07\x1b]*(\x07|\x1b\\)|[@-Z\\-_])")


def apply_sgr(params, pen):
    fields = [int(p) if p else 0 for p in re.split("[;:]", params)] if params else [0]
    i = 0
    while i < len(fields):
        p = fields[i]
        if p == 0:
            pen.update(fg=None, bg=None, blink=False, reverse=False, bold=False)
        elif p == 1:
            pen["bold"] = True
        elif p == 22:
            pen["bold"] = False
        elif p in (5, 6):
            pen["blink"] = True
        elif p == 25:
            pen["blink"] = False
        elif p == 7:
            pen["reverse"] = True
        elif p == 27:
            pen["reverse"] = False
        elif p in (38, 48) and i + 1 < len(fields):
            key = "fg" if p == 38 else "bg"
            if fields[i + 1] == 2 and i + 4 < len(fields):
                pen[key] = tuple(fields[i + 2:i + 5])
                i += 4
            elif fields[i + 1] == 5 and i + 2 < len(fields):
                n = fields[i + 2]
                pen[key] = (ANSI_TO_VGA[n & 7] + (8 if n >= 8 else 0)) if n < 16 else ("cube", n)
                i += 2
        elif p == 39:
            pen["fg"] = None
        elif p == 49:
            pen["bg"] = None
        elif 30 <= p <= 37:
            pen["fg"] = ANSI_TO_VGA[p - 30]
        elif 90 <= p <= 97:
            pen["fg"] = ANSI_TO_VGA[p - 90] + 8
        elif 40 <= p <= 47:
            pen["bg"] = ANSI_TO_VGA[p - 40]
        elif 100 <= p <= 107:
            pen["bg"] = ANSI_TO_VGA[p - 100] + 8
        i += 1


def read_pane(path):
    """The pane as rows of cells. tmux carries the pen from one line to the
    next, so the whole capture is read as one stream."""
    with open(path, encoding="utf-8", errors="replace") as f:
        text = f.read()
    pen = dict(fg=None, bg=None, blink=False, reverse=False, bold=False)
    rows = []
    for line in text.split("\n"):
        cells = []
        at = 0
        while at < len(line):
            if line[at] == "\x1b":
                m = SGR.match(line, at)
                if m:
                    apply_sgr(m.group(1), pen)
                    at = m.end()
                    continue
                m = OTHER_ESCAPE.match(line, at)
                at = m.end() if m else at + 1
                continue
            cells.append(Cell(line[at], pen["fg"], pen["bg"], pen["blink"], pen["reverse"]))
            at += 1
        rows.append(cells)
    if rows and not rows[-1]:
        rows.pop()
    return rows


def cell_at(rows, row, column):
    if 1 <= row <= len(rows) and 1 <= column <= len(rows[row - 1]):
        return rows[row - 1][column - 1]
    return None


def cmd_expect(args):
    rows = read_pane(args[0])
    specs = args[1:]
    failed = False
    for at in range(0, len(specs), 6):
        row, first, last, fg, bg = map(int, specs[at:at + 5])
        skip = specs[at + 5] if at + 5 < len(specs) else "-"
        wrong = []
        for column in range(first, last + 1):
            cell = cell_at(rows, row, column)
            if cell is None:
                wrong.append(f"column {column}: no cell")
                continue
            cfg, cbg = cell.colours()
            if cbg != bg or (cell.glyph not in BLANKS and cell.glyph not in skip and cfg != fg):
                wrong.append(f"column {column} {cell.glyph!r} is {cfg} on {cbg}")
        if wrong:
            print(f"row {row}: want {fg} on {bg}; " + "; ".join(wrong[:8]))
            failed = True
    return 1 if failed else 0


def cmd_visible(args):
    row, glyphs = int(args[0]), args[1]
    for pane in args[2:]:
        rows = read_pane(pane)
        shown = []
        for column, cell in enumerate(rows[row - 1] if row <= len(rows) else [], start=1):
            fg, bg = cell.colours()
            if cell.glyph in glyphs and fg != bg:
                shown.append(f"{cell.glyph}:{column}")
        print(" ".join(shown))
    return 0


def cmd_text(args):
    rows = read_pane(args[0])
    first, last = int(args[1]), int(args[2])
    for row in map(int, args[3:]):
        print("".join(c.glyph if c else "" for c in (cell_at(rows, row, x) for x in range(first, last + 1))))
    return 0


def cmd_find(args):
    rows = read_pane(args[0])
    text = args[1]
    for r, cells in enumerate(rows, start=1):
        line = "".join(c.glyph for c in cells)
        at = line.find(text)
        if at >= 0:
            fg, bg = cells[at].colours()
            print(r, at + 1, fg, bg)
            return 0
    return 1


def cmd_compare(args):
    columns = 80
    if len(args) > 2 and args[1] == "--columns":
        columns = int(args[2])
        args = args[:1] + args[3:]
    with open(args[0], "rb") as f:
        dump = f.read()
    looks = [read_pane(p) for p in args[1:]]
    problems = []
    if len(dump) != 4000:
        problems.append(f"the capture holds {len(dump)} bytes, not 4000")
    # A 40-column screen shows its first 1000 cells, each on two terminal
    # columns in the same background (see doubled_halves).
    width = 80 // columns
    shown = min(len(dump) // 2, columns * 25)
    # The renderer blinks by drawing a blinking glyph in its background
    # colour; the looks must show both halves of the blink for the bit to
    # be read back.
    saw_on = saw_off = False
    for k in range(shown):
        code, attribute = dump[2 * k], dump[2 * k + 1]
        row, column = k // columns + 1, (k % columns) * width + 1
        where = f"row {row} column {column}"
        want_glyph, filler_glyph = doubled_halves(code) if width == 2 else (cp437_glyph(code), " ")
        fg, bg, blink = attribute & 15, (attribute >> 4) & 7, bool(attribute & 0x80)
        seen = [cell_at(look, row, column) for look in looks]
        fillers = [cell_at(look, row, column + part) for look in looks for part in range(1, width)]
        if any(c is None for c in seen + fillers):
            problems.append(f"{where}: the pane has no cell there")
            continue
        if any(c.glyph != filler_glyph or c.colours()[1] != bg for c in fillers):
            problems.append(f"{where}: the cell's second half is not {filler_glyph!r} in background {bg}")
        glyphs = {c.glyph for c in seen}
        if glyphs != {want_glyph}:
            problems.append(f"{where}: code {code} ({want_glyph!r}) but the pane showed "
                            + "/".join(sorted(repr(g) for g in glyphs)))
        backgrounds = {c.colours()[1] for c in seen}
        if backgrounds != {bg}:
            problems.append(f"{where}: background {bg} but the pane showed {sorted(map(str, backgrounds))}")
        if want_glyph in BLANKS:
            continue  # a blank shows no foreground, and so no blink either
        foregrounds = {c.colours()[0] for c in seen}
        if blink and fg != bg:
            if foregrounds - {fg, bg}:
                problems.append(f"{where}: blinking {fg} on {bg} but the pane showed "
                                f"foregrounds {sorted(map(str, foregrounds))}")
            elif foregrounds != {fg, bg}:
                problems.append(f"{where}: blinking {fg} on {bg} but the pane showed "
                                f"only foreground {sorted(map(str, foregrounds))}")
            saw_on |= fg in foregrounds
            saw_off |= bg in foregrounds
        elif foregrounds != {fg}:
            problems.append(f"{where}: {fg} on {bg}{' blinking' if blink else ''} but the pane "
                            f"showed foregrounds {sorted(map(str, foregrounds))}")
    if problems:
        print(f"{len(problems)} difference(s):")
        for p in problems[:12]:
            print("  " + p)
        return 1
    blinking = sum(1 for k in range(shown) if dump[2 * k + 1] & 0x80)
    print(f"{shown} shown cells match; {blinking} blinking, seen on: {saw_on}, off: {saw_off}")
    return 0


def read_picture(path):
    """The cells of a picture source: {(column, row): (glyph, fg, bg)}."""
    letters, default, layers, section = {}, " ", {"chars": {}, "colours": {}}, None
    with open(path, encoding="utf-8") as f:
        for line in f.read().split("\n"):
            if section is None or not re.match(r"\d\d\|", line):
                words = line.split()
                if not words or words[0].startswith("#"):
                    continue
                if words[0] == "colour":
                    letters[words[1]] = (int(words[2]), int(words[3]))
                elif words[0] == "default":
                    default = words[1]
                elif words[0] in layers:
                    section = words[0]
                continue
            layers[section][int(line[:2])] = line[3:]
    cells = {}
    for row in set(layers["chars"]) | set(layers["colours"]):
        chars = layers["chars"].get(row, "").rstrip(" ")
        colours = layers["colours"].get(row, "").rstrip(" ")
        for column in range(1, max(len(chars), len(colours)) + 1):
            glyph = chars[column - 1] if column <= len(chars) else " "
            letter = colours[column - 1] if column <= len(colours) else " "
            fg, bg = letters[default if letter == " " else letter]
            cells[(column, row)] = (glyph, fg, bg)
    return cells


def cmd_picture(args):
    picture = read_picture(args[0])
    rows = read_pane(args[1])
    c1, r1, c2, r2 = map(int, args[2:6]) if len(args) >= 6 else (0, 0, -1, -1)
    problems = []
    for row in range(1, 26):
        for column in range(1, 81):
            if c1 <= column <= c2 and r1 <= row <= r2:
                continue
            # The screen was cleared to grey on black before the picture.
            glyph, fg, bg = picture.get((column, row), (" ", 7, 0))
            cell = cell_at(rows, row, column)
            if cell is None:
                problems.append(f"row {row} column {column}: no cell")
                continue
            cfg, cbg = cell.colours()
            if cell.glyph != glyph or cbg != bg or (glyph not in BLANKS and cfg != fg):
                problems.append(f"row {row} column {column}: want {glyph!r} {fg} on {bg}, "
                                f"the pane shows {cell.glyph!r} {cfg} on {cbg}")
    if problems:
        print(f"{len(problems)} difference(s) from {args[0]}:")
        for p in problems[:12]:
            print("  " + p)
        return 1
    return 0


def cmd_print(args):
    with open(args[0], "rb") as f:
        dump = f.read()
    cells = [cp437_glyph(dump[i]) for i in range(0, len(dump) - 1, 2)]
    for start in range(0, len(cells), 80):
        print("".join(cells[start:start + 80]))
    return 0


COMMANDS = {"expect": cmd_expect, "visible": cmd_visible, "find": cmd_find, "text": cmd_text, "compare": cmd_compare,
            "picture": cmd_picture, "print": cmd_print}

if __name__ == "__main__":
    if len(sys.argv) < 3 or sys.argv[1] not in COMMANDS:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    sys.exit(COMMANDS[sys.argv[1]](sys.argv[2:]))
