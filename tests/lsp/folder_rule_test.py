"""A workspace holding a game folder with a FIFO, links out of the folder, a link loop and a name
that cannot be used: kovarn-author lsp starts without blocking, reports each as check does, and
never takes an editor's text for a file the folder rule refuses.
Run: folder_rule_test.py KOVARN_AUTHOR SOURCE_DIR"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from lsp_client import Client, uri  # noqa: E402

AUTHOR, SOURCE = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])

ROOM = "[KOVARN ROOM]\r\nOutside\r\n&DESC\r\nA room outside the game.\r\n%H\r\n[ACTION]\r\n"


class FolderRule(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.folder)
        self.game = os.path.join(self.folder, "lighthouse")
        shutil.copytree(os.path.join(SOURCE, "games", "lighthouse"), self.game)
        outside = os.path.join(self.folder, "outside.rm")
        with open(outside, "w", newline="") as f:
            f.write(ROOM)
        rooms = os.path.join(self.game, "rooms")
        os.symlink(outside, os.path.join(rooms, "out.rm"))
        os.mkfifo(os.path.join(rooms, "fifo.rm"))
        os.mkfifo(os.path.join(self.game, "gfx", "pipe.gfx"))
        os.symlink("loop.rm", os.path.join(rooms, "loop.rm"))
        os.mkfifo(os.path.join(self.folder, "int.vor"))  # beside the game, in the workspace
        os.symlink("/", os.path.join(self.folder, "root"))  # a link the search never follows
        self.yard = os.path.join(rooms, "yard.rm")
        with open(self.yard, "rb") as f:
            self.text = f.read().decode("cp437").replace("GOTO tower", "GOTO out", 1)
        with open(self.yard, "wb") as f:
            f.write(self.text.encode("cp437"))
        self.client = Client(AUTHOR, ("lsp", "--no-search"), timeout=15)
        self.addCleanup(self.client.close)

    def check_lines(self):
        return subprocess.run([AUTHOR, "check", "--no-explore", self.game],
                              capture_output=True, text=True, timeout=30).stdout

    def test_refused_files_are_reported_and_never_read(self):
        self.client.initialize(self.folder)
        check = self.check_lines()
        for name in ("rooms/out.rm", "rooms/fifo.rm", "rooms/loop.rm", "gfx/pipe.gfx"):
            with self.subTest(name=name):
                diagnostics = self.client.wait_diagnostics(
                    uri(os.path.join(self.game, name)), lambda d: len(d) > 0)
                for diagnostic in diagnostics:
                    self.assertIn(diagnostic["message"], check)
        goto_out = lambda d: any('room "out"' in x["message"] for x in d)  # noqa: E731
        self.client.wait_diagnostics(uri(self.yard), goto_out)
        # The editor's text for the link out is not the game's: GOTO out still has no room.
        self.client.open(os.path.join(self.game, "rooms", "out.rm"), ROOM)
        self.client.open(os.path.join(self.game, "rooms", "fifo.rm"), ROOM)
        self.client.open(self.yard, self.text)
        symbols = self.client.request("workspace/symbol", {"query": ""})
        names = [s["name"] for s in symbols]
        self.assertNotIn("out", names)
        self.assertNotIn("fifo", names)
        self.assertIn("yard", names)
        self.assertTrue(goto_out(self.client.diagnostics[uri(self.yard)]))
        # A room of a usable name opened before it is saved is the game's at once.
        fresh = os.path.join(self.game, "rooms", "fresh.rm")
        self.client.open(fresh, ROOM)
        self.client.change(self.yard, self.text.replace("GOTO out", "GOTO fresh", 1), 2)
        self.client.wait_diagnostics(
            uri(self.yard), lambda d: not any("fresh" in x["message"] for x in d))
        self.assertEqual(self.client.shutdown(), 0)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
