#!/usr/bin/env python3
"""Writes a large kovarn game folder for the check benchmarks.

The game is a tree of rooms (NORTH and EAST lead to a room's two children, SOUTH back), each
answering its ways and a few commands of its own, with an act.vor of many command blocks and a
global timer. It plays as a game would: every room is reached from the start within a few steps,
and the rooms' labels (NORTH, EXAMINE STATUE 17, ...) are the kind that
check compares with act.vor's.

With --faults every room also holds the mistakes that make check look names up across the game
(a GOTO in the wrong letter case, an item tested but given under another case, a DISTIMER of a
timer nothing sets, a label one letter from an act.vor label), so the benchmark times those
lookups too.

Usage: make_big_game.py FOLDER ROOMS ACT_BLOCKS [--faults]
"""

import os
import sys


def lines(*text):
    return "".join(line + "\r\n" for line in text)


def room_name(i):
    return "r%05d" % i


def write(path, text):
    with open(path, "w", encoding="ascii", newline="") as out:
        out.write(text)


def room_text(i, rooms, faults):
    name = room_name(i)
    body = [
        "[KOVARN ROOM]",
        "Room %d" % i,
        "&DESC",
        "%%D p%d" % (i % 50),
        "You stand in room %d of a long corridor." % i,
        "%T 30 $CLOCK" if i == 0 else "# No global timer here.",
        "%%I coin %d" % i,
        "A coin glints on the floor.",
        "%H",
        "[ACTION]",
    ]
    for way, short, to in (("NORTH", "N", 2 * i + 1), ("EAST", "E", 2 * i + 2), ("SOUTH", "S", (i - 1) // 2)):
        if 0 <= to < rooms and to != i:
            body += ["@" + way, "GOTO " + room_name(to), "END", "@" + short, "GOTO " + room_name(to), "END"]
    body += [
        "@EXAMINE STATUE %d" % i,
        "SAY A statue numbered %d." % i,
        "TIMER 03 TICK",
        "END",
        "@TAKE COIN %d" % i,
        "CHKITEM 1 coin %d" % i,
        "SAY You have it already.",
        "CHKITEM 1 coin %d" % i,
        "END",
        "SITEM coin %d" % i,
        "SCORE 1" if i == 1 else "SAY You take it.",
        "END",
    ]
    if faults:
        other = room_name((i * 7 + 3) % rooms).upper()
        body += [
            "@JUMP",
            "GOTO " + other,
            "END",
            "@RUB LAMP",
            "CHKITEM 1 Lamp %d" % i,
            "SAY The lamp glows.",
            "DISTIMER nothing%d" % i,
            "END",
            "@WORD%04dX" % (i % 997),
            "SAY Almost a word of act.vor.",
            "END",
        ]
    body += ["[TIMER]", "&TICK", "SAY Tick.", "END"]
    return lines(*body)


def act_text(blocks, rooms, faults):
    body = ["# The commands every room answers."]
    for b in blocks_named(blocks):
        body += ["@" + b, "SAY You say the word %s." % b, "END"]
    for way in ("NORTH", "N", "EAST", "E", "SOUTH", "S"):
        body += ["@" + way, "SAY You cannot go that way.", "END"]
    body += ["@WAIT", "TIMER 02 TICK", "END"]
    if faults:
        for i in range(0, rooms, 10):
            body += ["@GIVE LAMP %d" % i, "SITEM lamp %d" % i, "END"]
    body += ["[TIMER]", "&$CLOCK", "SAY A clock strikes.", "END"]
    return lines(*body)


def blocks_named(blocks):
    return ["WORD%04d" % i for i in range(blocks)]


def picture_text(i):
    return lines("%03d 010 %03d 200 %03d" % (100 + i, 300 + i, 1 + i % 15))


def main(argv):
    if len(argv) < 4:
        sys.stderr.write(__doc__)
        return 2
    folder, rooms, blocks = argv[1], int(argv[2]), int(argv[3])
    faults = "--faults" in argv[4:]
    for sub in ("rooms", "gfx", "saves"):
        os.makedirs(os.path.join(folder, sub), exist_ok=True)
    write(os.path.join(folder, "int.vor"),
          lines("[KOVARN]", "The Tree of Rooms", room_name(0), "", "1"))
    write(os.path.join(folder, "act.vor"), act_text(blocks, rooms, faults))
    for i in range(rooms):
        write(os.path.join(folder, "rooms", room_name(i) + ".rm"), room_text(i, rooms, faults))
    for i in range(50):
        write(os.path.join(folder, "gfx", "p%d.gfx" % i), picture_text(i))
        write(os.path.join(folder, "gfx", "p%d.txt" % i), "A line.\r\n")
    write(os.path.join(folder, "saves", ".keep"), "")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
