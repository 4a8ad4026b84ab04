"""Debian's Neovim as the language server's client, end to end: nvim --headless with the kovarn
plugin from editors/nvim opens a room of a copy of the sample game and, through its own LSP
client, sees diagnostics follow an edit, completes a room name, goes to a room's definition and
renames the room. Then the files on disk hold the rename in code page 437 with CR LF, and the
game's walkthroughs still pass.  Run: neovim_test.py KOVARN_AUTHOR SOURCE_DIR"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

AUTHOR, SOURCE = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
HERE = os.path.dirname(os.path.abspath(__file__))


@unittest.skipUnless(shutil.which("nvim"), "Debian's neovim is not installed (./dev.sh installs it)")
class Neovim(unittest.TestCase):
    def test_diagnostics_definition_completion_and_rename(self):
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder)
        game = os.path.join(folder, "lighthouse")
        shutil.copytree(os.path.join(SOURCE, "games", "lighthouse"), game)
        result = os.path.join(folder, "result.txt")
        env = dict(os.environ, KOVARN_NVIM_RESULT=result, HOME=folder,
                   XDG_CONFIG_HOME=folder, XDG_DATA_HOME=folder, XDG_STATE_HOME=folder)
        run = subprocess.run(
            ["nvim", "--headless", "-u", "NORC", "-i", "NONE", "-n",
             "--cmd", "set runtimepath^=" + os.path.join(SOURCE, "editors", "nvim"),
             "--cmd", "let g:kovarn_author = '%s'" % AUTHOR,
             os.path.join(game, "rooms", "yard.rm"),
             "-c", "luafile " + os.path.join(HERE, "neovim_session.lua")],
            env=env, cwd=game, capture_output=True, timeout=90)
        self.assertTrue(os.path.exists(result), run.stderr.decode(errors="replace"))
        with open(result) as f:
            self.assertEqual(f.read(), "ok")
        rooms = os.path.join(game, "rooms")
        self.assertFalse(os.path.exists(os.path.join(rooms, "cottage.rm")))
        with open(os.path.join(rooms, "keepers_cottage.rm"), "rb") as f:
            self.assertTrue(f.read().startswith(b"[KOVARN ROOM]\r\n"))
        with open(os.path.join(rooms, "yard.rm"), "rb") as f:
            yard = f.read()
        self.assertIn(b"\r\nGOTO keepers_cottage\r\n", yard)
        self.assertNotIn(b"GOTO cottage", yard)
        self.assertEqual(yard.count(b"\n"), yard.count(b"\r\n"))
        check = subprocess.run([AUTHOR, "check", "--no-explore", game], capture_output=True,
                               text=True, timeout=60)
        self.assertEqual(check.returncode, 0, check.stdout)
        walk = subprocess.run([AUTHOR, "test", os.path.join(game, "tests")], capture_output=True,
                              text=True, timeout=120)
        self.assertEqual(walk.returncode, 0, walk.stdout + walk.stderr)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
