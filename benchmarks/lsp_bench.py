#!/usr/bin/env python3
"""Times kovarn-author lsp as an editor meets it, on a game folder on disk: the first
diagnostics after the server starts, the diagnostics of the edited file after each of 200 edits
(each edit sends a new mistake and waits for its diagnostic), the whole-game findings after the
last edit (the server's $/kovarn/checked and $/kovarn/searched), and the server's peak memory.

Usage: lsp_bench.py KOVARN_AUTHOR GAME ROOM [EDITS]
Prints one line of key=value figures (milliseconds, KB)."""

import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "lsp"))
from lsp_client import Client, uri  # noqa: E402


def percentile(values, p):
    values = sorted(values)
    return values[min(len(values) - 1, int(round(p / 100 * (len(values) - 1))))]


def main():
    author, game, room = sys.argv[1], os.path.abspath(sys.argv[2]), sys.argv[3]
    edits = int(sys.argv[4]) if len(sys.argv) > 4 else 200
    path = os.path.join(game, "rooms", room + ".rm")
    with open(path, "rb") as f:
        text = f.read().decode("cp437")
    first_line = text.split("\r\n").index("[ACTION]") + 1
    lines = text.split("\r\n")

    def with_mistake(i):
        edited = lines[:first_line] + ["@BENCH", "GOTO nowhere%d" % i, "END"] + lines[first_line:]
        return "\r\n".join(edited)

    start = time.monotonic()
    client = Client(author, ("lsp",), timeout=120)
    client.initialize(game)
    client.open(path, with_mistake(0))
    client.wait_diagnostics(uri(path), lambda d: any("nowhere0" in x["message"] for x in d))
    first = (time.monotonic() - start) * 1000
    # The whole check and search that follow opening are let through first.
    client._take(lambda m: m.get("method") == "$/kovarn/searched", 60)

    latencies = []
    for i in range(1, edits + 1):
        sent = time.monotonic()
        client.change(path, with_mistake(i), i + 1)
        marker = '"nowhere%d"' % i
        client.wait_diagnostics(uri(path), lambda d: any(marker in x["message"] for x in d))
        latencies.append((time.monotonic() - sent) * 1000)
    last_edit = time.monotonic()
    searched = client._take(lambda m: m.get("method") == "$/kovarn/searched", 60)
    whole_game = (time.monotonic() - last_edit) * 1000
    del searched
    with open("/proc/%d/status" % client.process.pid) as status:
        peak = next(int(line.split()[1]) for line in status if line.startswith("VmHWM:"))
    client.shutdown()
    print("first_ms=%.0f edit_p50_ms=%.1f edit_p95_ms=%.1f edit_max_ms=%.1f whole_game_ms=%.0f "
          "peak_kb=%d" % (first, percentile(latencies, 50), percentile(latencies, 95),
                          max(latencies), whole_game, peak))


if __name__ == "__main__":
    main()
