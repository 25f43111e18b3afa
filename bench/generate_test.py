#!/usr/bin/env python3
"""Checks the benchmark generators against the BBS file layouts, reading the
files back by offset rather than through the generator's own helpers."""

import os
import struct
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import generate  # noqa: E402


def cstring(data):
    return data.split(b"\0", 1)[0]


class TreeTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.TemporaryDirectory()
        cls.root = cls.dir.name
        cls.areas, cls.entries = 120, 30
        cls.manifest = generate.make_tree(cls.root, cls.areas, cls.entries)
        cls.bbs = os.path.join(cls.root, "BBS")

    @classmethod
    def tearDownClass(cls):
        cls.dir.cleanup()

    def read(self, *parts):
        with open(os.path.join(self.bbs, *parts), "rb") as f:
            return f.read()

    def test_control_and_system_files(self):
        with open(os.path.join(self.root, "QUORVEL.CTL"), "rb") as f:
            lines = f.read().split(b"\r\n")
        self.assertEqual(lines[0], b"C:\\BBS\\")
        self.assertEqual(len(lines), 5)  # four lines, each with CR LF
        sysdat = self.read("SYSDAT2.DAT")
        self.assertGreaterEqual(len(sysdat), 81)
        self.assertEqual(cstring(sysdat[:81]), b"C:\\BBS\\")
        drop = self.read("VARNIK.SYS").split(b"\r\n")
        self.assertEqual(int(drop[0]), generate.CALLER_NUMBER)
        self.assertEqual(int(drop[3]), generate.CALLER_SECURITY)

    def test_conference_and_user_files(self):
        mconf = self.read("MWORK", "MCONF.DAT")
        self.assertEqual(len(mconf), 256 * generate.CONFERENCES)
        users = self.read("MWORK", "USERS.SUP")
        record = 10 * generate.CONFERENCES + 2 * self.areas
        self.assertEqual(len(users), record * generate.USERS)
        start = record * (generate.CALLER_NUMBER - 1) + 10 * generate.CONFERENCES
        words = struct.unpack_from("<%dH" % self.areas, users, start)
        flagged = [a for a in range(1, self.areas + 1) if words[a - 1] == 1]
        self.assertEqual(flagged, [20, 21, 40, 42, 60, 63, 80, 84, 100, 105, 120])
        self.assertIn(257, words)  # bytes 01 01 must not count as a flag

    def test_area_records(self):
        farea = self.read("MWORK", "FAREA.DAT")
        self.assertEqual(len(farea), 1280 * self.areas)
        seen = []
        for n in range(1, self.areas + 1):
            r = farea[(n - 1) * 1280 : n * 1280]
            minimum, mode = struct.unpack_from("<h", r, 0)[0], struct.unpack_from("<H", r, 4)[0]
            path = cstring(r[209:290]).decode()
            self.assertEqual(path, "C:\\BBS\\FILES\\AREA%03d\\FILES.BBS" % n)
            self.assertLessEqual(len(path), 80)
            self.assertNotIn(b"\0", r[6:6 + 12])  # descriptions are at least 12 long
            if mode == 1:
                if n % 20 == 0:
                    seen.append(n)
            elif generate.CALLER_SECURITY >= minimum:
                seen.append(n)
        self.assertEqual(seen, self.manifest["seen_areas"])
        self.assertTrue(0 < len(seen) < self.areas)  # some areas hidden
        self.assertIn(-1, [struct.unpack_from("<h", farea, i * 1280)[0] for i in range(5)])

    def test_lists(self):
        total = 0
        for n in self.manifest["seen_areas"]:
            path = os.path.join(self.bbs, "FILES", "AREA%03d" % n, "FILES.BBS")
            if n % 97 == 0:
                self.assertFalse(os.path.exists(path))
                continue
            with open(path, "rb") as f:
                data = f.read()
            self.assertNotIn(b"\x1a", data)
            self.assertTrue(data.endswith(b"\r\n"))
            lines = data.split(b"\r\n")[:-1]
            self.assertNotIn(b"\n", b"".join(lines))
            entries = [line for line in lines if not line.startswith(b" ")]
            self.assertEqual(len(entries), self.entries)
            self.assertGreater(len(lines) - len(entries), 2)  # header and continuations
            for line in entries:
                self.assertNotEqual(line[13:14], b"")
                self.assertTrue(line[14:22].strip().isdigit(), line)
                self.assertEqual(line[22:24], b"  ")
            total += len(entries)
        self.assertEqual(total, self.manifest["total_files"])
        self.assertEqual(len(self.manifest["seen_lists"]), sum(
            1 for n in self.manifest["seen_areas"] if n % 97))


class NetmailTest(unittest.TestCase):
    def test_messages(self):
        with tempfile.TemporaryDirectory() as root:
            m = generate.make_netmail(root, 40, lower_every=9)
            names = sorted(os.listdir(m["netmail"]), key=lambda s: int(s.split(".")[0]))
            self.assertEqual(len(names), 40)
            self.assertEqual(names[8], "9.msg")
            self.assertEqual(names[9], "10.MSG")
            self.assertEqual(m["next_number"], 41)
            with open(os.path.join(m["netmail"], "10.MSG"), "rb") as f:
                data = f.read()
            self.assertEqual(cstring(data[36:72]), b"Jane Q Sysop")
            self.assertEqual(struct.unpack_from("<H", data, 186)[0], 0x0101)
            self.assertTrue(data[190:].startswith(b"Message 10\r\n"))
            with open(os.path.join(root, "PELLUCID.CFG"), "rb") as f:
                config = f.read().split(b"\r\n")
            self.assertEqual(config[1], b"C:\\FIDO\\NETMAIL")
            self.assertEqual(config[3], b"1:234/56 257")
            # A second run on the same root leaves exactly the new set.
            generate.make_netmail(root, 5)
            self.assertEqual(len(os.listdir(m["netmail"])), 5)


class ShapesTest(unittest.TestCase):
    """Every list shape: the entries a reader of the name column and size
    finds are the manifest's files, and the continuation lines and headers
    begin with a blank."""

    def check_shape(self, shape, areas, entries, longest, continued):
        with tempfile.TemporaryDirectory() as root:
            m = generate.make_tree(root, areas, entries, shape=shape)
            self.assertEqual(m["shape"], shape)
            total, size_sum, lines_after = 0, 0, 0
            for path in m["seen_lists"]:
                with open(path, "rb") as f:
                    data = f.read()
                self.assertTrue(data.endswith(b"\r\n"))
                lines = data.split(b"\r\n")[:-1]
                self.assertNotIn(b"\n", b"".join(lines))
                self.assertNotIn(b"\x1a", data)
                self.assertLessEqual(max(len(line) for line in lines), longest)
                entry_lines = [line for line in lines if not line.startswith(b" ")]
                self.assertEqual(len(entry_lines), entries)
                lines_after += len(lines) - len(entry_lines)
                for line in entry_lines:
                    self.assertGreater(len(line), 14)
                    number = line[14:].split()[0]
                    self.assertTrue(number.isdigit(), line)
                    size_sum += int(number)
                total += len(entry_lines)
            self.assertEqual(total, m["total_files"])
            self.assertEqual(total, entries * len(m["seen_lists"]))
            self.assertGreater(len(m["seen_lists"]), 0)
            if continued:
                self.assertGreater(lines_after, continued * len(m["seen_lists"]))
            else:
                self.assertEqual(lines_after, 0)
            return m, size_sum

    def test_long_descriptions(self):
        self.check_shape("long", 30, 40, 90, 40)

    def test_short_lines(self):
        m, _ = self.check_shape("short", 30, 40, 30, 0)

    def test_few_large_lists(self):
        m, _ = self.check_shape("standard", 10, 3000, 90, 300)
        self.assertEqual(m["seen_areas"], [1, 2, 3, 4, 5, 6, 8, 9])

    def test_standard_shape_is_the_default(self):
        with tempfile.TemporaryDirectory() as a, tempfile.TemporaryDirectory() as b:
            generate.make_tree(a, 5, 30)
            generate.make_tree(b, 5, 30, shape="standard")
            for n in (1, 2):
                name = os.path.join("BBS", "FILES", "AREA%03d" % n, "FILES.BBS")
                with open(os.path.join(a, name), "rb") as f, open(os.path.join(b, name), "rb") as g:
                    self.assertEqual(f.read(), g.read())


if __name__ == "__main__":
    unittest.main()
