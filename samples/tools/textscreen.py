"""Text-screen building blocks for the sample gallery.

A Canvas is a grid of (CP437 byte, attribute) cells.  An AnsiWriter emits
the escape sequences that ansiscope's interpreter knows, and nothing else.
simulate() plays a file the way the interpreter does, strictly: a sequence
the writer would never produce is an error, so every sample is known to
draw what was designed before it is written out.

Standard library only.
"""

import re
import struct
import zlib

ESC = "\x1b"
CTRL_Z = b"\x1a"
CTRL_N = "\x0e"

# Console colour <-> ANSI colour digit (30 + n / 40 + n).
ANSI_OF_CONSOLE = [0, 4, 2, 6, 1, 5, 3, 7]
CONSOLE_OF_ANSI = [0, 4, 2, 6, 1, 5, 3, 7]  # the map is its own inverse

BLACK, BLUE, GREEN, CYAN, RED, MAGENTA, BROWN, GREY = range(8)
DARKGREY, LBLUE, LGREEN, LCYAN, LRED, LMAGENTA, YELLOW, WHITE = range(8, 16)

SHADE1, SHADE2, SHADE3 = 176, 177, 178
FULL, LOWER, LEFT, RIGHT, UPPER = 219, 220, 221, 222, 223
SQUARE, DOT, MIDDOT = 254, 249, 250

# Bytes that the console does not show as a glyph, or that end a line or
# the file, or start a sequence: never used as picture characters.
FORBIDDEN_GLYPHS = {0, 7, 8, 9, 10, 12, 13, 26, 27}


# The attribute bits that a blank shows: the background, and bit 7 too in
# art made for iCE colours (bit 7 a bright background); set by the maker.
BACKGROUND_BITS = 0x70


def attr(fg, bg=BLACK, blink=False):
    if blink and fg > 7:
        raise ValueError("bright and blink never combine")
    return (0x80 if blink else 0) | (bg << 4) | fg


def cp437(text):
    """A str of CP437 glyphs (as Unicode) to bytes."""
    if isinstance(text, (bytes, bytearray)):
        return bytes(text)
    return text.encode("cp437")


class Canvas:
    def __init__(self, cols, rows, ch=32, a=0x07):
        self.cols, self.rows = cols, rows
        self.cells = [[(ch, a) for _ in range(cols)] for _ in range(rows)]

    def inside(self, c, r):
        return 1 <= c <= self.cols and 1 <= r <= self.rows

    def get(self, c, r):
        return self.cells[r - 1][c - 1]

    def put(self, c, r, ch, a):
        if self.inside(c, r):
            if isinstance(ch, str):
                ch = cp437(ch)[0]
            if ch in FORBIDDEN_GLYPHS:
                raise ValueError("glyph %d cannot be shown" % ch)
            self.cells[r - 1][c - 1] = (ch, a)

    def bg(self, c, r):
        return (self.get(c, r)[1] >> 4) & 7

    def text(self, c, r, s, a):
        for i, b in enumerate(cp437(s)):
            self.put(c + i, r, b, a)

    def centre(self, r, s, a):
        n = len(cp437(s))
        self.text((self.cols - n) // 2 + 1, r, s, a)

    def fill(self, c1, r1, c2, r2, ch, a):
        for r in range(r1, r2 + 1):
            for c in range(c1, c2 + 1):
                self.put(c, r, ch, a)

    def box(self, c1, r1, c2, r2, a, double=True):
        h, v, tl, tr, bl, br = ((205, 186, 201, 187, 200, 188) if double
                                else (196, 179, 218, 191, 192, 217))
        for c in range(c1 + 1, c2):
            self.put(c, r1, h, a)
            self.put(c, r2, h, a)
        for r in range(r1 + 1, r2):
            self.put(c1, r, v, a)
            self.put(c2, r, v, a)
        self.put(c1, r1, tl, a)
        self.put(c2, r1, tr, a)
        self.put(c1, r2, bl, a)
        self.put(c2, r2, br, a)

    def pixels(self, c0, r0, pix):
        """Half-block pixels: pix is a list of pixel rows (two a text row) of
        colours 0-15 or None (see-through).  A cell's two pixels become one
        of space, full block, upper or lower half with the right colours;
        the background of a cell can only hold the dark colours 0-7."""
        if len(pix) % 2:
            pix = pix + [[None] * len(pix[0])]
        for y in range(0, len(pix), 2):
            r = r0 + y // 2
            for x in range(len(pix[y])):
                c = c0 + x
                if not self.inside(c, r):
                    continue
                t, b = pix[y][x], pix[y + 1][x] if x < len(pix[y + 1]) else None
                if t is None and b is None:
                    continue
                under = self.bg(c, r)
                t = under if t is None else t
                b = under if b is None else b
                self.put(c, r, *half_cell(t, b))


def half_cell(top, bottom):
    if top == bottom:
        return (32, attr(GREY, top)) if top < 8 else (FULL, attr(top))
    if bottom < 8:
        return UPPER, attr(top, bottom)
    if top < 8:
        return LOWER, attr(bottom, top)
    return FULL, attr(top)  # two bright colours cannot share a cell


def parse_pixels(rows, palette):
    """Pixel rows as strings, one character a pixel, through a palette
    {char: colour}; characters not in it are see-through."""
    return [[palette.get(ch) for ch in row] for row in rows]


# ---------------------------------------------------------------- writer

def colour_code(a):
    """The one colour sequence that sets attribute `a` whatever came before:
    attribute number, foreground code, background code."""
    fg, bg, blink = a & 15, (a >> 4) & 7, bool(a & 0x80)
    if blink and fg > 7:
        raise ValueError("bright and blink never combine")
    flag = 5 if blink else (1 if fg > 7 else 0)
    return "%s[%d;%d;%dm" % (ESC, flag, 30 + ANSI_OF_CONSOLE[fg & 7], 40 + ANSI_OF_CONSOLE[bg])


def visible_same(a, b):
    """Two cells that look alike (a blank shows only its background)."""
    if a == b:
        return True
    if a[0] == 32 and b[0] == 32:
        return (a[1] & BACKGROUND_BITS) == (b[1] & BACKGROUND_BITS)
    return False


class AnsiWriter:
    def __init__(self):
        self.out = []
        self.cur = None  # attribute last set, None = unknown

    def raw(self, s):
        self.out.append(s)

    def reset(self):
        self.raw(ESC + "[0m")
        self.cur = 0x07

    def colour(self, a):
        if a != self.cur:
            self.raw(colour_code(a))
            self.cur = a

    def text(self, s, a=None):
        if a is not None:
            self.colour(a)
        data = cp437(s)
        for b in data:
            if b in FORBIDDEN_GLYPHS:
                raise ValueError("glyph %d cannot be written" % b)
        self.raw(data.decode("latin-1"))

    def cells(self, cells):
        """Writes cells from the cursor on; a blank takes the colour in
        force when only its foreground differs."""
        for ch, a in cells:
            if ch == 32 and self.cur is not None and (a & BACKGROUND_BITS) == (self.cur & BACKGROUND_BITS):
                self.raw(" ")
            else:
                self.colour(a)
                self.raw(chr(ch))

    def goto(self, r, c):
        self.raw("%s[%d;%dH" % (ESC, r, c) if c > 1 else "%s[%dH" % (ESC, r))

    def home(self):
        self.raw(ESC + "[H")

    def move(self, direction, n=1):
        assert direction in "ABCD" and 1 <= n <= 99
        self.raw("%s[%s%s" % (ESC, "" if n == 1 else str(n), direction))

    def save(self):
        self.raw(ESC + "[s")

    def restore(self):
        self.raw(ESC + "[u")

    def clear_eol(self, a=None):
        if a is not None:
            self.colour(a)
        self.raw(ESC + "[K")

    def clear_screen(self, a=None):
        if a is not None:
            self.colour(a)
        self.raw(ESC + "[2J")

    def mode(self, n):
        assert n in (0, 1, 3)
        self.raw("%s[=%dh" % (ESC, n))
        self.cur = None  # the mode switch resets the console colours

    def music(self, tune):
        assert len(tune) < 255 and CTRL_N not in tune and "\r" not in tune
        self.raw(ESC + "[MF" + tune + CTRL_N)

    def line_end(self):
        self.raw("\r\n")

    def data(self, trailer=b""):
        body = "".join(self.out)
        if not body.endswith("\r\n"):
            body += "\r\n"
        return body.encode("latin-1") + CTRL_Z + trailer


def write_grid(w, grid, screen_rows, first_row=1):
    """Writes the rows of a canvas one after the other with CR LF line ends,
    starting at the cursor.  A row that ends in blanks of one colour ends
    with a clear to the line end; a row that fills every column has wrapped
    the cursor already, so it moves back up before its CR LF.  When the grid
    fills the screen exactly, its bottom-right cell must be a blank (writing
    that cell would scroll the screen) and the cursor ends one row up so the
    final line end does not scroll either."""
    cols = grid.cols
    for r in range(1, grid.rows + 1):
        row = grid.cells[r - 1]
        last = row[-1]
        k = cols
        if last[0] == 32:
            while k > 0 and visible_same(row[k - 1], last):
                k -= 1
        w.cells(row[:k])
        on_bottom = first_row + r - 1 == screen_rows
        if k < cols:
            if w.cur is None or (w.cur & BACKGROUND_BITS) != (last[1] & BACKGROUND_BITS):
                w.colour(last[1])
            w.clear_eol()
        elif on_bottom:
            raise ValueError("the bottom-right cell of a full screen must be a blank")
        if k == cols or on_bottom:
            w.move("A")
        if r < grid.rows:
            w.line_end()


# ---------------------------------------------------------------- simulator

class Screen:
    def __init__(self, mode=3):
        self.set_mode(mode)

    def set_mode(self, mode):
        self.mode = mode
        self.cols = 40 if mode in (0, 1, 256) else 80
        self.rows = 50 if mode in (256, 259) else 25
        self.attr = 0x07
        self.cells = [[(32, 0x07)] * self.cols for _ in range(self.rows)]
        self.col = self.row = 1
        self.scrolls = 0

    def scroll(self):
        self.cells.pop(0)
        self.cells.append([(32, self.attr)] * self.cols)
        self.scrolls += 1

    def write(self, b):
        if b == 7:
            return
        if b == 8:
            self.col = max(1, self.col - 1)
            return
        if b == 13:
            self.col = 1
            return
        if b == 10:
            self.down()
            return
        self.cells[self.row - 1][self.col - 1] = (b, self.attr)
        self.col += 1
        if self.col > self.cols:
            self.col = 1
            self.down()

    def down(self):
        if self.row == self.rows:
            self.scroll()
        else:
            self.row += 1

    def goto(self, c, r):
        if 1 <= c <= self.cols and 1 <= r <= self.rows:
            self.col, self.row = c, r

    def fg(self, n):
        self.attr = (self.attr & 0x70) | (0x80 if n >= 16 else 0) | (n % 16)

    def bgc(self, n):
        self.attr = (self.attr & 0x8F) | ((n & 7) << 4)


SEQUENCE = re.compile(
    rb"\x1b\[(?:"
    rb"(?P<music>MF(?P<tune>[^\x0e\r]*)\x0e)|"
    rb"=(?P<mode>[013])h|"
    rb"(?P<pos>(?P<r>[1-9]|[1-9][0-9])(?:;(?P<c>[1-9]|[1-9][0-9]))?H)|"
    rb"(?P<home>H)|"
    rb"(?P<move>(?P<n>[1-9]|[1-9][0-9])?(?P<dir>[ABCD]))|"
    rb"(?P<save>s)|(?P<restore>u)|(?P<eol>K)|(?P<cls>2J)|"
    rb"(?P<reset>0m)|"
    rb"(?P<colour>(?P<flag>[015]);3(?P<f>[0-7]);4(?P<g>[0-7])m))")


class Played:
    def __init__(self, screen, tunes):
        self.screen, self.tunes = screen, tunes


def simulate(data, mode=3):
    """Plays a file as the interpreter does (for the sequences the writer
    makes) and gives the final screen and the music texts."""
    body = data.split(CTRL_Z, 1)[0]
    if b"\r" not in body:
        raise ValueError("samples keep DOS line ends")
    s = Screen(mode)
    fore, back, flag = 30, 40, 0
    saved = (1, 1)
    tunes = []

    def apply():
        extra = 128 if flag == 5 else 8 if flag == 1 else 0
        if 30 <= fore <= 37:
            s.fg(CONSOLE_OF_ANSI[fore - 30] + extra)
        if 40 <= back <= 47:
            s.bgc(CONSOLE_OF_ANSI[back - 40])

    lines = body.split(b"\r\n")
    if lines and lines[-1] == b"":
        lines.pop()
    for line in lines:
        if b"\r" in line or b"\n" in line:
            raise ValueError("stray CR or LF in %r" % line[:40])
        i = 0
        while i < len(line):
            b = line[i]
            if b != 27:
                s.write(b)
                i += 1
                continue
            m = SEQUENCE.match(line, i)
            if not m:
                raise ValueError("unknown sequence at %r" % line[i:i + 12])
            i = m.end()
            g = m.groupdict()
            if g["music"]:
                tunes.append(g["tune"].decode("latin-1"))
            elif g["mode"]:
                s.set_mode({b"0": 0, b"1": 1, b"3": 3}[g["mode"]])
            elif g["pos"]:
                s.goto(int(g["c"] or 1), int(g["r"]))
            elif g["home"]:
                s.goto(1, 1)
            elif g["move"]:
                n = int(g["n"] or 1)
                d = g["dir"]
                if d == b"A":
                    s.goto(s.col, s.row - n)
                elif d == b"B":
                    s.goto(s.col, s.row + n)
                elif d == b"C":
                    s.goto(s.col + n, s.row)
                else:
                    s.goto(s.col - n, s.row)
            elif g["save"]:
                saved = (s.col, s.row)
            elif g["restore"]:
                s.goto(*saved)
            elif g["eol"]:
                for c in range(s.col, s.cols + 1):
                    s.cells[s.row - 1][c - 1] = (32, s.attr)
            elif g["cls"]:
                s.cells = [[(32, s.attr)] * s.cols for _ in range(s.rows)]
                s.goto(1, 1)
            elif g["reset"]:
                flag, fore, back = 0, 37, 40
                apply()
            else:
                flag = int(g["flag"])
                fore, back = 30 + int(g["f"]), 40 + int(g["g"])
                apply()
        s.write(13)
        s.write(10)
    return Played(s, tunes)


def looks_like(screen, grid, first_row=1):
    """Where the played screen differs from the designed grid, or None."""
    for r in range(1, grid.rows + 1):
        for c in range(1, grid.cols + 1):
            got = screen.cells[first_row + r - 2][c - 1]
            want = grid.get(c, r)
            if not visible_same(got, want):
                return "row %d column %d: %r, designed %r" % (first_row + r - 1, c, got, want)
    return None


# ---------------------------------------------------------------- capture

def capture_bytes(grid):
    out = bytearray()
    for row in grid.cells:
        for ch, a in row:
            out += bytes((ch, a))
    return bytes(out)


# ---------------------------------------------------------------- SAUCE-like trailer

def sauce_record(title, author, group, date, size, width, height, flags=0):
    def field(text, n):
        return text.encode("cp437")[:n].ljust(n, b" ")
    rec = (b"SAUCE00" + field(title, 35) + field(author, 20) + field(group, 20)
           + date.encode("ascii") + struct.pack("<I", size) + bytes((1, 1))
           + struct.pack("<HHHH", width, height, 0, 0) + bytes((0, flags)) + bytes(22))
    assert len(rec) == 128
    return rec


# ---------------------------------------------------------------- preview

VGA = [(0, 0, 0), (0, 0, 170), (0, 170, 0), (0, 170, 170), (170, 0, 0), (170, 0, 170),
       (170, 85, 0), (170, 170, 170), (85, 85, 85), (85, 85, 255), (85, 255, 85),
       (85, 255, 255), (255, 85, 85), (255, 85, 255), (255, 255, 85), (255, 255, 255)]


def png_bytes(width, height, rgb_rows):
    raw = b"".join(b"\x00" + bytes(row) for row in rgb_rows)
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def preview_png(screen, font_path="/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"):
    """A PNG of a played screen (needs PIL for the letters; blocks and
    shades are drawn by hand so that they tile)."""
    from PIL import Image, ImageDraw, ImageFont
    cw = 16 if screen.cols == 40 else 8
    ch = 8 if screen.rows == 50 else 16
    font = ImageFont.truetype(font_path, 13 if ch == 16 else 8)
    img = Image.new("RGB", (screen.cols * cw, screen.rows * ch))
    d = ImageDraw.Draw(img)
    for r, row in enumerate(screen.cells):
        for c, (g, a) in enumerate(row):
            x, y = c * cw, r * ch
            fg, bg = VGA[a & 15], VGA[(a >> 4) & 7]
            d.rectangle([x, y, x + cw - 1, y + ch - 1], fill=bg)
            if g == FULL:
                d.rectangle([x, y, x + cw - 1, y + ch - 1], fill=fg)
            elif g == UPPER:
                d.rectangle([x, y, x + cw - 1, y + ch // 2 - 1], fill=fg)
            elif g == LOWER:
                d.rectangle([x, y + ch // 2, x + cw - 1, y + ch - 1], fill=fg)
            elif g == LEFT:
                d.rectangle([x, y, x + cw // 2 - 1, y + ch - 1], fill=fg)
            elif g == RIGHT:
                d.rectangle([x + cw // 2, y, x + cw - 1, y + ch - 1], fill=fg)
            elif g in (SHADE1, SHADE2, SHADE3):
                for yy in range(ch):
                    for xx in range(cw):
                        if g == SHADE1:
                            on = xx % 2 == 0 and yy % 2 == 0
                        elif g == SHADE2:
                            on = (xx + yy) % 2 == 0
                        else:
                            on = not (xx % 2 == 1 and yy % 2 == 1)
                        if on:
                            img.putpixel((x + xx, y + yy), fg)
            elif g != 32:
                glyph = bytes([g]).decode("cp437")
                if g < 32:
                    glyph = {14: "\u266b", 16: "\u25ba", 17: "\u25c4", 30: "\u25b2", 31: "\u25bc",
                             15: "\u263c", 3: "\u2665", 4: "\u2666", 1: "\u263a", 2: "\u263b",
                             24: "\u2191", 25: "\u2193", 5: "\u2663", 6: "\u2660"}.get(g, "?")
                d.text((x + (cw - 8) // 2, y + (ch - 16) // 2 + (1 if ch == 16 else 4)), glyph, font=font, fill=fg)
            if a & 0x80:
                d.point((x + cw - 1, y), fill=(255, 0, 255))  # blinking: marked top right
    return img
