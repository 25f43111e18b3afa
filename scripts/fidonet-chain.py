#!/usr/bin/env python3
"""pellucid in a real FidoNet chain: two nodes on the loopback.

Node A (2:1/2) and node B (2:250/10, also 1:250/10) each run CrashMail II
(Debian crashmail) on a *.msg netmail directory, and binkd (Debian binkd)
with a session password. pellucid writes its notices into A's netmail
directory with the settings the docs recommend (DOS_NAME_CASE=lower,
PELLUCID_OWN_ADDRESS, an empty 1.msg, attribute 257 and its Crash and Hold
forms); crashmail on A packs them, binkd carries them (A calls B, then B
calls A for what is on hold), crashmail on B tosses them into B's netmail.
Every notice that arrives is compared with what pellucid stored, field by
field and its text byte for byte; the tosser's own additions are listed and
allowed. A notice without the Local bit stays in A's netmail directory,
unsent.

    fidonet-chain.py PELLUCID

Every program runs with a timeout; the daemons are ended by their process
ids; ports are free ones on 127.0.0.1, files in a temporary directory.
"""
import os
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import time

STEP_TIMEOUT = 30  # seconds, for each program run
SESSION_TIMEOUT = 60  # for one binkd poll

A = {"name": "a", "address": "2:1/2", "zone": 2, "net": 1, "node": 2}
B = {"name": "b", "address": "2:250/10", "zone": 2, "net": 250, "node": 10}
PASSWORD = "chain-secret"

problems = []


def fail(text):
    problems.append(text)
    print("fidonet-chain: " + text, file=sys.stderr)


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def run(arguments, cwd, env=None, timeout=STEP_TIMEOUT):
    result = subprocess.run(arguments, cwd=cwd, env=env, timeout=timeout,
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    return result.returncode, result.stdout.decode("latin-1")


def lay_out(root, node, other, ports):
    """The directories and the crashmail and binkd settings of one node."""
    base = os.path.join(root, node["name"])
    dirs = {d: os.path.join(base, d)
            for d in ("netmail", "inbound", "outbound", "packets", "temp", "bad")}
    for d in dirs.values():
        os.makedirs(d)
    node["dirs"] = dirs
    node["base"] = base
    akas = [node["address"]] + node.get("akas", [])
    prefs = [
        'SYSOP "Sysop"',
        'LOGFILE "%s"' % os.path.join(base, "crashmail.log"),
        "LOGLEVEL 6",
        'STATSFILE "%s"' % os.path.join(base, "crashmail.stats"),
        'INBOUND "%s"' % dirs["inbound"],
        'OUTBOUND "%s"' % dirs["outbound"],
        'PACKETDIR "%s"' % dirs["packets"],
        'TEMPDIR "%s"' % dirs["temp"],
        'CREATEPKTDIR "%s"' % dirs["temp"],
        "DEFAULTZONE 2",
        "MSG_HIGHWATER",
    ]
    for aka in akas:
        prefs += ["AKA " + aka, 'DOMAIN "FidoNet"']
    prefs += [
        'NODE %s "" "%s"' % (other["address"], PASSWORD),
        'ROUTE "*:*/*.*" "%s" %s' % (other["address"], node["address"]),
        'NETMAIL "NETMAIL" %s MSG "%s"' % (node["address"], dirs["netmail"]),
        'AREA "BAD" %s MSG "%s"' % (node["address"], dirs["bad"]),
    ]
    node["prefs"] = os.path.join(base, "crashmail.prefs")
    with open(node["prefs"], "w") as f:
        f.write("\n".join(prefs) + "\n")

    binkd = [
        'log "%s"' % os.path.join(base, "binkd.log"),
        "loglevel 6",
        "conlog 4",
        "domain fidonet %s 2" % dirs["outbound"],
        "address " + " ".join(a + "@fidonet" for a in akas),
        'sysname "chain %s"' % node["name"],
        'sysop "Sysop"',
        'location "loopback"',
        "nodeinfo 115200,TCP,BINKP",
        "iport %d" % ports[node["name"]],
        "oport %d" % ports[other["name"]],
        "listen 127.0.0.1",
        "call-delay 1",
        "rescan-delay 1",
        "inbound %s" % dirs["inbound"],
        "inbound-nonsecure %s" % os.path.join(base, "insecure"),
        "temp-inbound %s" % os.path.join(base, "partial"),
        "pid-file %s" % os.path.join(base, "binkd.pid"),
        "send-if-pwd",
        "node %s@fidonet -md 127.0.0.1:%d %s" % (other["address"], ports[other["name"]],
                                                 PASSWORD),
    ]
    for d in ("insecure", "partial"):
        os.makedirs(os.path.join(base, d))
    node["binkd"] = os.path.join(base, "binkd.conf")
    with open(node["binkd"], "w") as f:
        f.write("\n".join(binkd) + "\n")


# The notices: recipient, address and attribute, and the fax log. The text
# lines pellucid takes are at most 255 characters long.
LONG = bytes(range(0x20, 0x7F)) + bytes(range(0xA0, 0x100))  # 191 printable bytes
SAMPLE_LOG = (b"FAX RECEIVED 03/14/95 14:02 FROM +1 555 0100\r\n"
              b"Pages: 3  Speed: 9600  File: C:\\FAX\\IN\\FAX0042.FAX\r\n"
              b"Page 1 received OK\r\nSession ended 14:05, 3 pages, no errors\r\n")
NOTICES = [
    # name, recipient, zone:net/node, attribute, log, sent
    ("normal", "Sysop", "2:250/10", 257, SAMPLE_LOG, True),
    ("crash", "Fax Desk", "2:250/10", 257 | 2, SAMPLE_LOG, True),
    ("hold", "Night Operator", "2:250/10", 257 | 512, SAMPLE_LOG, True),
    ("longest", "R" * 35, "2:250/10", 257,
     (LONG * 2)[:300] + b"\r\n" + (LONG[::-1] * 2)[:300] + b"\r\nmiddle\r\n" +
     bytes(reversed((LONG * 2)[:300])) + b"\r\n", True),
    ("forged kludge", "Kludge Test", "2:250/10", 257,
     b"FAX RECEIVED FROM Station\x00id\r\x01INTL 3:633/267 2:1/2\r\n"
     b"Pages: 1\r\nSession \x01ended\x00\r\n", True),
    ("other zone", "Zone One", "1:250/10", 257, SAMPLE_LOG, True),
    ("no Local bit", "Stays Home", "2:250/10", 1, SAMPLE_LOG, False),
]

LOCAL, CRASH, SENT, KILL_SENT, HOLD = 256, 2, 8, 128, 512
# What the chain may change in the attribute on the way: the bits that only
# the sending system reads (local, crash, hold, kill when sent) and sent.
MAY_CLEAR = LOCAL | CRASH | HOLD | KILL_SENT | SENT


def text_field(field):
    return field.split(b"\0", 1)[0]


def parse(data):
    words = struct.unpack_from("<6H", data, 164)
    reply_to, attribute, next_reply = struct.unpack_from("<3H", data, 184)
    return {
        "from": text_field(data[0:36]),
        "to": text_field(data[36:72]),
        "subject": text_field(data[72:144]),
        "date": data[144:164],
        "timesRead": words[0], "destNode": words[1], "origNode": words[2], "cost": words[3],
        "origNet": words[4], "destNet": words[5],
        "fill": data[176:184], "replyTo": reply_to, "attribute": attribute,
        "nextReply": next_reply,
        "text": data[190:],
    }


def zones(fill):
    """The fill bytes as the zones and points that crashmail keeps there."""
    return "destZone %d origZone %d destPoint %d origPoint %d" % struct.unpack("<4H", fill)


def lines_of(text):
    """The text's lines, each with its CR (an LF after a CR starts the next)."""
    out, start = [], 0
    for i, c in enumerate(text):
        if c == 13:
            out.append(text[start:i + 1])
            start = i + 1
    if start < len(text):
        out.append(text[start:])
    return out


def compare(label, stored, arrived):
    """Field by field, the text byte for byte; returns the additions seen."""
    s, a = parse(stored), parse(arrived)
    for field in ("from", "to", "subject", "date", "destNet", "destNode", "origNet", "origNode",
                  "cost", "timesRead"):
        if s[field] != a[field]:
            fail("%s: %s is %r on B, %r as stored" % (label, field, a[field], s[field]))
    changed = []
    cleared = s["attribute"] & ~a["attribute"]
    added = a["attribute"] & ~s["attribute"]
    if cleared & ~MAY_CLEAR or added & ~SENT:
        fail("%s: attribute %d on B, %d as stored" % (label, a["attribute"], s["attribute"]))
    if cleared or added:
        changed.append("attribute %d -> %d" % (s["attribute"], a["attribute"]))
    if s["fill"] != a["fill"]:
        changed.append("fill " + zones(a["fill"]))
    for field in ("replyTo", "nextReply"):
        if s[field] != a[field]:
            changed.append("%s %r -> %r" % (field, s[field], a[field]))
    # The text: ours byte for byte, then only what the tosser adds: an empty
    # line, kludge lines (its Via line) and a zero byte at the end.
    if not a["text"].startswith(s["text"]):
        fail("%s: the text on B differs:\n  stored  %r\n  arrived %r" %
             (label, s["text"], a["text"]))
        return changed
    tail = a["text"][len(s["text"]):]
    if tail.endswith(b"\0"):
        tail = tail[:-1]
        changed.append("a zero byte after the text")
    for line in lines_of(tail):
        bare = line.lstrip(b"\n")  # the LF of our last line end
        if bare == b"\r":
            changed.append("an empty line")
        elif bare.startswith(b"\x01") and bare.endswith(b"\r"):
            changed.append("kludge line %r" % bare[:-1].decode("latin-1"))
        else:
            fail("%s: B's text has %r after ours" % (label, line))
    return changed


def messages(directory):
    found = {}
    for name in os.listdir(directory):
        stem, dot, ext = name.partition(".")
        if stem.isdigit() and ext in ("msg", "MSG"):
            with open(os.path.join(directory, name), "rb") as f:
                found[int(stem)] = f.read()
    return found


class Daemon:
    """A binkd server, ended by its process id."""

    def __init__(self, node):
        self.node = node
        self.log = open(os.path.join(node["base"], "binkd.out"), "wb")
        self.process = subprocess.Popen(["binkd", "-s", node["binkd"]], cwd=node["base"],
                                        stdout=self.log, stderr=subprocess.STDOUT)

    def wait_listening(self, port):
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                self.log.flush()
                with open(self.log.name, errors="replace") as f:
                    said = f.read()[-3000:]
                raise RuntimeError("binkd of %s ended with %d:\n%s" % (
                    self.node["name"], self.process.returncode, said))
            with socket.socket() as s:
                if s.connect_ex(("127.0.0.1", port)) == 0:
                    return
            time.sleep(0.05)
        raise RuntimeError("binkd of %s does not listen on %d" % (self.node["name"], port))

    def stop(self):
        if self.process.poll() is None:
            os.kill(self.process.pid, signal.SIGTERM)
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                os.kill(self.process.pid, signal.SIGKILL)
                self.process.wait(timeout=10)
        self.log.close()


def write_notices(pellucid, a, work):
    """Runs pellucid once per notice with the recommended settings; returns
    the number each notice got."""
    env = dict(os.environ)
    for name in list(env):
        if name.startswith(("DOS_", "PELLUCID_", "BBS_DOS_TOOLS")):
            del env[name]
    env.update({"DOS_NAME_CASE": "lower", "PELLUCID_OWN_ADDRESS": a["address"],
                "BBS_DOS_TOOLS_CONF": ""})
    numbers = {}
    for i, (label, recipient, address, attribute, log, _) in enumerate(NOTICES):
        log_path = os.path.join(work, "fax%d.log" % i)
        with open(log_path, "wb") as f:
            f.write(log)
        config = os.path.join(work, "notice%d.cfg" % i)
        with open(config, "wb") as f:
            f.write(b"\r\n".join([log_path.encode(), a["dirs"]["netmail"].encode(),
                                  recipient.encode(), b"%s %d" % (address.encode(), attribute)])
                    + b"\r\n")
        before = set(messages(a["dirs"]["netmail"]))
        code, output = run([pellucid, config], work, env)
        if code != 0:
            fail("%s: pellucid ended with %d: %s" % (label, code, output))
            continue
        new = set(messages(a["dirs"]["netmail"])) - before
        if len(new) != 1:
            fail("%s: pellucid wrote %d messages" % (label, len(new)))
            continue
        numbers[label] = new.pop()
    return numbers


def crashmail(node, *command):
    code, output = run(["crashmail", "SETTINGS", node["prefs"]] + list(command), node["base"])
    if code != 0:
        fail("crashmail %s on %s ended with %d:\n%s" % (" ".join(command), node["name"], code,
                                                        output))
    return output


def poll(caller, called, ports):
    """caller's binkd calls called's, which serves; both end by their ids."""
    server = Daemon(called)
    try:
        server.wait_listening(ports[called["name"]])
        code, output = run(["binkd", "-p", "-P", called["address"] + "@fidonet", caller["binkd"]],
                           caller["base"], timeout=SESSION_TIMEOUT)
        if code != 0:
            fail("binkd of %s calling %s ended with %d:\n%s" % (caller["name"], called["name"],
                                                               code, output))
    finally:
        server.stop()


def reused_number(pellucid, a, work, numbers):
    """What kill when sent would do: a sent notice is deleted, and the next
    notice takes its number, below crashmail's high-water mark in 1.msg,
    which --check names and crashmail never exports."""
    netmail = a["dirs"]["netmail"]
    with open(os.path.join(netmail, "1.msg"), "rb") as f:
        mark_message = f.read()
    mark = struct.unpack_from("<H", mark_message, 184)[0] if len(mark_message) >= 190 else 0
    highest = max(numbers.values())
    if mark != highest:
        fail("crashmail's high-water mark in 1.msg's reply-to field is %d, not %d" %
             (mark, highest))
        return []
    first = min(numbers.values())
    os.remove(os.path.join(netmail, "%d.msg" % first))
    env = dict(os.environ, DOS_NAME_CASE="lower", PELLUCID_OWN_ADDRESS=a["address"],
               BBS_DOS_TOOLS_CONF="")
    code, check = run([pellucid, "--check", os.path.join(work, "notice0.cfg")], work, env)
    expected = "! high-water mark: 1.MSG's reply-to field holds %d: " % mark
    if code != 0 or expected not in check or "would be %d;" % first not in check:
        fail("pellucid --check does not name the mark %d above %d:\n%s" % (mark, first, check))
    code, output = run([pellucid, os.path.join(work, "notice0.cfg")], work, env)
    if code != 0 or not os.path.exists(os.path.join(netmail, "%d.msg" % first)):
        fail("pellucid did not write %d.msg again: %s" % (first, output))
    log = os.path.join(a["base"], "crashmail.log")
    size = os.path.getsize(log)
    crashmail(a, "SCAN")
    with open(log, errors="replace") as f:
        f.seek(size)
        scanned = f.read()
    if "Exporting message #%d " % first in scanned:
        fail("crashmail exported %d.msg below its mark %d" % (first, mark))
    return ["%d.msg deleted and written again lies below the mark %d in 1.msg: --check names "
            "it, crashmail does not send it" % (first, mark)]


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: fidonet-chain.py PELLUCID")
    pellucid = os.path.abspath(sys.argv[1])
    started = time.monotonic()
    signal.alarm(240)  # the whole chain; a step that hangs ends it
    with tempfile.TemporaryDirectory(prefix="fidonet-chain-") as root:
        ports = {"a": free_port(), "b": free_port()}
        while ports["b"] == ports["a"]:
            ports["b"] = free_port()
        B["akas"] = ["1:250/10"]
        lay_out(root, A, B, ports)
        lay_out(root, B, A, ports)
        work = os.path.join(root, "fax")
        os.makedirs(work)
        for node in (A, B):  # where the high-water mark lives
            open(os.path.join(node["dirs"]["netmail"], "1.msg"), "wb").close()

        before_run = time.time()
        numbers = write_notices(pellucid, A, work)
        stored = messages(A["dirs"]["netmail"])

        crashmail(A, "SCAN")
        outbound = sorted(os.listdir(A["dirs"]["outbound"]))
        poll(A, B, ports)  # A sends what is not on hold
        poll(B, A, ports)  # B picks up what A holds for it
        crashmail(B, "TOSS")

        arrived = messages(B["dirs"]["netmail"])
        arrived.pop(1, None)  # the mark
        by_recipient = {}
        for number, data in arrived.items():
            by_recipient.setdefault(parse(data)["to"], []).append(number)

        report = []
        for label, recipient, address, attribute, log, sent in NOTICES:
            if label not in numbers:
                continue
            ours = stored[numbers[label]]
            got = by_recipient.pop(recipient.encode(), [])
            if not sent:
                if got:
                    fail("%s: arrived at B, though it has no Local bit" % label)
                now = messages(A["dirs"]["netmail"]).get(numbers[label])
                if now != ours:
                    fail("%s: changed in A's netmail directory" % label)
                report.append("%s: %d.msg stays unsent in A's netmail directory" %
                              (label, numbers[label]))
                continue
            if len(got) != 1:
                fail("%s: %d messages for %r arrived at B" % (label, len(got), recipient))
                continue
            date = ours[144:164].decode("latin-1").rstrip("\0")
            window = [time.strftime("%d %b %y  %H:%M:%S", time.localtime(t))
                      for t in range(int(before_run), int(time.time()) + 1)]
            if date not in window:
                fail("%s: the date %r lies outside the run" % (label, date))
            changes = compare(label, ours, arrived[got[0]])
            # crashmail keeps the zones it routed by in the header's fill
            # bytes: the destination's must be the configured one.
            zone = int(address.split(":")[0])
            if struct.unpack_from("<H", arrived[got[0]], 176)[0] != zone:
                fail("%s: arrived for zone %d, configured %d" %
                     (label, struct.unpack_from("<H", arrived[got[0]], 176)[0], zone))
            now = messages(A["dirs"]["netmail"]).get(numbers[label], b"")
            if (now[:176] != ours[:176] or now[184:186] != ours[184:186] or now[188:] != ours[188:]
                    or parse(now)["attribute"] != attribute | SENT):
                fail("%s: A's stored notice is not just marked Sent:\n  %r\n  %r" %
                     (label, ours, now))
            elif now[176:184] != ours[176:184]:
                changes.append("on A marked Sent, fill " + zones(now[176:184]))
            else:
                changes.append("on A marked Sent")
            report.append("%s: %d.msg arrived as %d.msg on B; %s" %
                          (label, numbers[label], got[0], "; ".join(changes) or "unchanged"))
        for recipient, numbers_left in by_recipient.items():
            fail("B got messages nobody sent: %r %s" % (recipient, numbers_left))

        report += reused_number(pellucid, A, work, numbers)

        print("fidonet-chain: outbound of A after packing: %s" % " ".join(outbound))
        for line in report:
            print("fidonet-chain: " + line)
        if problems:
            for node in (A, B):
                for log in ("crashmail.log", "binkd.log"):
                    path = os.path.join(node["base"], log)
                    if os.path.exists(path):
                        print("== %s of %s" % (log, node["name"]), file=sys.stderr)
                        with open(path, errors="replace") as f:
                            sys.stderr.write(f.read()[-6000:])
    print("fidonet-chain: %d notices, %.1f s, %s" %
          (len(NOTICES), time.monotonic() - started,
           "%d problems" % len(problems) if problems else "all as expected"))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
