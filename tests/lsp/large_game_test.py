"""A large game is checked whole in the background; between whole checks an edited file is
checked over an outline of the rest. Here the sample game is checked so by one server
(wholeCheckMs 0, with a long pause) and whole at each edit by another (wholeCheckMs huge): the
outline's diagnostics must be those a whole check gives for the same text (no item given elsewhere reported missing, every mistake of the edit
reported).
Run: large_game_test.py KOVARN_AUTHOR SOURCE_DIR"""

import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from lsp_client import Client, uri  # noqa: E402

AUTHOR, SOURCE = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])

# Each edit, and a finding it must bring.
EDITS = [
    ("GOTO tower", "GOTO towr", "towr"),  # a room that has no file
    ("@NORTH", "  @NORTH", "blank"),  # blanks before a label
    ("GOTO cottage", "GOTO cottage\r\nCHKITEM 1 brass key\r\nSAY Locked.", None),  # given elsewhere
    ("GOTO shed", "GOTO shed\r\nCHKITEM 1 no such thing\r\nSAY Never.", "no such thing"),
]


def messages(diagnostics):
    return sorted((d["range"]["start"]["line"], d["message"]) for d in diagnostics)


class LargeGame(unittest.TestCase):
    def test_outline_diagnostics_are_the_whole_checks(self):
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder)
        game = os.path.join(folder, "lighthouse")
        shutil.copytree(os.path.join(SOURCE, "games", "lighthouse"), game)
        yard = os.path.join(game, "rooms", "yard.rm")
        whole = Client(AUTHOR, ("lsp", "--no-search"))
        outline = Client(AUTHOR, ("lsp", "--no-search"))
        for client in (whole, outline):
            self.addCleanup(client.close)
        whole.initialize(folder, options={"wholeCheckMs": 1e9})
        outline.initialize(folder, options={"wholeCheckMs": 0, "searchPauseMs": 60000})
        text = whole.open(yard)
        outline.open(yard, text)
        for version, (old, new, brought) in enumerate(EDITS, start=2):
            with self.subTest(edit=new):
                text = text.replace(old, new, 1)
                for client in (whole, outline):
                    client.change(yard, text, version)
                    # A request is answered after the diagnostics of the text it follows.
                    client.request("textDocument/hover", {
                        "textDocument": {"uri": uri(yard)},
                        "position": {"line": 0, "character": 0}})
                seen = messages(outline.diagnostics.get(uri(yard), []))
                self.assertEqual(seen, messages(whole.diagnostics.get(uri(yard), [])))
                if brought:
                    self.assertTrue(any(brought in m for _, m in seen), seen)
                self.assertFalse(any('"brass key"' in m and "gives" in m for _, m in seen), seen)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
