"""Draws kovarn's welcome picture: the name KOVARN in strokes over a lighthouse on a green hill
by the sea at night, with stars, a crescent moon, a sailing boat and waves.

    python3 tools/pictures/welcome2.py [OUT.gfx]     (default: games/welcome2.gfx)
"""

import os
import random
import sys

from kovarn_picture import Picture

BLACK, BLUE, GREEN, CYAN, RED, BROWN = 0, 1, 2, 3, 4, 6
LIGHT_GREY, DARK_GREY, LIGHT_BLUE, LIGHT_GREEN, LIGHT_CYAN = 7, 8, 9, 10, 11
LIGHT_RED, YELLOW, WHITE = 12, 14, 15

HORIZON = 186
LANTERN = (150, 60)  # where the beams start
MOON = (560, 42)
TITLE_CENTRE = 380


def stars(pic):
    rng = random.Random(1986)
    placed = 0
    while placed < 70:
        x, y = rng.randint(45, 596), rng.randint(4, HORIZON - 20)
        if y > 100 and x < 330:  # behind the hill
            continue
        if 250 <= x <= 510 and y <= 84:  # behind the name
            continue
        if (x - MOON[0]) ** 2 + (y - MOON[1]) ** 2 < 32 ** 2:  # beside the moon
            continue
        if rng.random() < 0.15:
            pic.line(x - 2, y, x + 2, y, WHITE)
            pic.line(x, y - 2, x, y + 2, WHITE)
        else:
            pic.point(x, y, rng.choice((WHITE, LIGHT_GREY, LIGHT_GREY, YELLOW)))
        placed += 1


def moon(pic):
    x, y = MOON
    pic.fill_circle(x, y, 20, YELLOW)
    pic.fill_circle(x + 9, y - 6, 18, BLACK)


def title(pic):
    name, height = "KOVARN", 42
    width = Picture.text_width(name, height)
    left = TITLE_CENTRE - width / 2
    pic.text(left, 12, name, LIGHT_CYAN, height, bold=3, shadow=(3, 3, BLUE))
    sub = "ILLUSTRATED TEXT ADVENTURES"
    sub_width = Picture.text_width(sub, 9)
    pic.text(TITLE_CENTRE - sub_width / 2, 66, sub, LIGHT_GREY, 9)


def beams(pic):
    x, y = LANTERN
    # Two fans of rays, their outer rays dimmer; the fan to the sea passes below the subtitle.
    for i in range(9):
        colour = BROWN if i in (0, 8) else YELLOW
        pic.line(x + 8, y, 600, 136 + i * 6, colour)
    for i in range(5):
        colour = BROWN if i in (0, 4) else YELLOW
        pic.line(x - 8, y, 41, y + 14 + i * 6, colour)


def sea(pic):
    pic.fill_rect(41, HORIZON, 600, 243, BLUE)
    pic.line(41, HORIZON, 600, HORIZON, LIGHT_BLUE)
    # The moon's light on the water.
    rng = random.Random(7)
    for y in range(HORIZON + 3, 243, 4):
        half = 4 + (y - HORIZON) // 5 + rng.randint(0, 4)
        pic.line(MOON[0] - half, y, MOON[0] + half, y, YELLOW if y % 8 else WHITE)
    # Rows of little waves.
    for row, y in enumerate(range(HORIZON + 8, 243, 9)):
        colour = LIGHT_BLUE if row % 2 else CYAN
        for x in range(41 + (row % 2) * 9, 600, 18):
            if MOON[0] - 28 <= x <= MOON[0] + 18:
                continue
            pic.arc(x + 5, y - 1, 5, 3, 180, 360, colour, steps=4)


def boat(pic):
    # Hull, mast and two sails.
    pic.fill_polygon([(402, 196), (458, 196), (450, 205), (410, 205)], BROWN)
    pic.polyline([(402, 196), (458, 196), (450, 205), (410, 205), (402, 196)], YELLOW)
    pic.line(430, 150, 430, 196, LIGHT_GREY)
    pic.fill_polygon([(432, 152), (432, 192), (456, 192)], WHITE)
    pic.fill_polygon([(428, 160), (428, 192), (408, 192)], LIGHT_GREY)
    pic.line(430, 150, 438, 153, LIGHT_RED)
    pic.line(438, 153, 430, 156, LIGHT_RED)


def hill(pic):
    outline = [(41, 243), (41, 128), (70, 118), (110, 108), (150, 104), (190, 106),
               (235, 114), (275, 128), (305, 150), (325, 176), (338, 200), (346, 243)]
    pic.fill_polygon(outline, GREEN)
    pic.polyline(outline[1:-1], LIGHT_GREEN)
    # Boulders where the hill meets the sea, with foam around them.
    for cx, cy, rx, ry in ((318, 206, 14, 8), (336, 222, 16, 9), (306, 234, 20, 9),
                           (352, 238, 12, 6)):
        pic.fill_ellipse(cx, cy, rx, ry, DARK_GREY)
        pic.arc(cx, cy, rx - 2, ry - 2, 60, 160, LIGHT_GREY)
    for x, y in ((334, 212), (354, 228), (366, 240), (330, 243)):
        pic.arc(x, y, 7, 3, 200, 340, WHITE, steps=4)
    # Tufts of grass.
    rng = random.Random(3)
    for _ in range(40):
        x, y = rng.randint(50, 290), rng.randint(130, 236)
        pic.line(x, y, x - 2, y - 4, LIGHT_GREEN)
        pic.line(x, y, x + 2, y - 4, LIGHT_GREEN)
    # Flowers.
    for _ in range(24):
        x, y = rng.randint(50, 280), rng.randint(135, 238)
        colour = rng.choice((YELLOW, LIGHT_RED, WHITE))
        pic.line(x - 1, y, x + 1, y, colour)
        pic.point(x, y - 1, colour)


def cottage(pic):
    pic.fill_rect(180, 94, 214, 113, LIGHT_GREY)
    pic.fill_polygon([(176, 94), (197, 80), (218, 94)], RED)
    pic.polyline([(176, 94), (197, 80), (218, 94)], LIGHT_RED)
    pic.fill_rect(186, 99, 193, 106, YELLOW)
    pic.line(189, 99, 189, 106, BROWN)
    pic.line(186, 102, 193, 102, BROWN)
    pic.fill_rect(201, 101, 207, 113, BROWN)
    pic.rect(180, 94, 214, 113, DARK_GREY)


def lighthouse(pic):
    x, base, top = LANTERN[0], 110, 70
    bottom_half, top_half = 15, 10
    bands = 5
    for band in range(bands):
        y1 = base - (base - top) * band / bands
        y2 = base - (base - top) * (band + 1) / bands
        w1 = bottom_half - (bottom_half - top_half) * band / bands
        w2 = bottom_half - (bottom_half - top_half) * (band + 1) / bands
        colour = RED if band % 2 == 0 else WHITE
        pic.fill_polygon([(x - w1, y1), (x + w1, y1), (x + w2, y2), (x - w2, y2)], colour)
    pic.polyline([(x - bottom_half, base), (x - top_half, top)], LIGHT_GREY)
    pic.polyline([(x + bottom_half, base), (x + top_half, top)], LIGHT_GREY)
    pic.fill_rect(x - 5, base - 12, x + 1, base, BROWN)  # the door
    # Gallery, lantern room and roof.
    pic.fill_rect(x - 14, top - 3, x + 14, top, DARK_GREY)
    pic.line(x - 14, top - 3, x + 14, top - 3, LIGHT_GREY)
    pic.fill_rect(x - 8, top - 16, x + 8, top - 4, YELLOW)
    for bar in (x - 8, x - 3, x + 3, x + 8):
        pic.line(bar, top - 16, bar, top - 4, DARK_GREY)
    pic.fill_polygon([(x - 11, top - 16), (x, top - 27), (x + 11, top - 16)], RED)
    pic.line(x, top - 27, x, top - 32, LIGHT_GREY)


def welcome_picture():
    pic = Picture()
    stars(pic)
    moon(pic)
    title(pic)
    beams(pic)
    sea(pic)
    boat(pic)
    hill(pic)
    cottage(pic)
    lighthouse(pic)
    return pic


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "games",
                                                             "welcome2.gfx")
    out = os.path.normpath(out)
    pic = welcome_picture()
    pic.save(out)
    print(f"{out}: {len(pic)} segments")


if __name__ == "__main__":
    main()
