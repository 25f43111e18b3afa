#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into fuzz/corpus/<target>/."""
import os
import struct

here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")


def seed(target, name, data):
    os.makedirs(os.path.join(here, target), exist_ok=True)
    with open(os.path.join(here, target, name), "wb") as f:
        f.write(data)


# textread: a flag byte, the number of operation bytes, the operations, the
# file. An operation is its number plus 16 times the index of its maximum.
RL, RS, RC, RI, AE, SL, RA, IO, SC = range(9)


def ops(*codes):
    return bytes(codes)


def textread(name, flags, seq, text):
    seed("textread", name, bytes([flags, len(seq)]) + seq + text)


text = (b"first line\r\nsecond\n\rthird\r\r\n" + b"x" * 300 + b"\r\n  -42\r\n"
        b"$1F -$10 $FFFFFFFF 12a +\r\n2147483648 \x1a tail\r\n")
seq = ops(RL | 15 << 4, RL | 15 << 4, RS | 3 << 4, SL, RC, RC, AE, RL | 14 << 4, RL | 15 << 4,
          RI, RI, RI, RI, IO, RI, IO, RI, RI, AE, RC, RL | 15 << 4, SC | 5 << 4, RA | 7 << 4, RA)
textread("mixed-disk", 0, seq, text)
textread("mixed-pipe", 1, seq, text)
textread("mixed-checked", 2, seq, text)
textread("numbers", 0, ops(*([RI] * 8 + [AE, RC, RC, RL | 15 << 4])),
         b" \t\r\n+7 -0 $0 $ - 123456789012345678901234567890123 99\x1a5")
textread("maxima", 0, ops(*([RL | (i % 16) << 4 for i in range(16)] + [RC] * 4)),
         (b"abcdefghij" * 30 + b"\r\n") * 4 + b"no end")
textread("name-columns", 0, ops(*([RC, SC | 4 << 4, RI, SL] * 6)),
         b"\r\nNAME1234.ZIP12345 x\r\nA.\x1aZIP        300\r\nSHORT")
textread("buffer-edges", 0, ops(*([RL | 15 << 4] * 6 + [SC | 12 << 4, SL, RI])),
         b"y" * 127 + b"\r\n" + b"z" * 126 + b"\r\r\n" + b"w" * 255 + b"\r" + b"\n5")
textread("empty", 0, ops(RL | 15 << 4, RC, RI, AE, SL, SC, IO), b"")
# Line ends of both kinds, by the DOS rule and under DOS_LINE_ENDS=any (flag
# 4), and after a run that puts them at the end of the 64 KB block (flag 8).
lf_text = b"a\r\nb\nc\r\r\n\n12\n\n-3\r\nend\n\x1a\n"
lf_seq = ops(RL | 15 << 4, RL | 15 << 4, RS | 15 << 4, SL, RC, RI, RI, SL, RL | 15 << 4, AE, RC)
textread("lineends-dos", 0, lf_seq, lf_text)
textread("lineends-any", 4, lf_seq, lf_text)
textread("lineends-any-pipe", 5, lf_seq, lf_text)
textread("lineends-block-edge", 8 | 4 | 13 << 4, ops(SL, *lf_seq), lf_text)

# noticeconfig: the configuration file
seed("noticeconfig", "plain", b"C:\\FAX\\FAX.LOG\r\nC:\\NETMAIL\r\nJohn Sysop\r\n1:2400/10 1\r\n")
seed("noticeconfig", "attribute-next-line",
     b"fax.log\r\nmail\r\nA Name That Is Longer Than Thirty-Five Characters\r\n2:5020/1.3\r\n$0101\r\n")
seed("noticeconfig", "odd", b"\r\n\r\n\r\nzone x:1 2 a/65541\r\n-1\r\n")
seed("noticeconfig", "missing-slash", b"log\r\ndir\r\nname\r\n1:2400\r\n")
seed("noticeconfig", "end-mark", b"log\r\ndir\r\nname\r\n1:24\x1a00/5 1\r\n")

# filelist: the list file
seed("filelist", "plain",
     b"FIRST.ZIP     512  03-12-95  A file\r\n  continued\r\nSECOND.ARJ    1048560  03-12-95\r\n")
seed("filelist", "empty-lines", b"\r\nNAME1234.ZIP12345 x\r\n\tTAB.ZIP      7\r\n\r\n")
seed("filelist", "end-marks", b"A.ZIP         100\r\n\x1aB.ZIP         200\r\n")
seed("filelist", "short-last", b"A.ZIP         $FF\r\nLAST")
seed("filelist", "bad-size", b"A.ZIP         12a\r\n")
seed("filelist", "name-column-26", b"A.\x1aZIP        300\r\n")


# bbsfiles: the counts, then the parts (see bbsfiles_fuzz.cpp)
def bbs(conf, conf_flags, areas, area_flags, drop, system, head, words, records):
    out = bytes([conf, conf_flags, areas, area_flags])
    out += bytes([len(drop)]) + drop + bytes([len(system)]) + system
    out += struct.pack("<H", len(head)) + head + struct.pack("<H", words)
    return out + b"".join(records)


def rec(minsec, mode, desc, listed):
    d = desc.ljust(40, b"\0")[:40]
    if listed:
        d = d[:39] + bytes([d[39] | 1])
    return struct.pack("<hH", minsec, mode) + d


def user(conf, flags):
    groups = struct.pack("<5H", 0xFFFF, 1, 0x0101, 1, 0xFFFF) * conf
    return groups + b"".join(struct.pack("<H", f) for f in flags)


system = b"C:\\BBS\\".ljust(81, b"\0")
recs = [rec(0, 0, b"General files", True), rec(20, 0, b"Sysop only", False),
        rec(0, 1, b"Flagged", True), rec(-1, 0, b"Everybody\0zero", False)]
seed("bbsfiles", "plain", bbs(3, 0, 4, 0, b"2\r\nJANE\r\nTOWN\r\n10\r\n", system,
                              user(3, [1, 1, 1, 1]) + user(3, [0, 0, 1, 257]), 0, recs))
seed("bbsfiles", "short-users", bbs(2, 0, 3, 0, b"1\r\n\r\n\r\n-5\r\n", system[:40],
                                    user(2, [1])[:25], 0, recs[:3]))
seed("bbsfiles", "partial-records", bbs(1, 0x41, 2, 0, b"1\r\n", system, b"", 100, recs[:2]))
seed("bbsfiles", "many-areas", bbs(0, 0, 1, 0x80, b"3\r\n1\r\n2\r\n32767\r\n", system, b"", 3000,
                                   recs[:1]))
seed("bbsfiles", "bad-drop", bbs(1, 0, 1, 0, b"1x\r\n", b"\r\x1a", b"", 50, recs[:1]))
