"""A scripted client for kovarn-author lsp: runs the real server over pipes, sends requests and
notifications, and waits for answers and diagnostics with a time limit, so a server that hangs
fails the test instead of stopping it."""

import json
import os
import queue
import subprocess
import threading
import time


def uri(path):
    from urllib.parse import quote
    return "file://" + quote(os.path.abspath(path))


class Client:
    def __init__(self, server, args=("lsp",), timeout=20):
        self.process = subprocess.Popen(
            [server, *args], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
            stderr=subprocess.PIPE)
        self.timeout = timeout
        self.next_id = 0
        self.messages = queue.Queue()
        self.diagnostics = {}  # the last published, by URI
        self.kept = []  # notifications and answers not yet taken
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        out = self.process.stdout
        while True:
            length = None
            while True:
                line = out.readline()
                if not line:
                    self.messages.put(None)
                    return
                line = line.strip()
                if not line:
                    break
                name, _, value = line.partition(b":")
                if name.lower() == b"content-length":
                    length = int(value)
            self.messages.put(json.loads(out.read(length)))

    def write_raw(self, data):
        self.process.stdin.write(data)
        self.process.stdin.flush()

    def send(self, message):
        body = json.dumps(message).encode()
        self.write_raw(b"Content-Length: %d\r\n\r\n" % len(body) + body)

    def notify(self, method, params):
        self.send({"jsonrpc": "2.0", "method": method, "params": params})

    def request_id(self, method, params):
        self.next_id += 1
        self.send({"jsonrpc": "2.0", "id": self.next_id, "method": method, "params": params})
        return self.next_id

    def _take(self, matches, timeout=None):
        for i, message in enumerate(self.kept):
            if matches(message):
                return self.kept.pop(i)
        deadline = time.monotonic() + (timeout or self.timeout)
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                raise AssertionError("no answer in time; kept: %s" % self.kept[-5:])
            try:
                message = self.messages.get(timeout=left)
            except queue.Empty:
                continue
            if message is None:
                raise AssertionError("the server ended: %s" % self.process.stderr.read())
            if message.get("method") == "textDocument/publishDiagnostics":
                self.diagnostics[message["params"]["uri"]] = message["params"]["diagnostics"]
            if matches(message):
                return message
            self.kept.append(message)

    def answer(self, id, timeout=None):
        return self._take(lambda m: m.get("id") == id and "method" not in m, timeout)

    def request(self, method, params, timeout=None):
        message = self.answer(self.request_id(method, params), timeout)
        if "error" in message:
            raise AssertionError("%s: %s" % (method, message["error"]))
        return message["result"]

    def wait_diagnostics(self, file_uri, check, timeout=None):
        """Waits until the last diagnostics published for the file satisfy check."""
        if file_uri in self.diagnostics and check(self.diagnostics[file_uri]):
            return self.diagnostics[file_uri]
        deadline = time.monotonic() + (timeout or self.timeout)
        while True:
            left = deadline - time.monotonic()
            message = self._take(
                lambda m: m.get("method") == "textDocument/publishDiagnostics"
                and m["params"]["uri"] == file_uri, max(left, 0.01))
            if check(message["params"]["diagnostics"]):
                return message["params"]["diagnostics"]

    def initialize(self, folder, options=None, capabilities=None):
        result = self.request("initialize", {
            "processId": os.getpid(),
            "rootUri": uri(folder),
            "workspaceFolders": [{"uri": uri(folder), "name": "game"}],
            "capabilities": capabilities or {},
            "initializationOptions": options or {},
        })
        self.notify("initialized", {})
        return result

    def open(self, path, text=None, version=1):
        if text is None:
            with open(path, "rb") as f:
                text = f.read().decode("cp437")
        self.notify("textDocument/didOpen", {"textDocument": {
            "uri": uri(path), "languageId": "kovarn", "version": version, "text": text}})
        return text

    def change(self, path, text, version):
        self.notify("textDocument/didChange", {
            "textDocument": {"uri": uri(path), "version": version},
            "contentChanges": [{"text": text}]})

    def shutdown(self):
        self.request("shutdown", None)
        self.notify("exit", None)
        return self.process.wait(timeout=self.timeout)

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()
        for pipe in (self.process.stdin, self.process.stdout, self.process.stderr):
            pipe.close()

    def rss_kib(self):
        with open("/proc/%d/status" % self.process.pid) as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
        return 0
