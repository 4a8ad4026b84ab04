"""Drawing kovarn pictures from Python: segments in, a drawing file (.gfx) out.

A kovarn picture is a list of straight coloured segments in absolute screen pixels, drawn in
order (later segments cover earlier ones). This module collects them and writes the drawing
file: one padded record per segment ("300 120 041 001 015"), each line ending in CR LF.

    from kovarn_picture import Picture

    pic = Picture()
    pic.fill_rect(41, 180, 600, 243, 1)           # deep blue sea
    pic.line(41, 180, 600, 180, 9)                # horizon
    pic.polyline([(100, 180), (140, 120), (180, 180)], 6)
    pic.circle(520, 50, 20, 14)
    pic.fill_circle(520, 50, 20, 14)
    pic.text(60, 20, "CELLAR", 15, height=24)
    pic.save("games/mygame/gfx/cellar.gfx")       # the game asks for "cellar"

Coordinates are screen pixels, x to the right and y downwards. The canvas a picture may use is
x 41 to 600 and y 1 to 243 (its white frame lies just outside); every segment is clipped to it,
and every coordinate is rounded to a whole number. Colours are 0 to 15 (0 black, 1 blue,
2 green, 3 cyan, 4 red, 5 magenta, 6 brown, 7 light grey, 8 dark grey, 9 light blue,
10 light green, 11 light cyan, 12 light red, 13 light magenta, 14 yellow, 15 white); the
COLOURS dict names them.

Figures:
  line(x1, y1, x2, y2, c)              one segment
  point(x, y, c)                       a one-pixel segment
  polyline(points, c, closed=False)    segments between successive (x, y) points
  rect(x1, y1, x2, y2, c)              an outline;  fill_rect: horizontal lines, one a row
  polygon(points, c)                   a closed outline;  fill_polygon: scanline fill
  circle(cx, cy, r, c)                 an outline of straight pieces;  ellipse(cx, cy, rx, ry, c)
  arc(cx, cy, rx, ry, start, end, c)   part of an ellipse, angles in degrees, 0 to the right,
                                       counter-clockwise as seen on screen (90 is up)
  fill_circle(cx, cy, r, c), fill_ellipse(cx, cy, rx, ry, c)
  text(x, y, string, c, height=12, spacing=None, bold=0, shadow=None)
                                       capital letters, digits and . , ! ? - ' : / in strokes,
                                       (x, y) the top left; lower-case letters are drawn as
                                       capitals; shadow=(dx, dy, c) draws the text offset in
                                       colour c first, as part of it; text_width tells how wide
                                       a string comes out, text_box the box it covers
Keeping text readable:
  reserve(box)                         later figures leave out their parts inside the box (and
                                       a margin round it); text drawn later is not held back
  reserve_text(x, y, string, ...)      reserves the box of a text that is to be drawn there
  crossings()                          the (text, segment) pairs where a segment that is not part
                                       of the text crosses the box the text covers, or comes
                                       within a pixel of it: none in a readable picture
Output:
  records()                            the record lines, without line ends
  save(path)                           writes the drawing file (replacing it whole)
  len(pic)                             how many segments

To look at a picture, tools/pictures/preview.sh renders it through kovarn-run into a PNG.
"""

import math
import os
import tempfile

CANVAS_LEFT, CANVAS_TOP, CANVAS_RIGHT, CANVAS_BOTTOM = 41, 1, 600, 243

COLOURS = {
    "black": 0, "blue": 1, "green": 2, "cyan": 3, "red": 4, "magenta": 5, "brown": 6,
    "light_grey": 7, "dark_grey": 8, "light_blue": 9, "light_green": 10, "light_cyan": 11,
    "light_red": 12, "light_magenta": 13, "yellow": 14, "white": 15,
}

# Stroke glyphs on a grid 4 wide and 6 high (0, 0 top left); each glyph is a list of polylines.
_GLYPHS = {
    "A": [[(0, 6), (0, 2), (2, 0), (4, 2), (4, 6)], [(0, 4), (4, 4)]],
    "B": [[(0, 0), (0, 6), (3, 6), (4, 5), (4, 4), (3, 3), (0, 3)],
          [(0, 0), (3, 0), (4, 1), (4, 2), (3, 3)]],
    "C": [[(4, 1), (3, 0), (1, 0), (0, 1), (0, 5), (1, 6), (3, 6), (4, 5)]],
    "D": [[(0, 0), (0, 6), (2, 6), (4, 4), (4, 2), (2, 0), (0, 0)]],
    "E": [[(4, 0), (0, 0), (0, 6), (4, 6)], [(0, 3), (3, 3)]],
    "F": [[(4, 0), (0, 0), (0, 6)], [(0, 3), (3, 3)]],
    "G": [[(4, 1), (3, 0), (1, 0), (0, 1), (0, 5), (1, 6), (3, 6), (4, 5), (4, 3), (2, 3)]],
    "H": [[(0, 0), (0, 6)], [(4, 0), (4, 6)], [(0, 3), (4, 3)]],
    "I": [[(1, 0), (3, 0)], [(2, 0), (2, 6)], [(1, 6), (3, 6)]],
    "J": [[(4, 0), (4, 5), (3, 6), (1, 6), (0, 5)]],
    "K": [[(0, 0), (0, 6)], [(4, 0), (0, 4)], [(1, 3), (4, 6)]],
    "L": [[(0, 0), (0, 6), (4, 6)]],
    "M": [[(0, 6), (0, 0), (2, 3), (4, 0), (4, 6)]],
    "N": [[(0, 6), (0, 0), (4, 6), (4, 0)]],
    "O": [[(1, 0), (3, 0), (4, 1), (4, 5), (3, 6), (1, 6), (0, 5), (0, 1), (1, 0)]],
    "P": [[(0, 6), (0, 0), (3, 0), (4, 1), (4, 2), (3, 3), (0, 3)]],
    "Q": [[(1, 0), (3, 0), (4, 1), (4, 5), (3, 6), (1, 6), (0, 5), (0, 1), (1, 0)],
          [(2, 4), (4, 6)]],
    "R": [[(0, 6), (0, 0), (3, 0), (4, 1), (4, 2), (3, 3), (0, 3)], [(2, 3), (4, 6)]],
    "S": [[(4, 1), (3, 0), (1, 0), (0, 1), (0, 2), (1, 3), (3, 3), (4, 4), (4, 5), (3, 6),
           (1, 6), (0, 5)]],
    "T": [[(0, 0), (4, 0)], [(2, 0), (2, 6)]],
    "U": [[(0, 0), (0, 5), (1, 6), (3, 6), (4, 5), (4, 0)]],
    "V": [[(0, 0), (2, 6), (4, 0)]],
    "W": [[(0, 0), (1, 6), (2, 3), (3, 6), (4, 0)]],
    "X": [[(0, 0), (4, 6)], [(4, 0), (0, 6)]],
    "Y": [[(0, 0), (2, 3), (4, 0)], [(2, 3), (2, 6)]],
    "Z": [[(0, 0), (4, 0), (0, 6), (4, 6)]],
    "0": [[(1, 0), (3, 0), (4, 1), (4, 5), (3, 6), (1, 6), (0, 5), (0, 1), (1, 0)],
          [(4, 1), (0, 5)]],
    "1": [[(1, 1), (2, 0), (2, 6)], [(1, 6), (3, 6)]],
    "2": [[(0, 1), (1, 0), (3, 0), (4, 1), (4, 2), (0, 6), (4, 6)]],
    "3": [[(0, 1), (1, 0), (3, 0), (4, 1), (4, 2), (3, 3), (4, 4), (4, 5), (3, 6), (1, 6),
           (0, 5)], [(1, 3), (3, 3)]],
    "4": [[(3, 6), (3, 0), (0, 4), (4, 4)]],
    "5": [[(4, 0), (0, 0), (0, 3), (3, 3), (4, 4), (4, 5), (3, 6), (0, 6)]],
    "6": [[(3, 0), (1, 0), (0, 1), (0, 5), (1, 6), (3, 6), (4, 5), (4, 4), (3, 3), (0, 3)]],
    "7": [[(0, 0), (4, 0), (1, 6)]],
    "8": [[(1, 0), (3, 0), (4, 1), (4, 2), (3, 3), (1, 3), (0, 4), (0, 5), (1, 6), (3, 6),
           (4, 5), (4, 4), (3, 3)], [(1, 3), (0, 2), (0, 1), (1, 0)]],
    "9": [[(4, 3), (1, 3), (0, 2), (0, 1), (1, 0), (3, 0), (4, 1), (4, 5), (3, 6), (1, 6)]],
    ".": [[(2, 6), (2, 6)]],
    ",": [[(2, 5), (2, 6), (1, 7)]],
    "!": [[(2, 0), (2, 4)], [(2, 6), (2, 6)]],
    "?": [[(0, 1), (1, 0), (3, 0), (4, 1), (4, 2), (2, 3), (2, 4)], [(2, 6), (2, 6)]],
    "-": [[(1, 3), (3, 3)]],
    "'": [[(2, 0), (2, 2)]],
    ":": [[(2, 2), (2, 2)], [(2, 5), (2, 5)]],
    "/": [[(0, 6), (4, 0)]],
    " ": [],
}
_GLYPH_WIDTH, _GLYPH_HEIGHT = 4, 6


TEXT_MARGIN = 1  # pixels round a text's box that no other segment may come into
RESERVE_MARGIN = 2  # pixels round a reserved box that later figures leave out


def _span_inside(x1, y1, x2, y2, box):
    """The part of the segment inside the box (left, top, right, bottom), as the range (t0, t1)
    of its parameter from 0 at (x1, y1) to 1 at (x2, y2) (Liang-Barsky), or None."""
    left, top, right, bottom = box
    dx, dy = x2 - x1, y2 - y1
    t0, t1 = 0.0, 1.0
    for p, q in ((-dx, x1 - left), (dx, right - x1), (-dy, y1 - top), (dy, bottom - y1)):
        if p == 0:
            if q < 0:
                return None
            continue
        t = q / p
        if p < 0:
            t0 = max(t0, t)
        else:
            t1 = min(t1, t)
        if t0 > t1:
            return None
    return (t0, t1)


def _clip(x1, y1, x2, y2):
    """The part of a segment inside the canvas, or None."""
    span = _span_inside(x1, y1, x2, y2, (CANVAS_LEFT, CANVAS_TOP, CANVAS_RIGHT, CANVAS_BOTTOM))
    if span is None:
        return None
    (t0, t1), dx, dy = span, x2 - x1, y2 - y1
    return (x1 + t0 * dx, y1 + t0 * dy, x1 + t1 * dx, y1 + t1 * dy)


def _grown(box, margin):
    left, top, right, bottom = box
    return (left - margin, top - margin, right + margin, bottom + margin)


def _outside_boxes(x1, y1, x2, y2, boxes):
    """The pieces of a segment that lie outside every box, as (x1, y1, x2, y2) tuples."""
    pieces = [(0.0, 1.0)]
    for box in boxes:
        span = _span_inside(x1, y1, x2, y2, box)
        if span is None:
            continue
        cut = []
        for a, b in pieces:
            if span[1] < a or span[0] > b:
                cut.append((a, b))
                continue
            if a < span[0]:
                cut.append((a, span[0]))
            if span[1] < b:
                cut.append((span[1], b))
        pieces = cut
    dx, dy = x2 - x1, y2 - y1
    return [(x1 + a * dx, y1 + a * dy, x1 + b * dx, y1 + b * dy) for a, b in pieces]


def _whole(value):
    return int(round(value))


class Picture:
    """A list of segments (x1, y1, x2, y2, colour), whole numbers inside the canvas, and the
    texts drawn among them: (string, box, first segment, end of its segments)."""

    def __init__(self):
        self.segments = []
        self.texts = []
        self.reserved = []
        self._drawing_text = False

    def __len__(self):
        return len(self.segments)

    # Figures -----------------------------------------------------------------------------

    def line(self, x1, y1, x2, y2, c):
        if not 0 <= c <= 15 or c != int(c):
            raise ValueError(f"colour {c} is not a whole number from 0 to 15")
        if self.reserved and not self._drawing_text:
            boxes = [_grown(box, RESERVE_MARGIN) for box in self.reserved]
            for piece in _outside_boxes(float(x1), float(y1), float(x2), float(y2), boxes):
                self._segment(*piece, c)
            return
        self._segment(float(x1), float(y1), float(x2), float(y2), c)

    def _segment(self, x1, y1, x2, y2, c):
        clipped = _clip(x1, y1, x2, y2)
        if clipped is None:
            return
        ends = tuple(_whole(v) for v in clipped)
        # Rounding can move a clipped end one pixel out; bring it back onto the canvas.
        xs = [min(max(v, CANVAS_LEFT), CANVAS_RIGHT) for v in ends[0::2]]
        ys = [min(max(v, CANVAS_TOP), CANVAS_BOTTOM) for v in ends[1::2]]
        self.segments.append((xs[0], ys[0], xs[1], ys[1], int(c)))

    def point(self, x, y, c):
        self.line(x, y, x, y, c)

    def polyline(self, points, c, closed=False):
        points = list(points)
        if closed and len(points) > 2:
            points.append(points[0])
        if len(points) == 1:
            self.point(points[0][0], points[0][1], c)
        for (x1, y1), (x2, y2) in zip(points, points[1:]):
            self.line(x1, y1, x2, y2, c)

    def rect(self, x1, y1, x2, y2, c):
        self.polyline([(x1, y1), (x2, y1), (x2, y2), (x1, y2)], c, closed=True)

    def fill_rect(self, x1, y1, x2, y2, c):
        top, bottom = sorted((_whole(y1), _whole(y2)))
        for y in range(top, bottom + 1):
            self.line(x1, y, x2, y, c)

    def polygon(self, points, c):
        self.polyline(points, c, closed=True)

    def fill_polygon(self, points, c):
        """Fills a polygon with one horizontal segment per row and crossing pair."""
        points = [(float(x), float(y)) for x, y in points]
        low = min(y for _, y in points)
        high = max(y for _, y in points)
        edges = list(zip(points, points[1:] + points[:1]))
        for y in range(math.ceil(low), math.floor(high) + 1):
            # Rows through a top or bottom corner are sampled just inside the polygon.
            row = min(max(y, low + 1e-6), high - 1e-6)
            xs = sorted(x1 + (row - y1) * (x2 - x1) / (y2 - y1)
                        for (x1, y1), (x2, y2) in edges
                        if (y1 <= row < y2) or (y2 <= row < y1))
            for left, right in zip(xs[0::2], xs[1::2]):
                self.line(left, y, right, y, c)

    def ellipse_points(self, cx, cy, rx, ry, start=0.0, end=360.0, steps=None):
        """Points along an ellipse from angle start to end (degrees, 90 is up on screen)."""
        if steps is None:
            span = abs(end - start) / 360.0
            steps = max(8, int(span * max(rx, ry) * 1.2))
        return [(cx + rx * math.cos(math.radians(a)), cy - ry * math.sin(math.radians(a)))
                for a in (start + (end - start) * i / steps for i in range(steps + 1))]

    def ellipse(self, cx, cy, rx, ry, c, steps=None):
        self.polyline(self.ellipse_points(cx, cy, rx, ry, steps=steps), c)

    def circle(self, cx, cy, r, c, steps=None):
        self.ellipse(cx, cy, r, r, c, steps)

    def arc(self, cx, cy, rx, ry, start, end, c, steps=None):
        self.polyline(self.ellipse_points(cx, cy, rx, ry, start, end, steps), c)

    def fill_ellipse(self, cx, cy, rx, ry, c):
        for y in range(math.ceil(cy - ry), math.floor(cy + ry) + 1):
            half = rx * math.sqrt(max(0.0, 1.0 - ((y - cy) / ry) ** 2))
            self.line(cx - half, y, cx + half, y, c)

    def fill_circle(self, cx, cy, r, c):
        self.fill_ellipse(cx, cy, r, r, c)

    # Text in strokes ---------------------------------------------------------------------

    @staticmethod
    def text_width(string, height=12, spacing=None):
        scale = height / _GLYPH_HEIGHT
        if spacing is None:
            spacing = 2 * scale
        return len(string) * (_GLYPH_WIDTH * scale + spacing) - spacing if string else 0

    @staticmethod
    def text_box(x, y, string, height=12, spacing=None, bold=0, shadow=None):
        """The box (left, top, right, bottom) that text() with these arguments covers: from its
        top left to the bottom right of its strokes, shadow and bold included (a comma reaches
        a seventh of the height below the line)."""
        depth = 7 if "," in string else 6
        right = x + Picture.text_width(string, height, spacing) + bold
        bottom = y + height * depth / _GLYPH_HEIGHT
        box = (x, y, right, bottom)
        if shadow is not None:
            dx, dy = shadow[0], shadow[1]
            box = (min(x, x + dx), min(y, y + dy), max(right, right + dx), max(bottom, bottom + dy))
        return box

    def text(self, x, y, string, c, height=12, spacing=None, bold=0, shadow=None):
        """Draws string with its top left at (x, y); bold > 0 thickens each stroke by that many
        pixels to the right; shadow=(dx, dy, colour) first draws the string offset by (dx, dy)
        in that colour. Returns the x after the last character."""
        first = len(self.segments)
        self._drawing_text = True
        try:
            if shadow is not None:
                dx, dy, shade = shadow
                self._strokes(x + dx, y + dy, string, shade, height, spacing, bold)
            end = self._strokes(x, y, string, c, height, spacing, bold)
        finally:
            self._drawing_text = False
        self.texts.append((string, self.text_box(x, y, string, height, spacing, bold, shadow),
                           first, len(self.segments)))
        return end

    def _strokes(self, x, y, string, c, height, spacing, bold):
        scale = height / _GLYPH_HEIGHT
        if spacing is None:
            spacing = 2 * scale
        for char in string.upper():
            if char not in _GLYPHS:
                raise ValueError(f"no stroke glyph for {char!r}")
            for stroke in _GLYPHS[char]:
                for offset in range(bold + 1):
                    self.polyline([(x + gx * scale + offset, y + gy * scale)
                                   for gx, gy in stroke], c)
            x += _GLYPH_WIDTH * scale + spacing
        return x - spacing

    # Keeping text readable ---------------------------------------------------------------

    def reserve(self, box):
        """Figures drawn from now on leave out their parts inside box, grown by a margin."""
        self.reserved.append(box)
        return box

    def reserve_text(self, x, y, string, height=12, spacing=None, bold=0, shadow=None):
        """Reserves the box of the text that text() with the same arguments will draw."""
        return self.reserve(self.text_box(x, y, string, height, spacing, bold, shadow))

    def crossings(self):
        """(text, segment) for every segment that crosses the box of a text, or comes within
        TEXT_MARGIN pixels of it, and is not one of that text's own strokes."""
        found = []
        for string, box, first, end in self.texts:
            near = _grown(box, TEXT_MARGIN)
            for index, segment in enumerate(self.segments):
                if first <= index < end:
                    continue
                if _span_inside(*(float(v) for v in segment[:4]), near) is not None:
                    found.append((string, segment))
        return found

    # Output ------------------------------------------------------------------------------

    def records(self):
        return ["%03d %03d %03d %03d %03d" % segment for segment in self.segments]

    def save(self, path):
        """Writes the drawing file, replacing an old one only once the new one is complete."""
        content = "".join(record + "\r\n" for record in self.records()).encode("ascii")
        folder = os.path.dirname(os.path.abspath(path))
        handle, scratch = tempfile.mkstemp(dir=folder, prefix=".picture-")
        try:
            with os.fdopen(handle, "wb") as out:
                out.write(content)
            os.chmod(scratch, 0o644)
            os.replace(scratch, path)
        except BaseException:
            if os.path.exists(scratch):
                os.remove(scratch)
            raise
