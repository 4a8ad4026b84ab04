"""An edit storm: 1,000 changes to a room in one burst, twice. The server ends each with the
diagnostics of the last text, and the second storm leaves its memory where the first did.
Run: edit_storm_test.py KOVARN_AUTHOR SOURCE_DIR"""

import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from lsp_client import Client, uri  # noqa: E402

AUTHOR, SOURCE = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
BURST = 1000


class EditStorm(unittest.TestCase):
    def test_a_burst_ends_with_the_last_texts_diagnostics(self):
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder)
        game = os.path.join(folder, "lighthouse")
        shutil.copytree(os.path.join(SOURCE, "games", "lighthouse"), game)
        yard = os.path.join(game, "rooms", "yard.rm")
        client = Client(AUTHOR, ("lsp", "--search-pause", "200"), timeout=60)
        self.addCleanup(client.close)
        client.initialize(folder)
        text = client.open(yard)
        version = 1

        def storm(last_room):
            nonlocal version
            for i in range(BURST):
                version += 1
                room = last_room if i == BURST - 1 else "room%d" % (i % 50)
                client.change(yard, text.replace("GOTO tower", "GOTO " + room, 1), version)
            return client.wait_diagnostics(
                uri(yard), lambda d: any(('"%s"' % last_room) in x["message"] for x in d))

        diagnostics = storm("first")
        self.assertFalse(any("room4" in d["message"] for d in diagnostics))
        client.request("workspace/symbol", {"query": ""})
        settled = client.rss_kib()
        for round in range(2):
            diagnostics = storm("round%d" % round)
            missing = [d for d in diagnostics if "has no file rooms/" in d["message"]]
            self.assertEqual([d["message"].split('"')[1] for d in missing], ["round%d" % round])
        client.request("workspace/symbol", {"query": ""})
        grown = client.rss_kib() - settled
        # A sanitizer build keeps freed memory in quarantine: its growth says nothing there.
        if not os.environ.get("KOVARN_SANITIZED"):
            self.assertLess(grown, 8 * 1024, "the server grew by %d KiB over two storms" % grown)
        self.assertEqual(client.shutdown(), 0)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
