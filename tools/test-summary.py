#!/usr/bin/env python3
"""Prints the closing summary of a test run: every suite that ran with its passed, failed and skipped
counts, then each skipped test with its cause and what makes it run.

Usage: tools/test-summary.py RESULTS_DIR

RESULTS_DIR/suites lists the suites in the order they ran, one per line, tab-separated:
  ctest   NAME  JUNIT_XML  [GTEST_XML_DIR]   a CTest run (ctest --output-junit); where each CTest test
                                             is a whole test binary (the Windows builds), the binaries'
                                             own XML files in GTEST_XML_DIR give the cases
  gtest   NAME  GTEST_XML                    one test binary run directly (--gtest_output=xml:...)
  lines   NAME  LOG                          a script's checks: lines "ok: ...", "FAILED: ...",
                                             "SKIPPED: ..."
  missing NAME  WHY                          a suite that could not run at all (counted as failed)
Exit status 0 when nothing failed, 1 otherwise.
"""
import os
import re
import sys
import xml.etree.ElementTree as ET

# What a skip message names, what that means, and how to make the test run.
HOST_CAUSE = ("host", "a limit of this host or build", "runs where the host or build allows it (see the reason)")
CAUSES = [
    (re.compile(r"a limit of|Linux programs|build runs it", re.I),) + HOST_CAUSE,
    (re.compile(r"jetdump-compare", re.I), "jetdump-compare",
     "the independent dump comparer ../shared/tools/jetdump-compare is not there",
     "lay the shared folder beside the checkout (../shared/tools/jetdump-compare), or set "
     "OVS_JETDUMP_COMPARE=FILE"),
    (re.compile(r"corpus", re.I), "corpus",
     "the Access-made files ../shared/jet-corpus are not there",
     "lay the shared folder beside the checkout (../shared/jet-corpus), or set OVS_JET_CORPUS=DIR"),
    (re.compile(r"mdb-reader|mdbtools|mdb-export|mdb-json|\bnode\b|python3", re.I), "readers",
     "an independent reader (mdbtools, mdb-reader with node, python3) is not installed",
     "run tools/install-deps.sh"),
]


class Suite:
    def __init__(self, name):
        self.name = name
        self.passed = 0
        self.failed = []
        self.skipped = []  # (test, reason)


def skip_reason_from_output(text):
    """GoogleTest prints 'file:line: Skipped' and then the message."""
    lines = (text or "").splitlines()
    for i, line in enumerate(lines):
        if line.rstrip().endswith("Skipped"):
            reason = []
            for follow in lines[i + 1:]:
                if follow.startswith("[  SKIPPED ]") or follow.startswith("["):
                    break
                reason.append(follow.strip())
            return " ".join(r for r in reason if r) or "no reason given"
    return "no reason given"


def read_gtest(suite, path, prefix=""):
    root = ET.parse(path).getroot()
    for case in root.iter("testcase"):
        name = prefix + case.get("classname", "") + "." + case.get("name", "")
        failure = case.find("failure")
        skipped = case.find("skipped")
        if failure is not None:
            suite.failed.append(name)
        elif skipped is not None or case.get("result") == "skipped":
            message = (skipped.get("message") if skipped is not None else "") or ""
            # The message starts with "file:line" and the reason on the next line.
            parts = [p.strip() for p in message.splitlines() if p.strip()]
            if parts and re.match(r"^\S+:\d+$", parts[0]):
                parts = parts[1:]
            suite.skipped.append((name, " ".join(parts) or "no reason given"))
        elif case.get("status") == "notrun":
            continue
        else:
            suite.passed += 1


def read_ctest(suite, junit, gtest_dir):
    root = ET.parse(junit).getroot()
    for case in root.iter("testcase"):
        name = case.get("name", "")
        status = case.get("status", "")
        failed = case.find("failure") is not None or status == "fail"
        xml = os.path.join(gtest_dir, name + ".xml") if gtest_dir else ""
        if xml and os.path.exists(xml):
            before = len(suite.failed)
            try:
                read_gtest(suite, xml, name + ": ")
            except ET.ParseError:
                suite.failed.append(name + " (its result file cannot be read)")
            if failed and len(suite.failed) == before:
                suite.failed.append(name + " (the binary failed after its cases: see its output above)")
            continue
        if failed:
            detail = " (crashed or timed out before writing its results: see its output above)" if xml else ""
            suite.failed.append(name + detail)
        elif status in ("notrun", "disabled") or case.find("skipped") is not None:
            out = case.findtext("system-out") or ""
            suite.skipped.append((name, skip_reason_from_output(out)))
        else:
            suite.passed += 1


def read_lines(suite, log):
    with open(log, encoding="utf-8", errors="replace") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("ok: "):
                suite.passed += 1
            elif line.startswith("FAILED: "):
                suite.failed.append(line[len("FAILED: "):])
            elif line.startswith("SKIPPED: "):
                reason = line[len("SKIPPED: "):]
                suite.skipped.append((reason.split(" (")[0], reason))


def classify(reason):
    for pattern, key, what, how in CAUSES:
        if pattern.search(reason):
            return key, what, how
    return HOST_CAUSE


def main():
    results = sys.argv[1]
    suites = []
    manifest = os.path.join(results, "suites")
    if os.path.exists(manifest):
        with open(manifest, encoding="utf-8") as f:
            entries = [line.rstrip("\n").split("\t") for line in f if line.strip()]
    else:
        entries = []
    for entry in entries:
        kind, name, path = entry[0], entry[1], entry[2]
        suite = Suite(name)
        try:
            if kind == "ctest":
                read_ctest(suite, path, entry[3] if len(entry) > 3 else "")
            elif kind == "gtest":
                read_gtest(suite, path)
            elif kind == "lines":
                read_lines(suite, path)
            elif kind == "missing":
                suite.failed.append("did not run: " + path)
        except (OSError, ET.ParseError) as e:
            suite.failed.append("its results cannot be read: %s" % e)
        suites.append(suite)

    print()
    print("Summary of the test run")
    width = max([len(s.name) for s in suites] + [5])
    print("  %-*s %7s %7s %8s" % (width, "suite", "passed", "failed", "skipped"))
    for s in suites:
        print("  %-*s %7d %7d %8d" % (width, s.name, s.passed, len(s.failed), len(s.skipped)))
    failed = [(s.name, t) for s in suites for t in s.failed]
    if failed:
        print()
        print("Failed, %d:" % len(failed))
        for name, test in failed:
            print("  [%s] %s" % (name, test))
    skipped = [(s.name, t, r) for s in suites for t, r in s.skipped]
    if skipped:
        print()
        print("Skipped, %d (ctest counts them as passed; each checked nothing):" % len(skipped))
        by_cause = {}
        for name, test, reason in skipped:
            by_cause.setdefault(classify(reason), []).append((name, test, reason))
        for (key, what, how), tests in by_cause.items():
            print("  cause: %s; to run them: %s" % (what, how))
            for name, test, reason in tests:
                print("    [%s] %s: %s" % (name, test, reason))
    if not failed and not skipped:
        print("Every test ran and passed.")
    elif not failed:
        print("Nothing failed.")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
