#!/usr/bin/env python3
"""Shows a stored netmail message (N.MSG): the header fields and the text."""
import struct
import sys

ATTRIBUTE_BITS = [
    "Private", "Crash", "Received", "Sent", "FileAttached", "InTransit",
    "Orphan", "KillSent", "Local", "HoldForPickup", "unused", "FileRequest",
    "ReturnReceiptRequest", "IsReturnReceipt", "AuditRequest", "FileUpdateReq",
]


def text_field(raw):
    """A fixed character field: the text up to its zero byte."""
    return raw.split(b"\0", 1)[0].decode("cp437")


def show(path):
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < 190:
        sys.exit(f"{path}: {len(data)} bytes, shorter than the 190-byte header")
    (time_read, dest_node, orig_node, cost, orig_net, dest_net) = struct.unpack_from("<6H", data, 164)
    (reply_to, attribute, next_reply) = struct.unpack_from("<3H", data, 184)
    names = [name for bit, name in enumerate(ATTRIBUTE_BITS) if attribute >> bit & 1]
    print(f"{path}: {len(data)} bytes")
    print(f"  from       {text_field(data[0:36])!r}")
    print(f"  to         {text_field(data[36:72])!r}")
    print(f"  subject    {text_field(data[72:144])!r}")
    print(f"  dateTime   {text_field(data[144:164])!r}")
    print(f"  orig       {orig_net}/{orig_node}")
    print(f"  dest       {dest_net}/{dest_node}")
    print(f"  attribute  {attribute} (${attribute:04X}: {' '.join(names) or 'none'})")
    print(f"  timesRead {time_read}, cost {cost}, replyTo {reply_to}, nextReply {next_reply}")
    print("  text:")
    lines = data[190:].split(b"\r\n")
    if lines[-1] == b"":
        lines.pop()  # the last line end
    for line in lines:
        print(f"    | {line.decode('cp437').replace(chr(1), '^A')}")


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: showmsg.py N.MSG...")
    for name in sys.argv[1:]:
        show(name)
