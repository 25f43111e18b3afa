#!/usr/bin/env python3
"""Times quorvel and pellucid against floors measured in the same loop.

Each workload runs program and floors in turn (program, floor 1, floor 2,
program, ...) after warm-up rounds, and reports the medians, the median of
the per-round ratios program/floor and the peak resident set of each. The
quorvel workloads have two floors: cat of the lists, and readloop (one
64 KB buffer, bench/readloop.cpp); the pellucid workloads two as well: ls -f
of the netmail directory, and dirloop (one read of its names,
bench/dirloop.cpp). Inputs are generated under the scratch
directory and kept there for the next run. --stress N runs the whole
measurement beside stress-ng with N CPU workers: the loaded machine.

  bench.py --build build-bench [--scratch DIR] [--runs 11] [--quick] [--stress N]
"""

import argparse
import hashlib
import json
import math
import os
import shutil
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import generate  # noqa: E402

# The large trees: one of each list shape (bench/generate.py), at the
# 999-area scale where it applies, and a tree of a few very large lists.
# (workload name, generate.py shape, areas, entries; areas and entries of
# the --quick run.)
LARGE_TREES = [
    ("quorvel-999x2000", "standard", 999, 2000, 999, 50),
    ("quorvel-long-999x1000", "long", 999, 1000, 50, 20),
    ("quorvel-short-999x2000", "short", 999, 2000, 50, 50),
    ("quorvel-10x200000", "standard", 10, 200000, 3, 2000),
]

# (workload, floor): the largest median ratio program/floor.
TARGETS = {("quorvel-20x50", "cat lists"): 1.2,
           ("pellucid-32000", "directory read"): 1.25}
for _name, *_ in LARGE_TREES:
    TARGETS[(_name, "cat lists")] = 0.5
    TARGETS[(_name, "read loop")] = 2.2
GROWTH_TARGET = 2.1


# ---- running one child -------------------------------------------------------

class Run:
    def __init__(self, seconds, cpu, maxrss_kb, status):
        self.seconds, self.cpu, self.maxrss_kb, self.status = seconds, cpu, maxrss_kb, status


LAUNCHER = None  # benchspawn of the build: see spawn.cpp
READLOOP = None  # the read-loop floor of the build: see readloop.cpp
DIRLOOP = None  # the directory-read floor of the build: see dirloop.cpp


def spawn(argv, cwd, env, timeout=600):
    """Runs argv in cwd through the launcher, with standard input, output
    and error on /dev/null: wall time, CPU time and peak resident set of that run."""
    out = subprocess.run([LAUNCHER, cwd, str(timeout)] + argv, env=env, check=True,
                         stdout=subprocess.PIPE).stdout.split()
    return Run(float(out[0]), float(out[1]), int(out[2]), int(out[3]))


# ---- workloads ----------------------------------------------------------------

def generator_stamp():
    with open(os.path.join(HERE, "generate.py"), "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()[:16]


def ensure(root, kind, **params):
    """Generates into root unless an identical generation is already there."""
    stamp = dict(kind=kind, generator=generator_stamp(), **params)
    stamp_file = os.path.join(root, "stamp.json")
    try:
        with open(stamp_file) as f:
            if json.load(f) == stamp:
                with open(os.path.join(root, "manifest.json")) as m:
                    return json.load(m)
    except (OSError, ValueError):
        pass
    if os.path.exists(root):
        shutil.rmtree(root)
    t = time.perf_counter()
    if kind == "tree":
        manifest = generate.make_tree(root, params["areas"], params["entries"],
                                      shape=params.get("shape", "standard"))
    else:
        manifest = generate.make_netmail(root, params["messages"], params.get("lower_every", 0))
    with open(stamp_file, "w") as f:
        json.dump(stamp, f)
    print("  generated %s in %.1f s" % (root, time.perf_counter() - t), flush=True)
    return manifest


def program_env(root):
    env = {k: v for k, v in os.environ.items() if not k.startswith("DOS_")}
    env["DOS_DRIVE_C"] = root
    return env


class Failure(Exception):
    pass


def check_display(manifest):
    """The display file of a correct run: its rows are the seen areas and its
    totals line carries the generator's total of files."""
    with open(manifest["display"], "rb") as f:
        data = f.read()
    if not data.startswith(b"@X0F@CLS@@X0E"):
        raise Failure("display file does not start with the prefix and header")
    lines = data.split(b"\r\n")
    rows = [line for line in lines[2:] if line.startswith(b"@X0F")]
    numbers = [int(line[4:16]) for line in rows]
    if numbers != manifest["seen_areas"]:
        raise Failure("display rows %d, expected %d seen areas" % (len(numbers),
                                                                   len(manifest["seen_areas"])))
    totals = lines[-1]
    expected = b"TOTALS:  @X05%4d    " % manifest["total_files"]
    if expected not in totals:
        raise Failure("totals line %r lacks %r" % (totals, expected))
    megabytes = manifest["total_megabytes"].encode()
    if not totals.endswith(b"%5s@X0F@X0F" % megabytes):
        print("  note: totals line %r, generator's megabytes %s" % (totals, megabytes.decode()))
    return len(data)


def find_message(directory, number):
    wanted = ("%d.msg" % number)
    for name in os.listdir(directory):
        if name.lower() == wanted:
            return os.path.join(directory, name)
    return None


def check_message(manifest, path):
    with open(path, "rb") as f:
        data = f.read()
    text = "\r\n".join((manifest["log_first"], manifest["log_second"], manifest["log_last"]))
    if len(data) != 190 + len(text) + 2 or not data.endswith(text.encode() + b"\r\n"):
        raise Failure("message %s has unexpected content" % path)
    if not data.startswith(b"Pellucidator v1.0\0") or data[72:85] != b"FAX RECEIVED\0":
        raise Failure("message %s has an unexpected header" % path)


def quorvel_workload(build, root, manifest):
    exe = os.path.join(build, "quorvel", "quorvel")
    env = program_env(root)
    program = [exe, manifest["control"]]
    floors = [("cat lists", [shutil.which("cat")] + manifest["seen_lists"]),
              ("read loop", [READLOOP] + manifest["seen_lists"])]
    state = {}

    def after_program(run):
        if run.status != 0:
            raise Failure("quorvel exited with %d" % run.status)
        size = os.path.getsize(manifest["display"])
        if "size" not in state:
            state["size"] = check_display(manifest)
        elif size != state["size"]:
            raise Failure("display file changed size between runs")
        os.remove(manifest["display"])

    return dict(program=program, floors=floors, cwd=manifest["workdir"], env=env,
                after_program=after_program)


def pellucid_workload(build, root, manifest):
    exe = os.path.join(build, "pellucid", "pellucid")
    env = program_env(root)
    netmail = manifest["netmail"]
    count = len(os.listdir(netmail))
    if count != manifest["messages"]:
        raise Failure("%s holds %d entries, expected %d" % (netmail, count, manifest["messages"]))
    state = {}

    def after_program(run):
        if run.status != 0:
            raise Failure("pellucid exited with %d" % run.status)
        path = find_message(netmail, manifest["next_number"])
        if path is None:
            raise Failure("pellucid did not write %d.MSG" % manifest["next_number"])
        if "checked" not in state:
            check_message(manifest, path)
            state["checked"] = True
        os.remove(path)
        if len(os.listdir(netmail)) != manifest["messages"]:
            raise Failure("pellucid left other files in %s" % netmail)

    return dict(program=[exe, manifest["config"]],
                floors=[("ls -f", [shutil.which("ls"), "-f", netmail]),
                        ("directory read", [DIRLOOP, netmail])],
                cwd=manifest["workdir"], env=env, after_program=after_program)


def measure(name, w, runs, warmup, quick_threshold=20.0):
    """Interleaved rounds of program and floors; warm-up rounds not counted.
    One result per floor, each with the program's figures of the same rounds."""
    program, floors = [], [[] for _ in w["floors"]]
    total = warmup + runs
    i = 0
    while i < total:
        p = spawn(w["program"], w["cwd"], w["env"])
        w["after_program"](p)
        fs = []
        for floor_name, argv in w["floors"]:
            f = spawn(argv, w["cwd"], w["env"])
            if f.status != 0:
                raise Failure("floor %s exited with %d" % (floor_name, f.status))
            fs.append(f)
        if i >= warmup:
            program.append(p)
            for k, f in enumerate(fs):
                floors[k].append(f)
        if i == 0 and p.seconds > quick_threshold and total > warmup + 3:
            print("  %s takes %.1f s a run: 3 measured rounds only" % (name, p.seconds))
            total = warmup + 3
        i += 1
    pm = statistics.median(r.seconds for r in program)
    results = []
    for (floor_name, _), floor in zip(w["floors"], floors):
        fm = statistics.median(r.seconds for r in floor)
        ratios = [p.seconds / f.seconds for p, f in zip(program, floor)]
        results.append(dict(name=name, floor_name=floor_name, runs=len(program),
                            program_median=pm, floor_median=fm,
                            median_ratio=statistics.median(ratios),
                            program_cpu=statistics.median(r.cpu for r in program),
                            floor_cpu=statistics.median(r.cpu for r in floor),
                            program_maxrss_kb=max(r.maxrss_kb for r in program),
                            floor_maxrss_kb=max(r.maxrss_kb for r in floor)))
    return results


# ---- report ---------------------------------------------------------------------

def ms(seconds):
    return "%.2f" % (seconds * 1000) if seconds < 10 else "%.0f" % (seconds * 1000)


def print_table(results):
    print()
    print("| workload | runs | program ms | floor | floor ms | median ratio | target |"
          " program max RSS KB | floor max RSS KB |")
    print("|---|---|---|---|---|---|---|---|---|")
    for r in results:
        target = TARGETS.get((r["name"], r["floor_name"]))
        verdict = ""
        if target:
            verdict = "%s %g" % ("met ≤" if r["median_ratio"] <= target else "MISSED ≤", target)
        print("| %s | %d | %s | %s | %s | %.2f | %s | %d | %d |" % (
            r["name"], r["runs"], ms(r["program_median"]), r["floor_name"],
            ms(r["floor_median"]), r["median_ratio"], verdict,
            r["program_maxrss_kb"], r["floor_maxrss_kb"]))


def print_growth(label, series):
    """series: [(size, result)], sizes increasing; returns whether both the
    growth and the memory target are met."""
    print()
    print("%s: time ratio per doubling (target ≤ %.1f), peak memory" % (label, GROWTH_TARGET))
    print("| from | to | program ratio per doubling | floor ratio per doubling |"
          " program max RSS KB (from → to) |")
    print("|---|---|---|---|---|")
    worst = 0.0
    for (n1, r1), (n2, r2) in zip(series, series[1:]):
        doublings = math.log2(n2 / n1)
        p = (r2["program_median"] / r1["program_median"]) ** (1 / doublings)
        f = (r2["floor_median"] / r1["floor_median"]) ** (1 / doublings)
        worst = max(worst, p)
        print("| %d | %d | %.2f | %.2f | %d → %d |" % (n1, n2, p, f, r1["program_maxrss_kb"],
                                                     r2["program_maxrss_kb"]))
    rss = [r["program_maxrss_kb"] for _, r in series]
    flat = max(rss) <= min(rss) * 1.10 + 512
    print("growth %s (worst %.2f); peak memory %s (%d to %d KB)" % (
        "met" if worst <= GROWTH_TARGET else "MISSED", worst,
        "flat" if flat else "GROWS", min(rss), max(rss)))
    return worst <= GROWTH_TARGET and flat


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True, help="build directory with quorvel and pellucid")
    parser.add_argument("--scratch", default=os.environ.get("BENCH_DIR", "/tmp/bbs-bench"))
    parser.add_argument("--runs", type=int, default=11, help="measured rounds per workload")
    parser.add_argument("--warmup", type=int, default=2)
    parser.add_argument("--quick", action="store_true", help="small inputs, 3 rounds: a smoke run")
    parser.add_argument("--only", default="",
                        help="comma-separated: small,large,long,short,huge,pellucid,mixed,"
                        "growth (default all)")
    parser.add_argument("--programs", help="take quorvel and pellucid from this build instead")
    parser.add_argument("--json", help="write the results here as well")
    parser.add_argument("--stress", type=int, default=0, metavar="N",
                        help="measure beside stress-ng --cpu N (a loaded machine)")
    args = parser.parse_args(argv)
    if args.quick:
        args.runs, args.warmup = 3, 1
    os.makedirs(args.scratch, exist_ok=True)
    scratch = os.path.abspath(args.scratch)
    build = os.path.abspath(args.build)
    global LAUNCHER
    LAUNCHER = os.path.join(build, "bench", "benchspawn")
    global READLOOP
    READLOOP = os.path.join(build, "bench", "readloop")
    global DIRLOOP
    DIRLOOP = os.path.join(build, "bench", "dirloop")
    for tool in (LAUNCHER, READLOOP, DIRLOOP):
        if not os.access(tool, os.X_OK):
            print("no %s: configure the build with -DBBS_BENCH=ON" % tool)
            return 2
    stress = None
    if args.stress > 0:
        if not shutil.which("stress-ng"):
            print("--stress needs stress-ng (scripts/setup.sh stress-ng)")
            return 2
        stress = subprocess.Popen(["stress-ng", "--cpu", str(args.stress), "--timeout", "3h",
                                   "--quiet"], stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
        time.sleep(2)
    try:
        return run_all(args, scratch, build, stress)
    finally:
        if stress is not None:
            stress.terminate()
            stress.wait()


def run_all(args, scratch, build, stress):
    only = set(filter(None, args.only.split(",")))

    try:
        commit = subprocess.run(["git", "-C", HERE, "rev-parse", "--short", "HEAD"],
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                text=True).stdout.strip()
        dirty = subprocess.run(["git", "-C", os.path.dirname(HERE), "status", "--porcelain",
                                "--", "runtime", "quorvel", "pellucid"],
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                               text=True).stdout.strip()
        if commit and dirty:
            commit += " with uncommitted changes to the programs"
    except OSError:
        commit = ""
    print("machine: %d cores (nproc), Linux %s; commit %s; %s" % (
        os.cpu_count(), os.uname().release, commit or "unknown", time.strftime("%Y-%m-%d %H:%M")))
    print("load average at the start: %.2f %.2f %.2f%s" % (
        os.getloadavg() + ((", beside stress-ng --cpu %d" % args.stress) if stress else "",)))
    entries_series = [250, 500, 1000, 2000] if not args.quick else [25, 50]
    message_series = [1000, 8000, 32000] if not args.quick else [100, 800]
    results, tree_growth, mail_growth = [], [], []

    def tree(areas, entries, shape="standard"):
        prefix = "tree-" if shape == "standard" else "tree-%s-" % shape
        root = os.path.join(scratch, "%s%dx%d" % (prefix, areas, entries))
        return root, ensure(root, "tree", areas=areas, entries=entries, shape=shape)

    def netmail(messages, lower_every=0):
        suffix = "-lower%d" % lower_every if lower_every else ""
        root = os.path.join(scratch, "netmail-%d%s" % (messages, suffix))
        return root, ensure(root, "netmail", messages=messages, lower_every=lower_every)

    def run(name, workload):
        print("%s ..." % name, flush=True)
        rs = measure(name, workload, args.runs, args.warmup)
        for r in rs:
            print("  program %s ms, %s %s ms, median ratio %.2f, max RSS %d KB" % (
                ms(r["program_median"]), r["floor_name"], ms(r["floor_median"]),
                r["median_ratio"], r["program_maxrss_kb"]), flush=True)
        results.extend(rs)
        return rs[0]

    try:
        programs = os.path.abspath(args.programs) if args.programs else build
        if not only or "small" in only:
            root, m = tree(20, 50)
            run("quorvel-20x50", quorvel_workload(programs, root, m))
        for name, shape, areas, entries, quick_areas, quick_entries in LARGE_TREES:
            selector = {"long": "long", "short": "short"}.get(shape, "large")
            if areas < 999:
                selector = "huge"
            if only and selector not in only:
                continue
            if args.quick:
                areas, entries = quick_areas, quick_entries
                name = "quorvel-%s%dx%d" % ("" if shape == "standard" else shape + "-",
                                            areas, entries)
            root, m = tree(areas, entries, shape)
            r = run(name, quorvel_workload(programs, root, m))
            if shape == "standard" and areas == 999:
                tree_growth.append((entries, r))
        top = message_series[-1]
        if not only or "pellucid" in only:
            root, m = netmail(top)
            mail_growth.append((top, run("pellucid-%d" % top, pellucid_workload(programs, root, m))))
        if not only or "mixed" in only:
            root, m = netmail(top, lower_every=100)
            run("pellucid-%d-mixed-case" % top, pellucid_workload(programs, root, m))
        if not only or "growth" in only:
            for n in entries_series[:-1]:
                root, m = tree(999, n)
                tree_growth.append((n, run("quorvel-999x%d" % n,
                                           quorvel_workload(programs, root, m))))
            for n in message_series[:-1]:
                root, m = netmail(n)
                mail_growth.append((n, run("pellucid-%d" % n,
                                           pellucid_workload(programs, root, m))))
    except Failure as e:
        print("FAILED: %s" % e)
        return 1

    print_table(results)
    print()
    print("load average at the end: %.2f %.2f %.2f" % os.getloadavg())
    verdicts = [r["median_ratio"] <= TARGETS[(r["name"], r["floor_name"])] for r in results
                if (r["name"], r["floor_name"]) in TARGETS]
    if len(tree_growth) > 1:
        verdicts.append(print_growth("quorvel, 999 areas × entries",
                                     sorted(tree_growth, key=lambda s: s[0])))
    if len(mail_growth) > 1:
        verdicts.append(print_growth("pellucid, messages",
                                     sorted(mail_growth, key=lambda s: s[0])))
    print()
    print("targets met: %d of %d" % (sum(verdicts), len(verdicts)))
    if args.json:
        with open(args.json, "w") as f:
            json.dump(dict(cores=os.cpu_count(), stress=args.stress, results=results), f, indent=1)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
