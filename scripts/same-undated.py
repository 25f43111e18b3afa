#!/usr/bin/env python3
"""Exit 0 when two files hold the same bytes, but for a stored message's
date field: offsets 144 to 163 of an N.MSG hold the time of each run.

    scripts/same-undated.py FILE OTHER
"""
import sys

a, b = (open(name, "rb").read() for name in sys.argv[1:3])
message = sys.argv[1].upper().endswith(".MSG")


def undated(data):
    return data[:144] + bytes(20) + data[164:] if message and len(data) >= 164 else data


sys.exit(0 if undated(a) == undated(b) else 1)
