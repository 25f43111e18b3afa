#!/usr/bin/env python3
"""Builds the benchmark inputs: BBS trees for quorvel, netmail directories
for pellucid. Both are deterministic for the same arguments.

  generate.py tree    ROOT --areas 999 --entries 2000 [--shape standard]
  generate.py netmail ROOT --messages 32000

A tree is laid out for DOS_DRIVE_C=ROOT, so the programs see C:\\BBS\\... .
Each generator writes ROOT/manifest.json with what a correct run must give.
"""

import argparse
import json
import os
import random
import struct
import sys

AREA_RECORD_SIZE = 1280
CONFERENCE_RECORD_SIZE = 256
SYSTEM_RECORD_SIZE = 81
MESSAGE_HEADER_SIZE = 190
MEGABYTE = 1048560  # the report's divisor

CONFERENCES = 12
USERS = 40
CALLER_NUMBER = 17  # counted from 1, as in the drop file
CALLER_SECURITY = 50

EXTENSIONS = ["ZIP", "ARJ", "LZH", "EXE", "TXT", "GIF", "DOC", "COM", "ARC", "PAK"]
WORDS = (
    "utility shareware update version release fix patch game demo graphics "
    "driver modem terminal program editor viewer archive compression doors "
    "bbs list fidonet nodelist windows dos menu sound font printer disk tool "
    "registered the for and with new old fast small full source text help "
    "library database spreadsheet clock virus scanner picture music"
).split()


def area_is_seen(area):
    """How the caller (security 50, flagged for every 20th area) sees area n."""
    mode, minimum, flagged = area_access(area)
    return flagged if mode == 1 else CALLER_SECURITY >= minimum


def area_access(area):
    """(accessMode, minSecurity, caller flagged) of an area: a mix of open
    areas, areas above the caller's level and areas ruled by user flags."""
    if area % 10 == 0:
        return 1, 500, area % 20 == 0  # flags decide; minSecurity must not matter
    if area % 7 == 0:
        return 0, 100, area % 3 == 0  # too high for the caller; flag must not matter
    return (2 if area % 3 else 0), (-1, 0, 10, 20, 50)[area % 5], False


def list_name(area):
    return "FILES\\AREA%03d\\FILES.BBS" % area


def list_missing(area):
    """A few visible areas have no list on disk: they show 0 files."""
    return area % 97 == 0


def field(text, width, pad=b"\0"):
    data = text.encode("cp437")[:width]
    return data + pad * (width - len(data))


def area_record(area, description):
    mode, minimum, _ = area_access(area)
    record = bytearray(AREA_RECORD_SIZE)
    struct.pack_into("<hHH", record, 0, minimum, 0x5A5A, mode)
    record[6:47] = field(description, 41)
    record[47:209] = bytes((i * 7 + area) & 0xFF for i in range(162))  # not interpreted
    record[209:290] = field("C:\\BBS\\" + list_name(area), 81)
    record[290:] = b"\xee" * (AREA_RECORD_SIZE - 290)  # not interpreted
    return bytes(record)


def description_of(area, rng):
    words = " ".join(rng.choice(WORDS) for _ in range(6))
    text = ("Area %d %s" % (area, words)).title()
    if area % 11 == 0:
        return text[:40] + "!"  # no zero byte in the first 40: the 41st is not shown
    return text[: rng.randint(12, 39)]


SHAPES = ("standard", "long", "short")


def random_name(rng):
    stem = "".join(rng.choice("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_")
                   for _ in range(rng.randint(1, 8)))
    return "%s.%s" % (stem, rng.choice(EXTENSIONS))


def random_size(rng):
    return rng.choice((rng.randint(1, 9999), rng.randint(10000, 999999),
                       rng.randint(1000000, 9999999)))


def random_date(rng):
    return "%02d-%02d-%02d" % (rng.randint(1, 12), rng.randint(1, 28), rng.randint(85, 99))


def words(rng, low, high):
    return " ".join(rng.choice(WORDS) for _ in range(rng.randint(low, high)))


def list_lines(area, entries, rng, shape="standard"):
    """Yields (line bytes, size or None): entries and the blank-led header,
    separator and continuation lines of a FILES.BBS of the given shape:

    standard  name column, size, date and 1 to 5 words; every 9th entry has
              a continuation line (about 61 bytes an entry)
    long      a header block of 6 lines; name, size, date and a description
              of 40 to 45 characters, then 1 to 3 continuation lines that
              begin with 31 blanks and "|" (about 215 bytes an entry)
    short     name column and size only, no header (about 21 bytes an entry)
    """
    if shape == "short":
        for _ in range(entries):
            size = random_size(rng)
            yield ("%-14s%d\r\n" % (random_name(rng), size)).encode("cp437"), size
        return
    yield b" Files in area %d\r\n" % area, None
    yield b" " + b"-" * 78 + b"\r\n", None
    if shape == "long":
        for k in range(4):
            yield (" " + words(rng, 6, 10)[:70] + "\r\n").encode("cp437"), None
    for i in range(entries):
        name, size, date = random_name(rng), random_size(rng), random_date(rng)
        if shape == "long":
            text = words(rng, 8, 10)[: rng.randint(40, 45)]
            yield ("%-14s%8d  %s  %s\r\n" % (name, size, date, text.capitalize())
                   ).encode("cp437"), size
            for _ in range(rng.randint(1, 3)):
                more = words(rng, 8, 10)[: rng.randint(35, 45)]
                yield (" " * 31 + "| " + more + "\r\n").encode("cp437"), None
            continue
        # The name column is 14 characters wide; the size follows right-aligned.
        line = "%-14s%8d  %s  %s\r\n" % (name, size, date, words(rng, 1, 5).capitalize())
        yield line.encode("cp437"), size
        if i % 9 == 4:
            yield (" " * 32 + "| " + words(rng, 2, 6) + "\r\n").encode("cp437"), None


def write_file(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def control_file():
    return b"C:\\BBS\\\r\nnode 1\r\nunused\r\n@X0F@CLS@\r\n"


def drop_file():
    return (b"%d\r\nJANE Q SYSOP\r\nSPRINGFIELD, XX\r\n%d\r\n38400\r\nANSI\r\n"
            % (CALLER_NUMBER, CALLER_SECURITY))


def users_sup(areas):
    """Every user's record: conference groups then one word per area; the
    caller's area words are 1 for flagged areas, other values otherwise."""
    out = bytearray()
    for user in range(USERS):
        for c in range(CONFERENCES):
            out += struct.pack("<5H", 0x1234, 1, user, c, 0xFFFF)
        for a in range(1, areas + 1):
            if user == CALLER_NUMBER - 1:
                word = 1 if area_access(a)[2] else (0, 2, 257)[a % 3]
            else:
                word = 1 if (a + user) % 2 else 0
            out += struct.pack("<H", word)
    return bytes(out)


def make_tree(root, areas, entries, seed=1, shape="standard"):
    bbs = os.path.join(root, "BBS")
    rng = random.Random(seed)
    write_file(os.path.join(root, "QUORVEL.CTL"), control_file())
    write_file(os.path.join(bbs, "SYSDAT2.DAT"),
               field("C:\\BBS\\", SYSTEM_RECORD_SIZE) + b"\x55" * 2000)
    write_file(os.path.join(bbs, "VARNIK.SYS"), drop_file())
    write_file(os.path.join(bbs, "MWORK", "MCONF.DAT"),
               b"".join(field("Conference %d" % c, CONFERENCE_RECORD_SIZE, b"\x20")
                        for c in range(CONFERENCES)))
    write_file(os.path.join(bbs, "MWORK", "USERS.SUP"), users_sup(areas))
    os.makedirs(os.path.join(bbs, "DISPLAY"), exist_ok=True)
    os.makedirs(os.path.join(root, "WORK"), exist_ok=True)

    records = []
    seen_lists = []
    total_files = 0
    total_megabytes = 0.0
    list_bytes = 0
    for area in range(1, areas + 1):
        area_rng = random.Random(seed * 100003 + area)
        records.append(area_record(area, description_of(area, area_rng)))
        path = os.path.join(bbs, *list_name(area).split("\\"))
        if list_missing(area):
            if os.path.exists(path):
                os.remove(path)
            continue
        chunks = []
        count = 0
        size_sum = 0
        for line, size in list_lines(area, entries, area_rng, shape):
            chunks.append(line)
            if size is not None:
                count += 1
                size_sum += size
        data = b"".join(chunks)
        write_file(path, data)
        if area_is_seen(area):
            seen_lists.append(path)
            total_files += count
            total_megabytes += size_sum / MEGABYTE
            list_bytes += len(data)
    write_file(os.path.join(bbs, "MWORK", "FAREA.DAT"), b"".join(records))

    seen = [a for a in range(1, areas + 1) if area_is_seen(a)]
    manifest = {
        "kind": "tree", "areas": areas, "entries": entries, "seed": seed, "shape": shape,
        "control": "C:\\QUORVEL.CTL", "workdir": os.path.join(root, "WORK"),
        "display": os.path.join(bbs, "DISPLAY", "DIRSALL.BBS"),
        "seen_areas": seen, "seen_lists": seen_lists, "seen_list_bytes": list_bytes,
        "total_files": total_files, "total_megabytes": "%.1f" % total_megabytes,
    }
    with open(os.path.join(root, "manifest.json"), "w") as f:
        json.dump(manifest, f)
    return manifest


def message_header(number):
    header = bytearray(MESSAGE_HEADER_SIZE)
    header[0:36] = field("Sysop %d" % (number % 13), 36)
    header[36:72] = field("Jane Q Sysop", 36)
    header[72:144] = field("Re: message %d" % number, 72)
    header[144:164] = field("01 Jan 95  12:%02d:00" % (number % 60), 20)
    struct.pack_into("<HHHHHH", header, 164, 0, 56, number % 300, 0, 234, 234)
    struct.pack_into("<HHH", header, 184, 0, 0x0101, 0)
    return bytes(header)


def make_netmail(root, messages, lower_every=0):
    """Messages 1..messages, so the next free number is messages + 1. With
    lower_every k, every k-th name is spelled in lower case."""
    netmail = os.path.join(root, "FIDO", "NETMAIL")
    os.makedirs(netmail, exist_ok=True)
    for name in os.listdir(netmail):
        os.remove(os.path.join(netmail, name))
    for n in range(1, messages + 1):
        name = "%d.MSG" % n
        if lower_every and n % lower_every == 0:
            name = name.lower()
        text = b"Message %d\r\nline two of the text\r\n--- tosser 1.0\r\n" % n
        write_file(os.path.join(netmail, name), message_header(n) + text)
    log = b"FAX RECEIVED 01/02/95 10:11 FROM 555-0100\r\n4 PAGES 9600 BPS\r\n"
    log += b"".join(b"PAGE %d OK\r\n" % p for p in range(1, 5))
    log += b"END OF FAX 10:14\r\n"
    write_file(os.path.join(root, "FAX", "FAX.LOG"), log)
    config = b"C:\\FAX\\FAX.LOG\r\nC:\\FIDO\\NETMAIL\r\nJane Q Sysop\r\n1:234/56 257\r\n"
    write_file(os.path.join(root, "PELLUCID.CFG"), config)
    os.makedirs(os.path.join(root, "WORK"), exist_ok=True)
    manifest = {
        "kind": "netmail", "messages": messages, "lower_every": lower_every,
        "config": "C:\\PELLUCID.CFG", "workdir": os.path.join(root, "WORK"),
        "netmail": netmail, "next_number": messages + 1,
        "log_first": "FAX RECEIVED 01/02/95 10:11 FROM 555-0100",
        "log_second": "4 PAGES 9600 BPS", "log_last": "END OF FAX 10:14",
    }
    with open(os.path.join(root, "manifest.json"), "w") as f:
        json.dump(manifest, f)
    return manifest


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    sub = parser.add_subparsers(dest="kind", required=True)
    tree = sub.add_parser("tree", help="a BBS tree for quorvel")
    tree.add_argument("root")
    tree.add_argument("--areas", type=int, default=999)
    tree.add_argument("--entries", type=int, default=2000)
    tree.add_argument("--seed", type=int, default=1)
    tree.add_argument("--shape", choices=SHAPES, default="standard")
    mail = sub.add_parser("netmail", help="a netmail directory for pellucid")
    mail.add_argument("root")
    mail.add_argument("--messages", type=int, default=32000)
    mail.add_argument("--lower-every", type=int, default=0)
    args = parser.parse_args(argv)
    if args.kind == "tree":
        if not 1 <= args.areas <= 999:
            parser.error("--areas must be 1 to 999")
        m = make_tree(args.root, args.areas, args.entries, args.seed, args.shape)
        print("%d areas, %d seen, %d files listed, %.1f MB of lists read"
              % (m["areas"], len(m["seen_areas"]), m["total_files"], m["seen_list_bytes"] / 1e6))
    else:
        if not 0 <= args.messages <= 32766:
            parser.error("--messages must be 0 to 32766")
        m = make_netmail(args.root, args.messages, args.lower_every)
        print("%d messages, next is %d.MSG" % (m["messages"], m["next_number"]))


if __name__ == "__main__":
    main(sys.argv[1:])
