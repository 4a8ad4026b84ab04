"""kovarn-author record at a real terminal (a pseudo-terminal): a typed line is shown once, one
key without Enter ends "Press any key...", Ctrl+C there is Break, what was typed is recorded
once, the walkthrough has CR LF line ends and replays, the last line names the file and the
command that replays it, and the terminal's settings come back.

Usage: record_terminal_test.py KOVARN_AUTHOR"""

import os
import pty
import select
import subprocess
import sys
import tempfile
import termios
import time

author = os.path.abspath(sys.argv[1])
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


class Session:
    """kovarn-author run with a pseudo-terminal as its standard input, output and error."""

    def __init__(self, args, cwd):
        self.master, slave = pty.openpty()
        self.slave = slave
        self.before = termios.tcgetattr(slave)
        self.process = subprocess.Popen([author] + args, cwd=cwd, stdin=slave, stdout=slave,
                                        stderr=slave, start_new_session=True)
        self.output = b""
        self.seen = 0  # where the last text found ends

    def read_until(self, text, seconds=20):
        """Reads until text appears after the last text found; False on a timeout."""
        deadline = time.monotonic() + seconds
        while text not in self.output[self.seen:]:
            left = deadline - time.monotonic()
            if left <= 0 or not self.read_some(left):
                return False
        self.seen = self.output.index(text, self.seen) + len(text)
        return True

    def read_some(self, seconds):
        ready, _, _ = select.select([self.master], [], [], seconds)
        if not ready:
            return False
        try:
            chunk = os.read(self.master, 4096)
        except OSError:  # the program has ended and closed the terminal
            return False
        self.output += chunk
        return bool(chunk)

    def type(self, keys):
        os.write(self.master, keys)

    def finish(self):
        status = self.process.wait(timeout=20)
        while self.read_some(0.2):
            pass
        self.after = termios.tcgetattr(self.slave)
        os.close(self.slave)
        os.close(self.master)
        return status


with tempfile.TemporaryDirectory() as work:
    subprocess.run([author, "new", "meadow"], cwd=work, check=True, stdout=subprocess.DEVNULL)

    # A game played at the terminal: a key at "Press any key...", a command, QUIT.
    play = Session(["record", "meadow", "meadow/tests/play.txt"], work)
    check(play.read_until(b"Press any key"), "no Press any key")
    shown = play.seen
    play.type(b"x")  # one key, no Enter
    check(play.read_until(b"The Clearing"), "one key did not end Press any key")
    check(b"x" not in play.output[shown:], "the key that ended Press any key was echoed")
    check(play.read_until(b"> "), "no prompt after the room")
    typed = play.seen
    play.type(b"help\r")
    check(play.read_until(b"Type what you want to do"), "no answer to help")
    answer = play.output[typed:]
    check(answer.count(b"help") == 1, "help shown %d times: %r" % (answer.count(b"help"), answer))
    play.type(b"quit\r")
    status = play.finish()
    check(status == 0, "record ended with status %d" % status)
    text = play.output.decode("latin-1")
    last = text.rstrip("\r\n").splitlines()[-1]
    check(last == "Wrote meadow/tests/play.txt (3 lines typed, ending with exit 0); replay it "
          "with: kovarn-author test meadow/tests/play.txt", "last line: %r" % last)
    check(play.after[3] == play.before[3], "the terminal's local modes were not restored")

    with open(os.path.join(work, "meadow/tests/play.txt"), "rb") as f:
        walk = f.read()
    lines = walk.split(b"\r\n")
    check(b"\n" not in walk.replace(b"\r\n", b""), "a line of the walkthrough ends in LF alone")
    check(lines[:3] == [lines[0], b"> meadow", b"+"] and lines[0].startswith(b"# Recorded"),
          "the walkthrough does not begin with the game, one key: %r" % lines[:4])
    commands = [line for line in lines if line.startswith(b">")]
    check(commands == [b"> meadow", b"> help", b"> quit"], "commands recorded: %r" % commands)
    check(lines.count(b"+") == 1, "keys recorded: %d" % lines.count(b"+"))
    check(lines[-2:] == [b"exit 0", b""], "the walkthrough does not end with exit 0")
    replay = subprocess.run([author, "test", "meadow/tests"], cwd=work, capture_output=True)
    check(replay.stdout == b"2 passed, 0 failed\n", "replay: %r" % replay.stdout)

    # Ctrl+C at Press any key is kovarn's Break, and the walkthrough says so.
    broken = Session(["record", "meadow", "broken.txt"], work)
    check(broken.read_until(b"Press any key"), "no Press any key (Break)")
    broken.type(b"\x03")
    status = broken.finish()
    check(status == 0, "record ended with status %d after Break" % status)
    check(b"*Break*" in broken.output, "no *Break* shown")
    with open(os.path.join(work, "broken.txt"), "rb") as f:
        check(f.read().endswith(b"exit 130\r\n"), "the walkthrough does not end with exit 130")
    check(b"replay it with: kovarn-author test --game meadow broken.txt" in broken.output,
          "the last line does not name the game for a walkthrough outside its tests/")

if failures:
    print("record_terminal_test: FAILED:\n  " + "\n  ".join(failures))
    sys.exit(1)
print("record_terminal_test: passed")
