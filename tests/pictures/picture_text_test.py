"""The picture library's check that text stays readable (no other segment crosses the box of a
text, or comes within a pixel of it), the welcome picture and the sample game's title scene
passing it, and the shipped drawing files being what the picture scripts draw.

    python3 tests/pictures/picture_text_test.py REPO_DIR
"""

import os
import sys
import unittest

REPO = os.path.abspath(sys.argv.pop(1) if len(sys.argv) > 1 else ".")
sys.path.insert(0, os.path.join(REPO, "tools", "pictures"))
sys.path.insert(0, os.path.join(REPO, "tools", "pictures", "lighthouse"))

import lighthouse  # noqa: E402
import welcome2  # noqa: E402
from kovarn_picture import Picture  # noqa: E402


def records_of(path):
    with open(path, "rb") as f:
        return f.read().decode("ascii").split("\r\n")[:-1]


class TextCrossings(unittest.TestCase):
    def picture_with_text(self):
        pic = Picture()
        pic.text(100, 100, "HELLO", 15, 12, bold=1, shadow=(2, 2, 0))
        return pic

    def test_lines_through_or_touching_the_box_cross_it(self):
        # The text's box: x 100 to 100 + width + 1 (bold) + 2 (shadow), y 100 to 114.
        right = 100 + Picture.text_width("HELLO", 12) + 3
        for line in ((50, 107, 300, 107),        # straight through
                     (99, 90, 99, 130),          # one pixel left of the box
                     (right + 1, 90, right + 1, 130),  # one pixel right of it
                     (120, 115, 130, 115),       # one pixel below, under the text
                     (110, 105, 111, 106),       # wholly inside
                     (60, 60, 200, 200)):        # diagonally across a corner and more
            pic = self.picture_with_text()
            pic.line(*line, 14)
            self.assertEqual(pic.crossings(), [("HELLO", tuple(line) + (14,))], line)

    def test_the_text_itself_and_lines_clear_of_it_do_not(self):
        right = 100 + Picture.text_width("HELLO", 12) + 3
        pic = self.picture_with_text()
        for line in ((98, 90, 98, 130), (right + 2, 90, right + 2, 130), (50, 116, 300, 116),
                     (50, 98, 300, 98)):
            pic.line(*line, 14)
        pic.text(100, 130, "WORLD", 15, 12)
        self.assertEqual(pic.crossings(), [])
        self.assertEqual(len(pic.texts), 2)

    def test_reserved_boxes_are_left_out_of_later_figures(self):
        pic = Picture()
        pic.reserve_text(100, 100, "HELLO", 12, bold=1, shadow=(2, 2, 0))
        pic.fill_rect(60, 80, 300, 140, 8)
        pic.line(60, 60, 200, 200, 9)
        before = len(pic)
        pic.text(100, 100, "HELLO", 15, 12, bold=1, shadow=(2, 2, 0))
        self.assertGreater(before, 61)  # the rows are cut round the box, not dropped
        self.assertEqual(pic.crossings(), [])
        # Rows above and below the box stay whole.
        self.assertIn((60, 80, 300, 80, 8), pic.segments)
        self.assertIn((60, 140, 300, 140, 8), pic.segments)


class ShippedPictures(unittest.TestCase):
    def test_the_welcome_picture_keeps_its_text_clear(self):
        pic = welcome2.welcome_picture()
        self.assertEqual([t[0] for t in pic.texts], ["KOVARN", "ILLUSTRATED TEXT ADVENTURES"])
        self.assertEqual(pic.crossings(), [])

    def test_the_title_scene_keeps_its_text_clear(self):
        pic = Picture()
        lighthouse.PICTURES["intro"](pic)
        self.assertEqual([t[0] for t in pic.texts], ["THE LIGHTHOUSE", "A NIGHT AT SKERRY LIGHT"])
        self.assertEqual(pic.crossings(), [])

    def test_the_drawing_files_are_what_the_scripts_draw(self):
        self.assertEqual(records_of(os.path.join(REPO, "games", "welcome2.gfx")),
                         welcome2.welcome_picture().records())
        for name, draw in sorted(lighthouse.PICTURES.items()):
            pic = Picture()
            draw(pic)
            path = os.path.join(REPO, "games", "lighthouse", "gfx", name + ".gfx")
            self.assertEqual(records_of(path), pic.records(), name)


if __name__ == "__main__":
    unittest.main(verbosity=1)
