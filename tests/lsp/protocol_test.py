"""kovarn-author lsp through a scripted client on a copy of the sample game: the whole protocol
from initialize to exit, each feature asked about a known place, and bad messages answered with
errors while the server goes on.  Run: protocol_test.py KOVARN_AUTHOR SOURCE_DIR"""

import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from lsp_client import Client, uri  # noqa: E402

AUTHOR, SOURCE = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])


def position(line, character):
    return {"line": line, "character": character}


def at(path, line, character):
    return {"textDocument": {"uri": uri(path)}, "position": position(line, character)}


def line_of(text, start):
    return next(i for i, line in enumerate(text.split("\r\n")) if line.startswith(start))


class Protocol(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp()
        self.game = os.path.join(self.folder, "lighthouse")
        shutil.copytree(os.path.join(SOURCE, "games", "lighthouse"), self.game)
        self.yard = os.path.join(self.game, "rooms", "yard.rm")
        self.client = Client(AUTHOR, ("lsp", "--no-search"))
        self.addCleanup(shutil.rmtree, self.folder)
        self.addCleanup(self.client.close)

    def start(self, capabilities=None):
        result = self.client.initialize(self.folder, capabilities=capabilities)
        self.text = self.client.open(self.yard)
        return result

    def test_edits_bring_and_clear_diagnostics(self):
        self.start()
        broken = self.text.replace("GOTO tower", "GOTO towr", 1)
        self.client.change(self.yard, broken, 2)
        diagnostics = self.client.wait_diagnostics(uri(self.yard), lambda d: len(d) > 0)
        [missing] = [d for d in diagnostics if "towr" in d["message"]]
        self.assertEqual(missing["severity"], 1)
        self.assertIn('has no file rooms/towr.rm', missing["message"])
        self.assertEqual(missing["range"]["start"]["line"], line_of(broken, "GOTO towr"))
        self.assertTrue(missing["code"])
        # The same text as check gives for the file on disk.
        with open(self.yard, "wb") as f:
            f.write(broken.encode("cp437"))
        import subprocess
        check = subprocess.run([AUTHOR, "check", "--no-explore", self.game],
                               capture_output=True, text=True).stdout
        self.assertIn(missing["message"], check)
        self.client.change(self.yard, self.text, 3)
        self.client.wait_diagnostics(uri(self.yard), lambda d: d == [])

    def test_unnecessary_blocks_and_knock_ons(self):
        self.start()
        # A block the savegame command takes first never runs: faded from its label to its END.
        text = self.text.replace("@NORTH\r\n", "@SAVE\r\nSAY Saved.\r\nEND\r\n@NORTH\r\n", 1)
        self.client.change(self.yard, text, 2)
        label = line_of(text, "@SAVE")
        diagnostics = self.client.wait_diagnostics(
            uri(self.yard), lambda d: any(x["range"]["start"]["line"] == label for x in d))
        [never] = [d for d in diagnostics if d["range"]["start"]["line"] == label]
        self.assertIn("never runs", never["message"])
        self.assertEqual(never["tags"], [1])
        self.assertEqual(never["range"]["end"]["line"], label + 2)
        # A room file kovarn does not take as a room: the GOTOs to it follow from it.
        cottage = os.path.join(self.game, "rooms", "cottage.rm")
        with open(cottage, "rb") as f:
            room = f.read().decode("cp437")
        self.client.open(cottage, room.replace("[KOVARN ROOM]", "[KOVARN ROM]", 1))
        diagnostics = self.client.wait_diagnostics(
            uri(cottage), lambda d: any(x.get("relatedInformation") for x in d))
        [cause] = [d for d in diagnostics if d.get("relatedInformation")]
        self.assertEqual(cause["range"]["start"]["line"], 0)
        # The knock-ons are those check prints under the cause, each at its own place.
        with open(cottage, "wb") as f:
            f.write(room.replace("[KOVARN ROOM]", "[KOVARN ROM]", 1).encode("cp437"))
        import subprocess
        check = subprocess.run([AUTHOR, "check", "--no-explore", self.game],
                               capture_output=True, text=True).stdout
        follows = "note: may follow from %s:1: " % os.path.join(self.game, "rooms", "cottage.rm")
        notes = [line.split(follows, 1)[1] for line in check.splitlines() if follows in line]
        self.assertTrue(notes)
        self.assertEqual(sorted(r["message"] for r in cause["relatedInformation"]), sorted(notes))
        self.assertTrue(all(r["location"]["uri"] != uri(cottage)
                            for r in cause["relatedInformation"]))
        # The knock-ons are told with their cause, not again on their own lines.
        self.assertFalse(any("not a room file" in d["message"]
                             for d in self.client.diagnostics.get(uri(self.yard), [])))

    def test_columns_follow_the_encoding_and_code_page(self):
        # "é" is one byte in code page 437, two in UTF-8 and one UTF-16 unit; the clef has no
        # byte in code page 437, so its four UTF-8 bytes are what check reports, at byte 6.
        with open(self.yard, "rb") as f:
            text = f.read().decode("cp437").replace("GOTO tower", "GOTO tower\r\nSAY é𝄞 x", 1)
        line = line_of(text, "SAY é")
        for offered, start, end in ((["utf-8"], 6, 10), (["utf-16"], 5, 7), (["utf-32"], 5, 6),
                                    ([], 5, 7), (["utf-32", "utf-8"], 5, 6)):
            with self.subTest(offered=offered):
                client = Client(AUTHOR, ("lsp", "--no-search"))
                self.addCleanup(client.close)
                capabilities = {"general": {"positionEncodings": offered}} if offered else {}
                result = client.initialize(self.folder, capabilities=capabilities)
                self.assertEqual(result["capabilities"]["positionEncoding"],
                                 (offered or ["utf-16"])[0])
                client.open(self.yard, text)
                diagnostics = client.wait_diagnostics(
                    uri(self.yard), lambda d: any(x["range"]["start"]["line"] == line for x in d))
                [utf8] = [d for d in diagnostics if d["range"]["start"]["line"] == line]
                self.assertIn("UTF-8", utf8["message"])
                self.assertEqual((utf8["range"]["start"]["character"],
                                  utf8["range"]["end"]["character"]), (start, end))
                self.assertEqual(client.shutdown(), 0)

    def test_definition_references_hover(self):
        self.start()
        line = line_of(self.text, "GOTO cottage")
        found = self.client.request("textDocument/definition", at(self.yard, line, 7))
        self.assertEqual(found["uri"], uri(os.path.join(self.game, "rooms", "cottage.rm")))
        refs = self.client.request("textDocument/references",
                                   {**at(self.yard, line, 7), "context": {"includeDeclaration": True}})
        self.assertGreaterEqual(len(refs), 2)
        self.assertTrue(all(r["range"]["start"]["character"] == 5 for r in refs
                            if r["uri"] == uri(self.yard)))
        hover = self.client.request("textDocument/hover", at(self.yard, line, 7))
        self.assertIn("Keeper's Cottage", hover["contents"]["value"])
        picture = self.client.request("textDocument/hover",
                                      at(self.yard, line_of(self.text, "%D yard"), 4))
        self.assertRegex(picture["contents"]["value"], r"\d+ segments in \d+ colours")
        keyword = self.client.request("textDocument/hover", at(self.yard, line, 1))
        self.assertIn("enters the named room", keyword["contents"]["value"])
        # An item: defined where ITEM, SITEM or %G gives it.
        item_line = line_of(self.text, "CHKITEM 0 $door_open")
        given = self.client.request("textDocument/definition", at(self.yard, item_line, 12))
        self.assertTrue(given)
        for place in given:
            with open(place["uri"][len("file://"):], "rb") as f:
                lines = f.read().decode("cp437").split("\r\n")
            self.assertIn("$door_open", lines[place["range"]["start"]["line"]])
        symbols = self.client.request("textDocument/documentSymbol",
                                      {"textDocument": {"uri": uri(self.yard)}})
        self.assertEqual([s["name"] for s in symbols], ["&DESC", "[ACTION]"])
        self.assertIn("@NORTH", [c["name"] for c in symbols[1]["children"]])
        rooms = self.client.request("workspace/symbol", {"query": "cell"})
        self.assertIn("cellar", [s["name"] for s in rooms])
        folds = self.client.request("textDocument/foldingRange",
                                    {"textDocument": {"uri": uri(self.yard)}})
        self.assertIn({"startLine": line_of(self.text, "@NORTH"),
                       "endLine": line_of(self.text, "@NORTH") + 5}, folds)

    def test_rename_room_and_bad_names(self):
        self.start()
        line = line_of(self.text, "GOTO cottage")
        prepared = self.client.request("textDocument/prepareRename", at(self.yard, line, 6))
        self.assertEqual(prepared["placeholder"], "cottage")
        edit = self.client.request("textDocument/rename",
                                   {**at(self.yard, line, 6), "newName": "home"})
        changes = edit["documentChanges"]
        self.assertIn({"kind": "rename",
                       "oldUri": uri(os.path.join(self.game, "rooms", "cottage.rm")),
                       "newUri": uri(os.path.join(self.game, "rooms", "home.rm"))}, changes)
        texts = [e["newText"] for c in changes if "edits" in c for e in c["edits"]]
        self.assertTrue(texts and all(t == "home" for t in texts))
        # An item or flag: every ITEM, SITEM, %G, CHKITEM, RMITEM, %I, %N and %R of it.
        flag = line_of(self.text, "CHKITEM 0 brass key")
        refs = self.client.request("textDocument/references", {
            **at(self.yard, flag, 12), "context": {"includeDeclaration": True}})
        edit = self.client.request("textDocument/rename",
                                   {**at(self.yard, flag, 12), "newName": "iron key"})
        edits = [(c["textDocument"]["uri"], e["range"]["start"]["line"])
                 for c in edit["documentChanges"] for e in c["edits"]]
        self.assertEqual(sorted(edits), sorted((r["uri"], r["range"]["start"]["line"])
                                               for r in refs))
        self.assertGreater(len({uri for uri, _ in edits}), 1)
        # A picture: its file and its description file go with it.
        picture = line_of(self.text, "%D yard_open")
        edit = self.client.request("textDocument/rename",
                                   {**at(self.yard, picture, 4), "newName": "yard_gate"})
        renames = [c for c in edit["documentChanges"] if c.get("kind") == "rename"]
        self.assertEqual(sorted(c["newUri"].rsplit("/", 1)[1] for c in renames),
                         ["yard_gate.gfx", "yard_gate.txt"])
        for where, name, why in ((line, "shed", "exists already"), (line, "two words", "ASCII"),
                                 (line, "", "empty"), (line, " home", "blank"),
                                 (flag, "key \U0001D11E", "code page 437"),
                                 (flag, "#key", "never held"), (flag, "$door_open", "already")):
            with self.subTest(name=name):
                answer = self.client.answer(self.client.request_id(
                    "textDocument/rename", {**at(self.yard, where, 12), "newName": name}))
                self.assertEqual(answer["error"]["code"], -32803)
                self.assertIn(why, answer["error"]["message"])

    def test_completion(self):
        self.start()
        text = self.text.replace("GOTO tower", "GOTO tower\r\nGOTO \r\nCHKITEM 1 \r\nSA", 1)
        self.client.change(self.yard, text, 2)
        line = text.split("\r\n").index("GOTO ")
        rooms = self.client.request("textDocument/completion", at(self.yard, line, 5))
        self.assertIn("cellar", [i["label"] for i in rooms])
        items = self.client.request("textDocument/completion", at(self.yard, line + 1, 10))
        self.assertIn("$door_open", [i["label"] for i in items])
        statements = self.client.request("textDocument/completion", at(self.yard, line + 2, 2))
        say = [i for i in statements if i["label"] == "SAY"]
        self.assertTrue(say and say[0]["documentation"])
        description = line_of(text, "%D yard")
        pictures = self.client.request("textDocument/completion", at(self.yard, description, 3))
        self.assertIn("yard_open", [i["label"] for i in pictures])

    def test_code_actions(self):
        self.start()
        text = self.text.replace("GOTO tower", "GOTO tower\r\n  SAY Indented.\r\nGOTO nowhere", 1)
        self.client.change(self.yard, text, 2)
        diagnostics = self.client.wait_diagnostics(uri(self.yard), lambda d: len(d) >= 2)
        line = line_of(text, "  SAY")
        on_line = [d for d in diagnostics if d["range"]["start"]["line"] == line]
        actions = self.client.request("textDocument/codeAction", {
            "textDocument": {"uri": uri(self.yard)},
            "range": {"start": position(line, 0), "end": position(line, 0)},
            "context": {"diagnostics": on_line}})
        [fix] = [a for a in actions if a["kind"] == "quickfix"]
        [edit] = fix["edit"]["documentChanges"][0]["edits"]
        self.assertEqual(edit["newText"], "SAY Indented.")
        self.assertEqual(edit["range"]["start"]["line"], line)
        missing = [d for d in diagnostics if "nowhere" in d["message"]]
        line = line_of(text, "GOTO nowhere")
        actions = self.client.request("textDocument/codeAction", {
            "textDocument": {"uri": uri(self.yard)},
            "range": {"start": position(line, 0), "end": position(line, 0)},
            "context": {"diagnostics": missing}})
        [make] = [a for a in actions if a["title"].startswith("Make the room file")]
        create, content = make["edit"]["documentChanges"]
        self.assertEqual(create["uri"], uri(os.path.join(self.game, "rooms", "nowhere.rm")))
        # The room the action makes passes check.
        with open(os.path.join(self.game, "rooms", "nowhere.rm"), "wb") as f:
            f.write(content["edits"][0]["newText"].encode("cp437"))
        self.client.notify("workspace/didChangeWatchedFiles", {"changes": [
            {"uri": create["uri"], "type": 1}]})
        self.client.wait_diagnostics(
            uri(self.yard), lambda d: not any("nowhere" in x["message"] for x in d))

    def test_cancel_bad_messages_and_shutdown(self):
        self.start()
        client = self.client
        # A request cancelled before it is answered gets the cancelled error, or its answer.
        ids = [client.request_id("workspace/symbol", {"query": ""}) for _ in range(20)]
        client.notify("$/cancelRequest", {"id": ids[-1]})
        last = client.answer(ids[-1])
        self.assertTrue("result" in last or last["error"]["code"] == -32800)
        for bad, code in ((b"Content-Length: 5\r\n\r\n{bad}", -32700),
                          (b"X-Nothing: 1\r\n\r\n", -32700),
                          (b'Content-Length: 13\r\n\r\n{"jsonrpc":1}', -32600)):
            with self.subTest(bad=bad):
                client.write_raw(bad)
                answer = client._take(lambda m: "error" in m and m.get("id") is None)
                self.assertEqual(answer["error"]["code"], code)
        unknown = client.answer(client.request_id("kovarn/nothing", {}))
        self.assertEqual(unknown["error"]["code"], -32601)
        bad_params = client.answer(client.request_id("textDocument/hover", {"position": 3}))
        self.assertEqual(bad_params["error"]["code"], -32602)
        # Still answering.
        line = line_of(self.text, "GOTO cottage")
        self.assertTrue(client.request("textDocument/definition", at(self.yard, line, 6)))
        self.assertEqual(client.shutdown(), 0)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
