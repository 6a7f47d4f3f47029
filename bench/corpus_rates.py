#!/usr/bin/env python3
"""Decode rate and scan time per category and format over a corpus folder.

Runs pavonis-scan --json over every image named in DIR/manifest.jsonl and
compares each result with the manifest (on one thread unless --jobs is given): the main symbol, a UPC-A read as
EAN-13 with a leading 0, or (for two-symbol frames) any of the other symbols
counts as right. A result with other text is counted as wrong.

    bench/corpus_rates.py [--scan build/tools/scan/pavonis-scan] [--corpus ../shared/corpus] [-- SCAN OPTIONS]
"""
import argparse
import collections
import json
import os
import statistics
import subprocess
import sys


def accepted(entry):
    """(format, text) pairs that count as a right answer for this entry."""
    pairs = {(entry["format"], entry["text"])}
    if entry["format"] == "UPC_A":
        pairs.add(("EAN_13", "0" + entry["text"]))
    for other in entry.get("alt", []):
        pairs.add((other["format"], other["text"]))
        if other["format"] == "UPC_A":
            pairs.add(("EAN_13", "0" + other["text"]))
    return pairs


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.dirname(here)
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--scan", default=os.path.join(root, "build/tools/scan/pavonis-scan"))
    parser.add_argument("--corpus", default=os.path.join(root, "../shared/corpus"))
    parser.add_argument("scan_options", nargs="*", help="passed on to pavonis-scan (after --)")
    args = parser.parse_args()

    manifest = os.path.join(args.corpus, "manifest.jsonl")
    if not os.path.exists(manifest):
        sys.exit(f"corpus_rates: no manifest at {manifest}")
    if not os.access(args.scan, os.X_OK):
        sys.exit(f"corpus_rates: {args.scan} is not built (cmake --build build --target pavonis-scan)")
    with open(manifest, encoding="utf-8") as f:
        entries = [json.loads(line) for line in f if line.strip()]

    files = [e["file"] for e in entries]
    # One thread by default, so that the median times are not shared with other work.
    options = list(args.scan_options)
    if not any(o.startswith("--jobs") for o in options):
        options += ["--jobs", "1"]
    run = subprocess.run([args.scan, "--json", *options, *files], cwd=args.corpus,
                         capture_output=True, text=True, encoding="utf-8")
    results = {}
    for line in run.stdout.splitlines():
        record = json.loads(line)
        results[record["file"]] = record

    # category -> format -> [right, wrong, total]; times per category
    table = collections.defaultdict(lambda: collections.defaultdict(lambda: [0, 0, 0]))
    times = collections.defaultdict(list)
    for entry in entries:
        record = results.get(entry["file"], {})
        cell = table[entry["category"]][entry["format"]]
        cell[2] += 1
        if "ms" in record:
            times[entry["category"]].append(record["ms"])
        if not record.get("found"):
            if entry["format"] == "NONE":
                cell[0] += 1  # nothing found where nothing is: right
            continue
        if (record["format"], record["text"]) in accepted(entry):
            cell[0] += 1
        else:
            cell[1] += 1

    formats = sorted({e["format"] for e in entries})
    print(f"{'category':12} {'right':>7} {'wrong':>6} {'median ms':>10}  per format (right/total)")
    total = [0, 0, 0]
    for category in sorted(table):
        row = table[category]
        right = sum(c[0] for c in row.values())
        wrong = sum(c[1] for c in row.values())
        count = sum(c[2] for c in row.values())
        total = [total[0] + right, total[1] + wrong, total[2] + count]
        median = statistics.median(times[category]) if times[category] else float("nan")
        detail = " ".join(f"{f}:{row[f][0]}/{row[f][2]}" for f in formats if row[f][2])
        print(f"{category:12} {right:>3}/{count:<3} {wrong:>6} {median:>10.2f}  {detail}")
    print(f"{'all':12} {total[0]:>3}/{total[2]:<3} {total[1]:>6}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
