"""Draws the pictures of the sample game The Lighthouse into games/lighthouse/gfx/.

    python3 tools/pictures/lighthouse/lighthouse.py [NAME ...]    (default: every picture)

Each picture is one function below, named after its drawing file: the room pictures (shown by
the rooms' "%D" lines) and the pictures that actions show with LOADDRAW (yard_open,
cottage_bare, lantern_lit, beams, wreck). Random details (rain, stars, foam) come from fixed
seeds, so every run writes the same files. To look at one:
tools/pictures/preview.sh FILE.gfx KOVARN-RUN OUT.png
"""

import math
import os
import random
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))

from kovarn_picture import Picture  # noqa: E402

GFX = os.path.join(HERE, "..", "..", "..", "games", "lighthouse", "gfx")

BLACK, BLUE, GREEN, CYAN, RED, MAGENTA, BROWN = 0, 1, 2, 3, 4, 5, 6
LIGHT_GREY, DARK_GREY, LIGHT_BLUE, LIGHT_GREEN, LIGHT_CYAN = 7, 8, 9, 10, 11
LIGHT_RED, LIGHT_MAGENTA, YELLOW, WHITE = 12, 13, 14, 15

LEFT, TOP, RIGHT, BOTTOM = 41, 1, 600, 243

PICTURES = {}


def picture(function):
    """Registers a function that draws the picture of its name."""
    PICTURES[function.__name__] = function
    return function


# Shared pieces ------------------------------------------------------------------------------


def hatch_ellipse(pic, cx, cy, rx, ry, c, step=2, phase=0):
    """An ellipse filled with every step-th row: a soft, see-through shape."""
    for y in range(math.ceil(cy - ry), math.floor(cy + ry) + 1):
        if (y + phase) % step:
            continue
        half = rx * math.sqrt(max(0.0, 1.0 - ((y - cy) / ry) ** 2))
        if half >= 1:
            pic.line(cx - half, y, cx + half, y, c)


def storm_clouds(pic, rng, top, bottom, count=14, colour=DARK_GREY):
    """Banks of low cloud: hatched ellipses across the sky."""
    for _ in range(count):
        cx = rng.randint(LEFT - 20, RIGHT + 20)
        cy = rng.randint(top, bottom)
        hatch_ellipse(pic, cx, cy, rng.randint(50, 110), rng.randint(8, 18), colour,
                      step=rng.choice((2, 3)), phase=rng.randint(0, 2))


def rain(pic, rng, count, area, colour=DARK_GREY, slant=0.45, length=(6, 12), avoid=None):
    """Short slanting streaks in area (x1, y1, x2, y2); avoid(x, y) keeps spots clear."""
    x1, y1, x2, y2 = area
    placed = 0
    while placed < count:
        x, y = rng.uniform(x1, x2), rng.uniform(y1, y2)
        if avoid and avoid(x, y):
            continue
        n = rng.uniform(*length)
        pic.line(x, y, x - n * slant, y + n, colour)
        placed += 1


def sea(pic, rng, top, bottom=BOTTOM, left=LEFT, right=RIGHT, crests=60):
    """Dark water with rows of wave crests and flecks of foam."""
    pic.fill_rect(left, top, right, bottom, BLUE)
    for _ in range(crests):
        y = rng.uniform(top + 3, bottom)
        depth = (y - top) / max(1, bottom - top)
        width = 8 + 30 * depth
        x = rng.uniform(left, right)
        pic.arc(x, y + width * 0.3, width, width * 0.3, 40, 140, LIGHT_BLUE)
        if rng.random() < 0.35:
            pic.line(x - width * 0.4, y + 1, x + width * 0.3, y + 1, WHITE)
    pic.line(left, top, right, top, DARK_GREY)


def foam(pic, rng, cx, cy, width, height, count=40):
    """White water breaking around a rock."""
    for _ in range(count):
        a = rng.uniform(0, math.pi)
        r = rng.uniform(0.3, 1.0)
        x = cx + math.cos(a) * width * r
        y = cy - math.sin(a) * height * r
        pic.line(x - 3, y, x + 3, y - rng.uniform(0, 2), rng.choice((WHITE, WHITE, LIGHT_CYAN)))


def rock(pic, points, fill=DARK_GREY, edge=LIGHT_GREY):
    pic.fill_polygon(points, fill)
    pic.polyline(points, edge)


def lighthouse(pic, cx, base, height, base_w, top_w, lit=False, shade=LIGHT_GREY):
    """A white tapered tower standing on base, its lantern dark or burning."""
    top = base - height
    left_b, right_b = cx - base_w / 2, cx + base_w / 2
    left_t, right_t = cx - top_w / 2, cx + top_w / 2
    pic.fill_polygon([(left_b, base), (right_b, base), (right_t, top), (left_t, top)], WHITE)
    # shading on the side away from the light
    pic.fill_polygon([(cx + base_w * 0.22, base), (right_b, base), (right_t, top),
                      (cx + top_w * 0.22, top)], shade)
    pic.polyline([(left_b, base), (left_t, top), (right_t, top), (right_b, base)], LIGHT_GREY)
    # a small window half way up and a door
    pic.fill_rect(cx - 2, top + height * 0.35, cx + 2, top + height * 0.35 + 6, DARK_GREY)
    pic.fill_rect(cx - 4, base - 12, cx + 4, base, BROWN)
    # gallery, lantern and cap
    g = top_w * 0.75
    pic.fill_rect(left_t - 4, top - 3, right_t + 4, top, DARK_GREY)
    pic.line(left_t - 4, top - 3, right_t + 4, top - 3, LIGHT_GREY)
    for x in range(int(left_t - 4), int(right_t + 5), 3):
        pic.line(x, top - 3, x, top - 7, DARK_GREY)
    pic.line(left_t - 4, top - 7, right_t + 4, top - 7, DARK_GREY)
    lantern_top = top - 3 - g * 0.9
    pic.fill_rect(cx - g / 2, lantern_top, cx + g / 2, top - 3, YELLOW if lit else BLACK)
    pic.rect(cx - g / 2, lantern_top, cx + g / 2, top - 3, DARK_GREY if not lit else WHITE)
    pic.line(cx, lantern_top, cx, top - 3, DARK_GREY if not lit else WHITE)
    pic.fill_polygon([(cx - g / 2 - 2, lantern_top), (cx + g / 2 + 2, lantern_top),
                      (cx, lantern_top - g * 0.55)], RED)
    pic.line(cx, lantern_top - g * 0.55, cx, lantern_top - g * 0.55 - 4, DARK_GREY)
    return (cx, (lantern_top + top - 3) / 2)


def coaster(pic, x, y, scale=1.0, tilt=0.0, lights=True, heading=1):
    """A small steamer: hull, bridge, funnel, mast, with her lights."""
    s = scale

    def at(dx, dy):
        # heading 1 bows to the right, -1 to the left; tilt rolls her
        dx *= heading
        return (x + dx * s * math.cos(tilt) - dy * s * math.sin(tilt),
                y + dx * s * math.sin(tilt) + dy * s * math.cos(tilt))

    hull = [at(-30, -6), at(34, -9), at(26, 2), at(-26, 2)]
    pic.fill_polygon(hull, BLACK)
    pic.polyline(hull + [hull[0]], DARK_GREY)
    house = [at(-14, -6), at(-14, -13), at(2, -13), at(2, -6)]
    pic.fill_polygon(house, DARK_GREY)
    pic.fill_polygon([at(-10, -13), at(-10, -20), at(-5, -20), at(-5, -13)], BLACK)
    pic.line(*at(12, -8), *at(12, -28), DARK_GREY)
    pic.line(*at(-24, -6), *at(-24, -20), DARK_GREY)
    if lights:
        for (dx, dy), c in (((12, -28), WHITE), ((-2, -10), YELLOW), ((-8, -10), YELLOW),
                            ((4, -13), GREEN if heading > 0 else RED), ((-24, -20), WHITE)):
            px, py = at(dx, dy)
            pic.line(px - 1, py, px + 1, py, c)
            pic.line(px, py - 1, px, py + 1, c)


def stone_wall(pic, x1, y1, x2, y2, rng, course=9, colour=LIGHT_GREY, fill=DARK_GREY):
    """Rubble masonry: courses of stones with staggered joints."""
    pic.fill_rect(x1, y1, x2, y2, fill)
    y = y1
    row = 0
    while y < y2:
        pic.line(x1, y, x2, y, colour)
        x = x1 + (row % 2) * rng.randint(5, 12)
        while x < x2:
            pic.line(x, y, x, min(y + course, y2), colour)
            x += rng.randint(14, 26)
        y += course
        row += 1
    pic.rect(x1, y1, x2, y2, colour)


def planks(pic, x1, y1, x2, y2, width=10, colour=BROWN, joint=BLACK, vertical=True):
    pic.fill_rect(x1, y1, x2, y2, colour)
    if vertical:
        for x in range(int(x1), int(x2) + 1, width):
            pic.line(x, y1, x, y2, joint)
    else:
        for y in range(int(y1), int(y2) + 1, width):
            pic.line(x1, y, x2, y, joint)


def skerry_head(pic, rng, lit):
    """Skerry Light on its headland at the right, seen from the sea, and the Marrow Reef with
    white water breaking over it."""
    rock(pic, [(430, 243), (445, 185), (470, 168), (520, 150), (575, 146), (600, 150),
               (600, 243)], BROWN, DARK_GREY)
    for _ in range(25):
        x, y = rng.uniform(460, 598), rng.uniform(160, 240)
        pic.line(x, y, x + rng.uniform(4, 12), y + rng.uniform(-2, 2), DARK_GREY)
    lighthouse(pic, 545, 150, 95, 26, 16, lit=lit)
    for cx, w in ((250, 40), (300, 26), (335, 18)):
        rock(pic, [(cx - w, 176), (cx - w * 0.4, 168), (cx + w * 0.2, 170), (cx + w, 176)])
        foam(pic, rng, cx, 176, w + 14, 10, count=30)


# The pictures -------------------------------------------------------------------------------


@picture
def intro(pic):
    """Title picture: Skerry Light dark on its headland, the coaster running for the reef. The
    clouds and the rain leave the title and the subtitle on clear night sky."""
    rng = random.Random(1)
    horizon = 160
    title = (60, 16, "THE LIGHTHOUSE", 24)
    subtitle = (62, 50, "A NIGHT AT SKERRY LIGHT", 9)
    pic.reserve_text(*title, bold=2, shadow=(2, 2, BLACK))
    pic.reserve_text(*subtitle)
    storm_clouds(pic, rng, 5, 110, count=18)
    sea(pic, rng, horizon, crests=90)
    skerry_head(pic, rng, lit=False)
    foam(pic, rng, 445, 200, 30, 14, count=30)
    coaster(pic, 120, 171, scale=1.0, tilt=-0.08)
    rain(pic, rng, 260, (LEFT, TOP, RIGHT + 40, BOTTOM), DARK_GREY, slant=0.5)
    rain(pic, rng, 80, (LEFT, TOP, RIGHT + 40, BOTTOM), LIGHT_BLUE, slant=0.5)
    x, y, text, height = title
    pic.text(x, y, text, WHITE, height, bold=2, shadow=(2, 2, BLACK))
    x, y, text, height = subtitle
    pic.text(x, y, text, LIGHT_GREY, height)


def yard_scene(pic, door_open):
    rng = random.Random(2)
    storm_clouds(pic, rng, 5, 60, count=10)
    # the cottage gable to the west, its window lit
    pic.fill_polygon([(LEFT, 243), (LEFT, 120), (110, 70), (180, 120), (180, 243)], DARK_GREY)
    pic.polyline([(LEFT, 120), (110, 70), (180, 120)], LIGHT_GREY)
    pic.fill_polygon([(LEFT, 112), (110, 62), (190, 120), (180, 126), (110, 76), (LEFT, 126)],
                     BLACK)
    pic.polyline([(LEFT, 112), (110, 62), (190, 120)], BROWN)
    pic.fill_rect(140, 45, 152, 80, DARK_GREY)
    for i in range(5):
        pic.arc(160 + i * 14, 40 - i * 3, 10, 5, 0, 180, LIGHT_GREY)
    pic.fill_rect(95, 140, 125, 170, YELLOW)
    pic.rect(95, 140, 125, 170, BROWN)
    pic.line(110, 140, 110, 170, BROWN)
    pic.line(95, 155, 125, 155, BROWN)
    # the shed to the east
    planks(pic, 470, 125, 600, 243, 9, BROWN, BLACK)
    pic.fill_polygon([(460, 128), (600, 100), (600, 110), (470, 134)], DARK_GREY)
    pic.fill_rect(505, 165, 545, 243, BLACK)
    pic.rect(505, 165, 545, 243, LIGHT_GREY)
    # yard walls
    stone_wall(pic, 180, 150, 240, 215, rng)
    stone_wall(pic, 400, 150, 470, 215, rng)
    # the tower, too big to fit: its base fills the middle
    pic.fill_polygon([(240, 215), (400, 215), (380, 1), (260, 1)], WHITE)
    pic.fill_polygon([(350, 215), (400, 215), (380, 1), (338, 1)], LIGHT_GREY)
    for y in range(20, 200, 26):
        pic.arc(320, y - 6, 70 - y * 0.02, 8, 200, 340, LIGHT_GREY)
    pic.line(240, 215, 260, 1, LIGHT_GREY)
    pic.line(400, 215, 380, 1, DARK_GREY)
    pic.fill_rect(310, 60, 326, 84, DARK_GREY)
    # the door in its arch
    arch = [(290, 215), (290, 150)] + pic.ellipse_points(320, 150, 30, 24, 180, 0)[1:] + [
        (350, 215)]
    pic.fill_polygon(arch, DARK_GREY)
    pic.polyline(arch, LIGHT_GREY)
    inner = [(296, 215), (296, 152)] + pic.ellipse_points(320, 152, 24, 19, 180, 0)[1:] + [
        (344, 215)]
    if door_open:
        pic.fill_polygon(inner, BLACK)
        # the first turn of the stair inside
        for i in range(5):
            pic.line(310 + i * 6, 212 - i * 10, 340, 212 - i * 10, DARK_GREY)
        # the leaf swung in against the wall
        pic.fill_polygon([(296, 215), (296, 155), (308, 160), (308, 208)], BROWN)
        pic.polyline([(296, 215), (296, 155), (308, 160), (308, 208), (296, 215)], BLACK)
    else:
        pic.fill_polygon(inner, BROWN)
        for x in range(302, 344, 7):
            pic.line(x, 140, x, 215, BLACK)
        for y in (165, 198):
            pic.fill_rect(296, y, 344, y + 3, DARK_GREY)
        pic.fill_circle(334, 182, 3, YELLOW)
        pic.fill_rect(333, 186, 335, 192, BLACK)
    pic.fill_rect(280, 215, 360, 221, LIGHT_GREY)
    # cobbles and puddles
    pic.fill_rect(LEFT, 221, 600, 243, BLACK)
    for row, y in enumerate(range(224, 244, 6)):
        for x in range(LEFT + (row % 2) * 8, 600, 16):
            pic.ellipse(x, y, 7, 2.5, DARK_GREY, steps=10)
    for cx, w in ((230, 30), (430, 22), (140, 18)):
        hatch_ellipse(pic, cx, 234, w, 4, BLUE, step=1)
        pic.line(cx - w * 0.5, 233, cx + w * 0.2, 233, LIGHT_BLUE)
    rain(pic, rng, 220, (LEFT, TOP, RIGHT + 30, BOTTOM), LIGHT_BLUE, slant=0.4)


@picture
def yard(pic):
    """The yard at the foot of the tower, the tower door shut."""
    yard_scene(pic, door_open=False)


@picture
def yard_open(pic):
    """The yard once the tower door has been unlocked: the door stands open."""
    yard_scene(pic, door_open=True)


def cottage_scene(pic, matches):
    rng = random.Random(3)
    # warm walls and a boarded floor
    pic.fill_rect(LEFT, TOP, RIGHT, 190, BLACK)
    for y in range(TOP, 190, 2):
        pic.line(LEFT, y, RIGHT, y, BROWN)
    pic.fill_rect(LEFT, 12, RIGHT, 20, BROWN)
    for x in range(60, 600, 90):
        pic.fill_rect(x, 12, x + 8, 190, BLACK)
        pic.line(x, 12, x, 190, BROWN)
    planks(pic, LEFT, 190, RIGHT, BOTTOM, 8, BROWN, BLACK, vertical=False)
    for y in (198, 214, 232):
        pic.line(LEFT, y, RIGHT, y, DARK_GREY)
    # fireplace
    stone_wall(pic, 150, 70, 330, 190, rng, course=12)
    pic.fill_polygon([(180, 190), (180, 120), (300, 120), (300, 190)], BLACK)
    pic.fill_rect(135, 62, 345, 70, BROWN)
    pic.line(135, 62, 345, 62, YELLOW)
    for cx, h, c in ((215, 50, RED), (240, 62, LIGHT_RED), (265, 48, RED),
                     (230, 34, YELLOW), (252, 40, YELLOW), (241, 22, WHITE)):
        pic.fill_polygon([(cx - 14, 184), (cx - 6, 184 - h * 0.6), (cx, 184 - h),
                          (cx + 6, 184 - h * 0.5), (cx + 14, 184)], c)
    pic.fill_rect(200, 184, 282, 189, LIGHT_RED)
    # kettle on the hob
    pic.fill_ellipse(292, 110, 12, 9, DARK_GREY)
    pic.line(304, 108, 314, 100, DARK_GREY)
    pic.arc(292, 104, 8, 8, 0, 180, LIGHT_GREY)
    pic.arc(318, 92, 6, 4, 0, 180, LIGHT_GREY)
    # the mantelpiece: a clock, a candlestick and the tin of matches until they are taken
    pic.fill_rect(170, 42, 186, 62, BROWN)
    pic.circle(178, 50, 5, WHITE)
    pic.line(178, 50, 178, 47, BLACK)
    pic.fill_rect(300, 44, 304, 62, YELLOW)
    pic.line(302, 44, 302, 38, WHITE)
    if matches:
        pic.fill_rect(226, 50, 248, 62, RED)
        pic.rect(226, 50, 248, 62, YELLOW)
        pic.line(229, 56, 245, 56, YELLOW)
    # the shuttered window
    pic.fill_rect(380, 55, 450, 135, BLACK)
    planks(pic, 384, 59, 414, 131, 6, BROWN, BLACK)
    planks(pic, 416, 59, 446, 131, 6, BROWN, BLACK)
    pic.rect(380, 55, 450, 135, LIGHT_GREY)
    pic.fill_rect(374, 135, 456, 140, BROWN)
    # the door and the yellow oilskin coat on its peg
    pic.fill_rect(500, 40, 580, 190, BROWN)
    for x in range(510, 580, 10):
        pic.line(x, 40, x, 190, BLACK)
    pic.rect(500, 40, 580, 190, BLACK)
    pic.fill_circle(508, 120, 3, YELLOW)
    pic.line(550, 55, 550, 62, LIGHT_GREY)
    coat = [(546, 62), (528, 74), (522, 150), (532, 156), (548, 150), (564, 156), (574, 150),
            (568, 74), (554, 62)]
    pic.fill_polygon(coat, YELLOW)
    pic.polyline(coat + [coat[0]], BROWN)
    pic.line(548, 70, 548, 150, BROWN)
    pic.fill_rect(531, 110, 543, 122, BROWN)
    pic.line(531, 110, 543, 110, YELLOW)
    # table and chair
    pic.fill_rect(70, 140, 140, 146, BROWN)
    pic.line(76, 146, 76, 196, BROWN)
    pic.line(134, 146, 134, 196, BROWN)
    pic.fill_ellipse(100, 134, 8, 6, WHITE)
    pic.rect(100, 128, 106, 134, WHITE)
    # a rag rug before the fire
    hatch_ellipse(pic, 240, 215, 90, 14, RED, step=2)
    pic.ellipse(240, 215, 90, 14, LIGHT_RED)


@picture
def cottage(pic):
    """The keeper's kitchen: the fire, the mantelpiece with the matches, the coat on its peg."""
    cottage_scene(pic, matches=True)


@picture
def cottage_bare(pic):
    """The kitchen once the matches are taken: the mantelpiece without their tin."""
    cottage_scene(pic, matches=False)


@picture
def shed(pic):
    """The boat shed: the upturned dinghy with the rag on its keel, the oilcan on the bench."""
    rng = random.Random(4)
    planks(pic, LEFT, TOP, RIGHT, 200, 12, BROWN, BLACK)
    for x in range(LEFT, RIGHT, 12):
        if rng.random() < 0.3:
            pic.line(x + 5, rng.uniform(0, 150), x + 5, rng.uniform(150, 200), BLACK)
    pic.fill_rect(LEFT, 30, RIGHT, 36, DARK_GREY)
    pic.fill_rect(LEFT, 200, RIGHT, BOTTOM, DARK_GREY)
    for _ in range(60):
        x, y = rng.uniform(LEFT, RIGHT), rng.uniform(203, 242)
        pic.line(x, y, x + rng.uniform(2, 6), y, BLACK)
    # workbench along the back wall, tools above it
    pic.fill_rect(60, 140, 580, 148, BROWN)
    pic.line(60, 140, 580, 140, YELLOW)
    for x in (70, 300, 570):
        pic.fill_rect(x, 148, x + 6, 200, BROWN)
    pic.polyline([(90, 60), (150, 60), (150, 78), (100, 78), (90, 60)], LIGHT_GREY)
    for x in range(102, 150, 4):
        pic.line(x, 78, x + 2, 82, LIGHT_GREY)
    pic.fill_rect(150, 62, 166, 74, BROWN)
    pic.line(190, 50, 190, 95, BROWN)
    pic.fill_rect(184, 46, 196, 54, DARK_GREY)
    for i in range(4):
        pic.ellipse(240, 80, 20 - i * 3, 26 - i * 3, LIGHT_GREY, steps=24)
    # the oilcan on the bench
    pic.fill_rect(140, 112, 164, 140, LIGHT_GREY)
    pic.rect(140, 112, 164, 140, DARK_GREY)
    pic.line(164, 120, 184, 100, LIGHT_GREY)
    pic.line(165, 123, 185, 102, LIGHT_GREY)
    pic.arc(152, 112, 8, 8, 0, 180, DARK_GREY)
    pic.fill_rect(108, 126, 118, 140, RED)
    pic.fill_rect(112, 122, 114, 126, DARK_GREY)
    # the upturned dinghy on two trestles
    for x in (250, 470):
        pic.polyline([(x - 16, 226), (x, 176), (x + 16, 226)], BROWN)
        pic.line(x - 20, 176, x + 20, 176, BROWN)
    hull = pic.ellipse_points(360, 176, 165, 45, 0, 180)
    pic.fill_polygon(hull, WHITE)
    for i in range(1, 5):
        pic.arc(360, 176, 165, 45 - i * 9, 8, 172, LIGHT_GREY)
    pic.polyline(hull, DARK_GREY)
    pic.line(195, 176, 525, 176, BLUE)
    pic.line(195, 173, 525, 173, BLUE)
    pic.arc(360, 176, 166, 47, 20, 160, BROWN)
    # the rag over the keel
    rag = [(395, 128), (420, 130), (424, 152), (414, 148), (404, 156), (398, 146)]
    pic.fill_polygon(rag, LIGHT_CYAN)
    pic.polyline(rag + [rag[0]], WHITE)
    # a coil of rope on the floor
    for i in range(5):
        pic.ellipse(110, 225, 34 - i * 5, 9 - i, YELLOW if i % 2 else BROWN, steps=28)
    # a lantern hanging from the beam
    pic.line(520, 36, 520, 60, DARK_GREY)
    pic.fill_rect(512, 60, 528, 82, YELLOW)
    pic.rect(512, 60, 528, 82, DARK_GREY)
    pic.line(520, 60, 520, 82, DARK_GREY)


@picture
def landing(pic):
    """The boat landing: steps down the cliff, a sea breaking over the quay, the ship's lights."""
    rng = random.Random(5)
    horizon = 95
    storm_clouds(pic, rng, 5, 70, count=14)
    sea(pic, rng, horizon, crests=110)
    # far off, the ship's lights and the reef
    coaster(pic, 470, 98, scale=0.55, tilt=0.06)
    foam(pic, rng, 390, 100, 40, 5, count=25)
    # the cliff on the left with the steps cut into it
    rock(pic, [(LEFT, 1), (150, 1), (175, 60), (190, 120), (215, 175), (240, 243),
               (LEFT, 243)], DARK_GREY, LIGHT_GREY)
    for _ in range(30):
        x, y = rng.uniform(LEFT, 170), rng.uniform(5, 240)
        pic.line(x, y, x + rng.uniform(5, 15), y + rng.uniform(-3, 3), BLACK)
    for i in range(10):
        y = 40 + i * 14
        x = 120 + i * 8
        pic.fill_rect(x, y, x + 46, y + 4, LIGHT_GREY)
        pic.line(x, y + 4, x, y + 14, LIGHT_GREY)
    pic.line(118, 30, 205, 175, BROWN)
    for i in range(8):
        pic.line(118 + i * 11, 30 + i * 18.5, 118 + i * 11, 15 + i * 18.5, BROWN)
    # the quay
    pic.fill_polygon([(180, 185), (400, 185), (420, 205), (200, 205)], LIGHT_GREY)
    pic.fill_rect(200, 205, 420, 243, DARK_GREY)
    stone_wall(pic, 200, 205, 420, 243, rng, course=10)
    pic.fill_rect(250, 172, 256, 185, DARK_GREY)
    pic.fill_rect(350, 172, 356, 185, DARK_GREY)
    # a great sea rearing up from the right and curling over the quay
    back = [(600, 200), (560, 150), (500, 110), (430, 82), (370, 78), (330, 90), (305, 112),
            (300, 135)]
    curl = [(300, 135), (318, 128), (335, 112), (350, 108), (370, 118), (395, 150),
            (430, 200), (460, 243), (600, 243)]
    body = back + curl
    for y in range(78, 244):
        xs = []
        for (x1, y1), (x2, y2) in zip(body, body[1:] + body[:1]):
            if (y1 <= y < y2) or (y2 <= y < y1):
                xs.append(x1 + (y - y1) * (x2 - x1) / (y2 - y1))
        xs.sort()
        for left, right in zip(xs[0::2], xs[1::2]):
            pic.line(left, y, right, y, CYAN if y % 3 else LIGHT_CYAN)
    pic.fill_polygon([(335, 112), (350, 108), (370, 118), (395, 150), (375, 150), (352, 122)],
                     BLUE)
    pic.polyline(back, WHITE)
    pic.polyline(curl[:5], WHITE)
    for i in range(5):
        pic.arc(470, 250, 150 - i * 18, 150 - i * 12, 95, 140, LIGHT_BLUE)
    foam(pic, rng, 310, 140, 40, 40, count=70)
    foam(pic, rng, 420, 95, 140, 25, count=90)
    foam(pic, rng, 300, 190, 90, 30, count=60)
    rain(pic, rng, 180, (LEFT, TOP, RIGHT + 30, BOTTOM), LIGHT_BLUE, slant=0.55)


@picture
def tower(pic):
    """Inside the tower: the spiral stair, the weight tube, the open trapdoor, the doorway."""
    rng = random.Random(6)
    pic.fill_rect(LEFT, TOP, RIGHT, 205, WHITE)
    for y in range(3, 205, 3):
        pic.line(LEFT, y, 120, y, LIGHT_GREY)
        pic.line(520, y, RIGHT, y, LIGHT_GREY)
    for y in range(3, 205, 6):
        pic.line(120, y, 170, y, LIGHT_GREY)
        pic.line(470, y, 520, y, LIGHT_GREY)
    # the weight tube in the middle, the weights at its foot
    pic.fill_rect(300, TOP, 340, 205, LIGHT_GREY)
    pic.rect(300, TOP, 340, 205, DARK_GREY)
    pic.fill_rect(306, 150, 334, 200, DARK_GREY)
    pic.line(312, TOP, 312, 150, BLACK)
    pic.line(328, TOP, 328, 150, BLACK)
    pic.fill_rect(310, 165, 330, 195, BLACK)
    # the spiral stair: a near flight climbing the wall from the right to the left, and the
    # next turn, paler, going back up behind the tube
    def flight(x0, y0, x1, y1, count, tread, riser, rail, far):
        dx, dy = (x1 - x0) / count, (y1 - y0) / count
        for i in range(count):
            x, y = x0 + dx * i, y0 + dy * i
            profile = [(x, y), (x, y + dy), (x + dx, y + dy), (x + dx, y + dy + 14),
                       (x, y + 14)]
            pic.fill_polygon(profile, tread)
            pic.line(x, y + dy, x + dx, y + dy, riser)
            pic.line(x, y, x, y + dy, riser)
            if i % 2 == 0 and not far:
                pic.line(x + dx / 2, y + dy, x + dx / 2, y + dy - 26, rail)
        pic.line(x0, y0 + 14, x1, y1 + 14, riser)
        if not far:
            pic.line(x0 + dx / 2, y0 + dy - 26, x1 - dx / 2, y1 - 26, rail)
            pic.line(x0 + dx / 2, y0 + dy - 25, x1 - dx / 2, y1 - 25, rail)

    flight(300, 40, 520, -60, 10, LIGHT_GREY, DARK_GREY, LIGHT_GREY, far=True)
    # the tube hides the middle of the far flight
    pic.fill_rect(300, TOP, 340, 205, LIGHT_GREY)
    pic.rect(300, TOP, 340, 205, DARK_GREY)
    pic.fill_rect(306, 150, 334, 200, DARK_GREY)
    pic.line(312, TOP, 312, 150, BLACK)
    pic.line(328, TOP, 328, 150, BLACK)
    pic.fill_rect(310, 165, 330, 195, BLACK)
    flight(580, 205, 170, 45, 18, DARK_GREY, BLACK, BROWN, far=False)
    # the floor with the trapdoor and the ladder going down
    pic.fill_rect(LEFT, 205, RIGHT, BOTTOM, LIGHT_GREY)
    for x in range(LEFT, RIGHT, 40):
        pic.line(x, 205, x - 30, 243, DARK_GREY)
    pic.line(LEFT, 205, RIGHT, 205, DARK_GREY)
    # the trapdoor, its leaf thrown back, over the ladder to the cellar
    tx = -250
    pic.fill_polygon([(420 + tx, 212), (520 + tx, 212), (540 + tx, 240), (410 + tx, 240)], BLACK)
    for y in range(216, 240, 7):
        pic.line(440 + tx, y, 500 + tx, y, BROWN)
    pic.line(440 + tx, 212, 440 + tx, 240, BROWN)
    pic.line(500 + tx, 212, 500 + tx, 240, BROWN)
    pic.fill_polygon([(420 + tx, 212), (520 + tx, 212), (530 + tx, 170), (430 + tx, 170)], BROWN)
    pic.polyline([(420 + tx, 212), (430 + tx, 170), (530 + tx, 170), (520 + tx, 212)], BLACK)
    pic.line(425 + tx, 190, 525 + tx, 190, BLACK)
    # the doorway out into the storm
    arch = [(70, 205), (70, 120)] + pic.ellipse_points(105, 120, 35, 28, 180, 0)[1:] + [
        (140, 205)]
    pic.fill_polygon(arch, BLACK)
    pic.polyline(arch, DARK_GREY)
    rain(pic, rng, 40, (70, 95, 150, 205), LIGHT_BLUE, slant=0.4,
         avoid=lambda x, y: x < 72 or x > 140)
    pic.fill_rect(72, 190, 138, 205, BLUE)


@picture
def cellar(pic):
    """The oil cellar: a rock vault, the great iron tank with its brass tap, the ladder."""
    rng = random.Random(7)
    pic.fill_rect(LEFT, TOP, RIGHT, BOTTOM, BLACK)
    # the rock vault: a low arch cut in dark rock, strata in the walls
    arch = pic.ellipse_points(320, 95, 279, 85, 180, 0)
    for y in range(TOP, BOTTOM, 2):
        pic.line(LEFT, y, RIGHT, y, DARK_GREY)
    pic.fill_polygon([(LEFT, 243), (LEFT, 95)] + arch[1:] + [(600, 243)], BLACK)
    for y in range(24, 243, 5):
        for x1, x2 in ((LEFT, RIGHT),):
            pic.line(x1, y, x2, y, BROWN)
    # the ceiling above the arch stays bare rock
    for y in range(TOP, 95):
        row = [x for x, ay in arch if ay <= y]
        if row:
            pic.line(LEFT, y, min(row), y, DARK_GREY if y % 2 else BLACK)
            pic.line(max(row), y, RIGHT, y, DARK_GREY if y % 2 else BLACK)
        else:
            pic.line(LEFT, y, RIGHT, y, DARK_GREY if y % 2 else BLACK)
    pic.polyline(arch, LIGHT_GREY)
    for _ in range(40):
        x, y = rng.uniform(LEFT, RIGHT), rng.uniform(20, 200)
        pic.polyline([(x, y), (x + rng.uniform(-8, 8), y + rng.uniform(4, 10)),
                      (x + rng.uniform(-12, 12), y + rng.uniform(10, 20))], BLACK)
    # the tank
    pic.fill_rect(300, 70, 560, 215, DARK_GREY)
    pic.fill_rect(300, 70, 330, 215, LIGHT_GREY)
    pic.rect(300, 70, 560, 215, LIGHT_GREY)
    for y in (70, 118, 166, 215):
        for x in range(306, 560, 12):
            pic.point(x, y + (3 if y < 215 else -3), LIGHT_GREY)
    pic.line(430, 70, 430, 20, DARK_GREY)
    pic.line(436, 70, 436, 20, DARK_GREY)
    pic.line(430, 20, 436, 20, DARK_GREY)
    for y in range(28, 70, 8):
        pic.point(433, y, RED)
    # the brass tap, a drip, and the spill on the floor
    pic.fill_rect(340, 190, 362, 196, YELLOW)
    pic.fill_rect(358, 196, 362, 206, YELLOW)
    pic.line(346, 184, 356, 184, YELLOW)
    pic.line(351, 184, 351, 190, YELLOW)
    pic.point(360, 212, LIGHT_CYAN)
    # sea water across the floor
    pic.fill_rect(LEFT, 215, RIGHT, BOTTOM, BLACK)
    for y in range(217, 243, 3):
        for _ in range(6):
            x = rng.uniform(LEFT, RIGHT)
            pic.line(x, y, x + rng.uniform(15, 40), y, rng.choice((BLUE, BLUE, LIGHT_BLUE)))
    # the ladder up to the tower, light falling through the hatch
    pic.fill_polygon([(110, 1), (190, 1), (205, 215), (95, 215)], BLACK)
    for y in range(3, 215, 3):
        pic.line(150 - 40 - (y / 215) * 15, y, 150 + 40 + (y / 215) * 15, y, LIGHT_GREY
                 if y % 6 == 0 else DARK_GREY)
    pic.line(125, 1, 118, 215, BROWN)
    pic.line(175, 1, 182, 215, BROWN)
    for y in range(10, 215, 22):
        pic.line(125 - y * 0.03, y, 175 + y * 0.03, y, BROWN)


@picture
def watch(pic):
    """The watch room: desk and logbook, barometer, the brass clockwork, hooks with the crank
    handle and the safety belt, the stair going on up."""
    rng = random.Random(8)
    pic.fill_rect(LEFT, TOP, RIGHT, 200, LIGHT_GREY)
    for y in range(TOP, 200, 2):
        pic.line(LEFT, y, RIGHT, y, WHITE)
    pic.fill_rect(LEFT, 200, RIGHT, BOTTOM, BROWN)
    for x in range(LEFT, RIGHT, 24):
        pic.line(x, 200, x - 20, 243, BLACK)
    pic.line(LEFT, 200, RIGHT, 200, BLACK)
    # a small window on the night
    pic.fill_rect(70, 40, 130, 110, BLACK)
    rain(pic, rng, 30, (72, 42, 132, 108), LIGHT_BLUE, slant=0.5, length=(4, 8),
         avoid=lambda x, y: x < 74 or x > 128)
    pic.rect(70, 40, 130, 110, DARK_GREY)
    pic.line(100, 40, 100, 110, DARK_GREY)
    pic.line(70, 75, 130, 75, DARK_GREY)
    # the barometer
    pic.fill_circle(175, 60, 18, BROWN)
    pic.fill_circle(175, 60, 13, WHITE)
    pic.line(175, 60, 166, 67, BLACK)
    pic.line(175, 78, 175, 100, BROWN)
    # desk, logbook and stool
    pic.fill_rect(60, 140, 220, 148, BROWN)
    pic.fill_rect(64, 148, 72, 205, BROWN)
    pic.fill_rect(208, 148, 216, 205, BROWN)
    pic.fill_polygon([(100, 138), (140, 132), (180, 138), (140, 141)], WHITE)
    pic.line(140, 132, 140, 141, DARK_GREY)
    for i in range(3):
        pic.line(106, 136 - i * 1.2 + 1, 134, 133 - i * 1.2 + 3, DARK_GREY)
        pic.line(146, 133 - i * 1.2 + 3, 174, 136 - i * 1.2 + 1, DARK_GREY)
    pic.fill_rect(186, 128, 192, 140, BLACK)
    pic.fill_ellipse(250, 180, 18, 4, BROWN)
    pic.line(238, 182, 234, 215, BROWN)
    pic.line(262, 182, 266, 215, BROWN)
    pic.line(250, 184, 250, 212, BROWN)
    # the clockwork on its stand
    pic.fill_rect(300, 110, 440, 200, DARK_GREY)
    pic.rect(300, 110, 440, 200, BLACK)
    for cx, cy, r in ((335, 140, 24), (385, 150, 18), (415, 128, 14), (360, 180, 12)):
        pic.fill_circle(cx, cy, r, YELLOW)
        pic.circle(cx, cy, r, BROWN)
        for k in range(12):
            a = math.radians(k * 30)
            pic.line(cx + math.cos(a) * (r - 2), cy + math.sin(a) * (r - 2),
                     cx + math.cos(a) * (r + 2), cy + math.sin(a) * (r + 2), BROWN)
        pic.fill_circle(cx, cy, 3, BROWN)
    # the governor with its two balls
    pic.line(370, 110, 370, 80, YELLOW)
    pic.line(370, 84, 356, 100, YELLOW)
    pic.line(370, 84, 384, 100, YELLOW)
    pic.fill_circle(356, 100, 5, YELLOW)
    pic.fill_circle(384, 100, 5, YELLOW)
    pic.fill_rect(395, 180, 405, 190, BLACK)
    # hooks with the crank handle and the safety belt
    for x in (470, 510):
        pic.line(x, 60, x, 68, BLACK)
    pic.polyline([(470, 68), (470, 118), (488, 118), (488, 126)], DARK_GREY)
    pic.line(471, 68, 471, 118, DARK_GREY)
    for i in range(3):
        pic.ellipse(510, 96 + i * 5, 14, 26, LIGHT_BLUE if i % 2 else BLUE, steps=24)
    pic.fill_rect(504, 120, 516, 128, LIGHT_GREY)
    pic.line(510, 128, 510, 150, DARK_GREY)
    pic.arc(510, 154, 4, 4, 180, 450, DARK_GREY)
    # the stair going on up
    for i in range(9):
        x = 540 + i * 6
        y = 200 - i * 22
        pic.fill_rect(x, y - 4, 600, y, BLACK)
        pic.line(x, y, x, y + 18, DARK_GREY)
    pic.line(535, 205, 600, 10, DARK_GREY)


def lantern_scene(pic, lit):
    rng = random.Random(9)
    # the night beyond the glass
    pic.fill_rect(LEFT, TOP, RIGHT, 200, BLACK)
    if not lit:
        rain(pic, rng, 150, (LEFT, TOP, RIGHT + 30, 200), DARK_GREY, slant=0.5)
    # the glazing bars run round the lantern in diagonals
    for x in range(LEFT - 200, RIGHT + 200, 46):
        pic.line(x, 1, x + 120, 200, DARK_GREY)
        pic.line(x + 120, 1, x, 200, DARK_GREY)
    pic.fill_rect(LEFT, 196, RIGHT, 204, DARK_GREY)
    # salt crusted on the seaward panes
    if not lit:
        for _ in range(500):
            x, y = rng.uniform(LEFT, RIGHT), rng.uniform(2, 195)
            if 220 < x < 420:
                continue
            pic.point(x, y, rng.choice((LIGHT_GREY, WHITE, DARK_GREY)))
    # the floor: an iron grating
    pic.fill_rect(LEFT, 204, RIGHT, BOTTOM, DARK_GREY)
    for x in range(LEFT, RIGHT + 60, 12):
        pic.line(x, 204, x - 40, 243, BLACK)
    for y in range(210, 243, 8):
        pic.line(LEFT, y, RIGHT, y, BLACK)
    # the lens: a beehive of glass rings round the lamp
    cx, top, bottom = 320, 20, 196
    glow = YELLOW if lit else CYAN
    ring = WHITE if lit else LIGHT_CYAN
    if lit:
        # light streams out through the glass
        for k in range(16):
            a = math.radians(k * 22.5 + 11)
            pic.line(cx, 110, cx + math.cos(a) * 400, 110 + math.sin(a) * 300, YELLOW)
        pic.fill_rect(LEFT, 196, RIGHT, 204, DARK_GREY)
    def half_width(y):
        t = (y - top) / (bottom - top)
        return 30 + 70 * math.sin(math.pi * t) ** 0.7
    outline = [(cx - half_width(y), y) for y in range(top, bottom + 1, 4)] + [
        (cx + half_width(y), y) for y in range(bottom, top - 1, -4)]
    pic.fill_polygon(outline, BLACK if not lit else YELLOW)
    for y in range(top + 4, bottom, 7):
        w = half_width(y)
        pic.line(cx - w, y, cx + w, y, glow)
        pic.line(cx - w * 0.8, y + 2, cx + w * 0.8, y + 2, ring)
    pic.polyline(outline + [outline[0]], YELLOW)
    for dx in (-0.6, 0.0, 0.6):
        pic.line(cx + dx * 40, top, cx + dx * 95, 110, BROWN)
        pic.line(cx + dx * 95, 110, cx + dx * 40, bottom, BROWN)
    # the lamp at its heart
    if lit:
        pic.fill_ellipse(cx, 110, 22, 26, WHITE)
        pic.fill_polygon([(cx - 10, 120), (cx, 84), (cx + 10, 120)], YELLOW)
    else:
        pic.fill_rect(cx - 14, 100, cx + 14, 128, DARK_GREY)
        pic.fill_rect(cx - 8, 92, cx + 8, 100, LIGHT_GREY)
        pic.line(cx - 6, 92, cx + 6, 92, BLACK)
    # the pedestal and the brake lever
    pic.fill_rect(cx - 40, 196, cx + 40, 230, BROWN)
    pic.rect(cx - 40, 196, cx + 40, 230, YELLOW)
    pic.fill_rect(470, 200, 490, 236, DARK_GREY)
    pic.line(480, 205, 510, 150, YELLOW)
    pic.line(481, 205, 511, 150, YELLOW)
    pic.fill_circle(511, 148, 6, RED)
    # the low door out to the gallery
    pic.fill_rect(80, 120, 140, 204, BLACK if not lit else DARK_GREY)
    pic.rect(80, 120, 140, 204, LIGHT_GREY)
    pic.fill_circle(132, 165, 3, YELLOW)


@picture
def lantern(pic):
    """The lantern room with the lamp cold and the glass crusted with salt."""
    lantern_scene(pic, lit=False)


@picture
def lantern_lit(pic):
    """The lantern room once the lamp burns: light pours out through the lens."""
    lantern_scene(pic, lit=True)


@picture
def gallery(pic):
    """Out on the gallery: the salt-white lantern glass, the railing, the sea far below."""
    rng = random.Random(10)
    storm_clouds(pic, rng, 5, 90, count=16)
    # far below, the sea breaking on the rocks at the tower's foot
    sea(pic, rng, 120, crests=90)
    for cx, cy, w in ((380, 200, 70), (500, 170, 40), (300, 150, 30)):
        rock(pic, [(cx - w, cy + 10), (cx - w * 0.3, cy - 12), (cx + w * 0.5, cy - 6),
                   (cx + w, cy + 10)], DARK_GREY, LIGHT_GREY)
        foam(pic, rng, cx, cy + 10, w + 20, 20, count=50)
    # the lantern glass on the left, white with salt, the cold lens inside
    pic.fill_polygon([(LEFT, 1), (200, 1), (230, 200), (LEFT, 200)], BLACK)
    for x in range(LEFT - 100, 240, 32):
        pic.line(x, 1, x + 80, 200, DARK_GREY)
    for _ in range(700):
        y = rng.uniform(2, 198)
        x = rng.uniform(LEFT, 200 + y * 0.15)
        pic.point(x, y, rng.choice((WHITE, LIGHT_GREY, LIGHT_GREY)))
    for y in range(40, 180, 10):
        pic.line(90, y, 140, y, CYAN)
    pic.polyline([(200, 1), (230, 200)], LIGHT_GREY)
    # the railing, stanchions and the gallery floor
    pic.fill_polygon([(LEFT, 200), (600, 175), (600, 243), (LEFT, 243)], DARK_GREY)
    for x in range(LEFT, 600, 14):
        pic.line(x, 243, x + 20, 200 - (x - LEFT) * 0.045, BLACK)
    for y_off in (0, 24, 48):
        pic.line(230, 110 + y_off, 600, 90 + y_off, LIGHT_GREY)
        pic.line(230, 111 + y_off, 600, 91 + y_off, DARK_GREY)
    for x in range(240, 600, 60):
        y_top = 110 - (x - 230) * 20 / 370
        pic.fill_rect(x, y_top, x + 4, y_top + 95, LIGHT_GREY)
        pic.line(x + 4, y_top, x + 4, y_top + 95, DARK_GREY)
    rain(pic, rng, 300, (LEFT, TOP, RIGHT + 80, BOTTOM), LIGHT_BLUE, slant=1.1,
         length=(8, 16))


@picture
def wreck(pic):
    """The coaster broken on the Marrow Reef, the dark lighthouse far off."""
    rng = random.Random(11)
    horizon = 130
    storm_clouds(pic, rng, 5, 100, count=16)
    sea(pic, rng, horizon, crests=100)
    rock(pic, [(500, 130), (520, 110), (560, 100), (600, 102), (600, 130)], BROWN, DARK_GREY)
    lighthouse(pic, 565, 103, 60, 16, 10, lit=False)
    # the reef and the broken ship across it
    for cx, w in ((200, 90), (330, 60), (420, 40)):
        rock(pic, [(cx - w, 205), (cx - w * 0.5, 185), (cx, 180), (cx + w * 0.6, 188),
                   (cx + w, 205)])
    coaster(pic, 260, 185, scale=2.6, tilt=-0.45, lights=False)
    coaster(pic, 400, 200, scale=1.2, tilt=0.3, lights=False, heading=-1)
    foam(pic, rng, 260, 205, 200, 60, count=160)
    rain(pic, rng, 250, (LEFT, TOP, RIGHT + 40, BOTTOM), DARK_GREY, slant=0.5)
    pic.text(60, 20, "WRECKED ON THE MARROW REEF", LIGHT_RED, 14, bold=1)


@picture
def beams(pic):
    """Skerry Light burning again, its beams sweeping over the sea; the coaster turns away."""
    rng = random.Random(12)
    horizon = 160
    storm_clouds(pic, rng, 5, 110, count=12)
    lamp = (545, 47)
    for spread in range(-18, 19, 3):
        for length, a0 in ((700, 180), (300, 0)):
            a = math.radians(a0 + 8 + spread * 0.5)
            pic.line(lamp[0], lamp[1], lamp[0] + math.cos(a) * length,
                     lamp[1] - math.sin(a) * length * 0.5, YELLOW if spread % 2 else WHITE)
    sea(pic, rng, horizon, crests=90)
    skerry_head(pic, rng, lit=True)
    coaster(pic, 110, 168, scale=0.8, tilt=0.05, heading=-1)
    for i in range(5):
        pic.line(150 + i * 12, 172 + i, 160 + i * 12, 172 + i, WHITE)
    pic.text(60, 200, "SKERRY LIGHT BURNS AGAIN", YELLOW, 14, bold=1)


def main(names):
    for name in names or sorted(PICTURES):
        if name not in PICTURES:
            sys.exit(f"no picture {name}; there are: {', '.join(sorted(PICTURES))}")
        pic = Picture()
        PICTURES[name](pic)
        path = os.path.normpath(os.path.join(GFX, name + ".gfx"))
        pic.save(path)
        print(f"{path}: {len(pic)} segments")


if __name__ == "__main__":
    main(sys.argv[1:])
