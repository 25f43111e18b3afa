#!/usr/bin/env python3
"""Lays out the sample BBS in a new directory, as drive C:.

  make-sample-bbs.py ROOT

ROOT must be empty or not there yet; with DOS_DRIVE_C=ROOT the BBS lives in
C:\\BBS\\ and the fax software in C:\\FAX\\. This copies the text files kept
in examples/bbs (the control file, the drop file VARNIK.SYS and the file
lists), writes the binary ones (BBS\\SYSDAT2.DAT and the MWORK files
MCONF.DAT, FAREA.DAT, USERS.SUP), makes the empty BBS\\DISPLAY and
BBS\\NETMAIL directories, and puts pellucid's configuration and the fax log
from examples/pellucid into FAX. Every script that runs the programs on the
sample starts from this.
"""

import os
import shutil
import struct
import sys

EXAMPLES = os.path.dirname(os.path.abspath(__file__))

SYSTEM_RECORD_SIZE = 81
CONFERENCE_RECORD_SIZE = 256
AREA_RECORD_SIZE = 1280

HOME = "C:\\BBS\\"
CONFERENCES = ["Main Board", "FidoNet Echomail", "Programmers' Corner"]
USERS = ["SYSOP", "CO SYSOP", "JANE CALLER", "BOB VISITOR", "NEW USER"]
CALLER = 2  # zero-based: user number 3 in VARNIK.SYS

# (description, minSecurity, accessMode, list path or "", flag of the caller)
# The caller is at security level 20. accessMode 1 lets the caller's flag
# alone decide; any other value lets minSecurity decide.
AREAS = [
    ("General Uploads", 10, 0, "C:\\BBS\\FILES\\UPLOADS.LST", 0),
    ("MS-DOS Utilities", 10, 0, "C:\\BBS\\FILES\\UTILS.LST", 0),
    ("Communications & Terminal Programs", 10, 0, "C:\\BBS\\FILES\\COMM.LST", 0),
    ("BBS Doors and Online Games", 20, 0, "C:\\BBS\\FILES\\DOORS.LST", 0),
    ("Sysop Tools (Co-Sysops only)", 80, 0, "C:\\BBS\\FILES\\SYSOP.LST", 1),
    ("Programming: Pascal and C Sources", 10, 2, "C:\\BBS\\FILES\\PROG.LST", 0),
    ("Windows 3.1 Programs", 10, 0, "C:\\BBS\\FILES\\WIN31.LST", 0),  # list not on disk
    ("FidoNet Nodelists and Difference Files", 200, 1, "C:\\BBS\\FILES\\NODELIST.LST", 1),
    ("Registered Users Only", 0, 1, "C:\\BBS\\FILES\\REGONLY.LST", 0),
    ("GIF Graphics", 30, 0, "C:\\BBS\\FILES\\GIF.LST", 1),
    ("Games: Shareware Arcade", -1, 0, "c:\\bbs\\files\\games.lst", 0),
    ("New Uploads (not yet checked)", 100, 1, "C:\\BBS\\FILES\\NEWUP.LST", 1),
]


def field(text, width):
    data = text.encode("cp437")[:width]
    return data + b"\0" * (width - len(data))


def system_file():
    # Record 0 is the home directory; the rest of the system data follows.
    rest = field("The Lighthouse BBS", 41) + field("Jim Keeper", 41)
    return field(HOME, SYSTEM_RECORD_SIZE) + rest + b"\0" * 318


def conference_file():
    return b"".join(field(name, CONFERENCE_RECORD_SIZE) for name in CONFERENCES)


def area_record(number, description, min_security, access_mode, list_path):
    record = bytearray(AREA_RECORD_SIZE)
    struct.pack_into("<hHH", record, 0, min_security, 0, access_mode)
    record[6:47] = field(description, 41)
    record[47:128] = field("C:\\BBS\\FILES\\AREA%02d\\" % number, 81)  # download directory
    record[209:290] = field(list_path, 81)
    return bytes(record)


def area_file():
    return b"".join(
        area_record(n, d, m, a, p) for n, (d, m, a, p, _) in enumerate(AREAS, start=1))


def user_record(user):
    # Five words per conference (the second is the conference flag), then one
    # word per file area: 1 when the user is flagged for it.
    words = []
    for _ in CONFERENCES:
        words += [0, 1, 0, 0, 0]
    for _, _, _, _, flag in AREAS:
        words.append(flag if user == CALLER else (1 if user < 2 else 0))
    return struct.pack("<%dH" % len(words), *words)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make-sample-bbs.py ROOT")
    root = sys.argv[1]
    if os.path.exists(root) and (not os.path.isdir(root) or os.listdir(root)):
        sys.exit("make-sample-bbs.py: %s is not an empty directory" % root)
    shutil.copytree(os.path.join(EXAMPLES, "bbs"), root, dirs_exist_ok=True)
    bbs = os.path.join(root, "BBS")
    mwork = os.path.join(bbs, "MWORK")
    fax = os.path.join(root, "FAX")
    for directory in (mwork, os.path.join(bbs, "DISPLAY"), os.path.join(bbs, "NETMAIL"), fax):
        os.makedirs(directory, exist_ok=True)
    for name in ("PELLUCID.CFG", "FAX.LOG"):
        shutil.copyfile(os.path.join(EXAMPLES, "pellucid", name), os.path.join(fax, name))
    files = {
        os.path.join(bbs, "SYSDAT2.DAT"): system_file(),
        os.path.join(mwork, "MCONF.DAT"): conference_file(),
        os.path.join(mwork, "FAREA.DAT"): area_file(),
        os.path.join(mwork, "USERS.SUP"): b"".join(user_record(u) for u in range(len(USERS))),
    }
    for name, data in files.items():
        with open(name, "wb") as out:
            out.write(data)


if __name__ == "__main__":
    main()
