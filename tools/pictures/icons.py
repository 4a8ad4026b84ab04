"""Draws the icons of kovarn and kovarn-gfx as drawing files, 64 x 64 pixels each with its top
left at ICON_LEFT, ICON_TOP on the canvas, on a background of colour TRANSPARENT that stands for
"no pixel" (the icon's rounded corners).

    python3 tools/pictures/icons.py OUT_FOLDER      (writes kovarn.gfx and kovarn-gfx.gfx)

The build turns them into the window icons and the installed icons (tools/icongen.cpp), so the
window and the desktop show the same art.
"""

import math
import os
import sys

from kovarn_picture import Picture

BLACK, BLUE, GREEN, CYAN, RED, MAGENTA, BROWN = 0, 1, 2, 3, 4, 5, 6
LIGHT_GREY, DARK_GREY, LIGHT_BLUE, LIGHT_GREEN, LIGHT_CYAN = 7, 8, 9, 10, 11
LIGHT_RED, TRANSPARENT, YELLOW, WHITE = 12, 13, 14, 15

ICON_LEFT, ICON_TOP, ICON_SIZE = 100, 40, 64
CORNER = 6  # radius of the rounded corners


class Icon:
    """Figures in the icon's own pixels, 0 to 63 from its top left."""

    def __init__(self):
        self.pic = Picture()
        last = ICON_SIZE - 1
        self.fill_rect(0, 0, last, last, TRANSPARENT)
        self.rounded_square(0, last, BLACK, WHITE)

    def at(self, x, y):
        return ICON_LEFT + x, ICON_TOP + y

    def line(self, x1, y1, x2, y2, c):
        self.pic.line(*self.at(x1, y1), *self.at(x2, y2), c)

    def fill_rect(self, x1, y1, x2, y2, c):
        self.pic.fill_rect(*self.at(x1, y1), *self.at(x2, y2), c)

    def rect(self, x1, y1, x2, y2, c):
        self.pic.rect(*self.at(x1, y1), *self.at(x2, y2), c)

    def fill_polygon(self, points, c):
        self.pic.fill_polygon([self.at(x, y) for x, y in points], c)

    def polyline(self, points, c):
        self.pic.polyline([self.at(x, y) for x, y in points], c)

    def rounded_square(self, low, high, fill, edge):
        """A square from low to high on both axes with rounded corners, filled and outlined."""
        for y in range(low, high + 1):
            inset = self.corner_inset(y - low, high - low)
            self.line(low + inset, y, high - inset, y, fill)
        outline = []
        for cx, cy, start in ((high - CORNER, low + CORNER, 0), (low + CORNER, low + CORNER, 90),
                              (low + CORNER, high - CORNER, 180),
                              (high - CORNER, high - CORNER, 270)):
            for i in range(7):
                a = math.radians(start + 15 * i)
                outline.append((cx + CORNER * math.cos(a), cy - CORNER * math.sin(a)))
        self.polyline(outline + outline[:1], edge)

    @staticmethod
    def corner_inset(row, span):
        """How far a row of the rounded square starts in from its side."""
        d = min(row, span - row)
        if d >= CORNER:
            return 0
        return round(CORNER - math.sqrt(CORNER * CORNER - (CORNER - d) ** 2))

    def save(self, path):
        self.pic.save(path)


def kovarn_icon():
    """A lighthouse burning over a night sea, its beams fanning out left and right."""
    icon = Icon()
    lamp = (33, 16)
    for y in range(6, 27, 2):
        icon.line(*lamp, 4, y, YELLOW if 9 <= y <= 23 else BROWN)
    for y in range(8, 25, 2):
        icon.line(*lamp, 59, y, YELLOW if 11 <= y <= 21 else BROWN)
    icon.fill_rect(3, 44, 60, 58, BLUE)
    icon.fill_polygon([(6, 59), (57, 59), (52, 61), (11, 61)], BLUE)
    for x, y in ((6, 50), (18, 54), (8, 57), (26, 49)):
        icon.line(x, y, x + 3, y - 2, LIGHT_BLUE)
        icon.line(x + 3, y - 2, x + 6, y, LIGHT_BLUE)
    icon.fill_polygon([(36, 60), (39, 44), (50, 40), (60, 42), (60, 60)], BROWN)
    icon.polyline([(36, 60), (39, 44), (50, 40), (60, 42)], DARK_GREY)
    icon.fill_polygon([(27, 46), (39, 46), (37, 21), (29, 21)], WHITE)
    icon.fill_polygon([(34, 46), (39, 46), (37, 21), (34, 21)], LIGHT_GREY)
    for y in (28, 36):
        icon.line(28, y, 38, y, RED)
        icon.line(28, y + 1, 38, y + 1, RED)
    icon.fill_rect(31, 39, 34, 46, BROWN)
    icon.fill_rect(26, 19, 40, 21, DARK_GREY)
    icon.fill_rect(29, 12, 37, 18, YELLOW)
    icon.rect(29, 12, 37, 18, DARK_GREY)
    icon.fill_polygon([(27, 12), (39, 12), (33, 6)], RED)
    return icon


def kovarn_gfx_icon():
    """Straight coloured segments on the framed canvas, the cursor, and the colour key."""
    icon = Icon()
    icon.rect(8, 9, 55, 49, WHITE)
    for (x1, y1, x2, y2), c in (((12, 44, 30, 18), LIGHT_CYAN), ((30, 18, 49, 44), LIGHT_GREEN),
                                ((12, 45, 49, 45), YELLOW), ((20, 33, 50, 16), LIGHT_RED)):
        icon.line(x1, y1, x2, y2, c)
        icon.line(x1 + 1, y1, x2 + 1, y2, c)
        icon.line(x1, y1 + 1, x2, y2 + 1, c)
    icon.fill_rect(51, 13, 53, 15, WHITE)
    for i, c in enumerate((BLUE, GREEN, CYAN, RED, MAGENTA, BROWN, YELLOW, WHITE)):
        icon.fill_rect(8 + 6 * i, 53, 12 + 6 * i, 56, c)
    return icon


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: icons.py OUT_FOLDER")
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, draw in (("kovarn", kovarn_icon), ("kovarn-gfx", kovarn_gfx_icon)):
        draw().save(os.path.join(out, name + ".gfx"))


if __name__ == "__main__":
    main()
