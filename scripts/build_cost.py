#!/usr/bin/env python3
"""What a build tree cost to build, from its .ninja_log.

Prints the summed time of the build's jobs (compiles, links, generation
steps), split by kind, and the most expensive steps:

  scripts/build_cost.py [BUILD_DIR] [--top N] [--summary] [--headers N]

--summary prints only the one-line summary that scripts/test.sh shows after
the build. --headers N lists the N project headers that the most compiles
include, with what each pulls in (lines after preprocessing, and which of
the heavy third-party families: protobuf, FlatBuffers, Eigen, ICU, GoogleTest). The summary also gives job time per 1,000 lines of C++ source and
its ratio to BASELINE_SECONDS_PER_KLOC, so that a change that makes the
build much dearer shows in its own CI log. Job times are those of the last
run of each step: after an incremental build they mix old and new runs, and
with ccache they include cache hits (the summary says how many compiles
were, from the build tree's ccache-stats.log).
"""

import argparse
import json
import os
import re
import shlex
import subprocess
import sys

# Job seconds per 1,000 lines of C++ of a cold build (ccache disabled,
# `scripts/test.sh` with Clang and eight jobs on the 8-core development
# machine): 2,957 s for 385,214 lines. Raise it only with a change whose
# cost is understood and accepted.
BASELINE_SECONDS_PER_KLOC = 7.68

KINDS = ("test", "fuzz", "library", "generated", "link", "generate")

CXX_SUFFIXES = (".cc", ".h", ".cpp", ".hpp", ".c")


def read_ninja_log(path):
    """Returns {output: (start_ms, end_ms, command_hash)}, the last run of each."""
    runs = {}
    with open(path, encoding="utf-8") as log:
        header = log.readline()
        if not header.startswith("# ninja log v"):
            raise ValueError(f"{path}: not a ninja log")
        for line in log:
            fields = line.rstrip("\n").split("\t")
            if len(fields) != 5:
                continue
            start, end, _, output, command_hash = fields
            runs[output] = (int(start), int(end), command_hash)
    return runs


def rules_by_output(build_dir):
    """Returns {output: ninja rule} for every output of the build graph."""
    listing = subprocess.run(
        ["ninja", "-C", build_dir, "-t", "targets", "all"],
        check=True, capture_output=True, text=True).stdout
    prefix = os.path.abspath(build_dir) + os.sep
    rules = {}
    for line in listing.splitlines():
        output, _, rule = line.rpartition(": ")
        if output.startswith(prefix):
            output = output[len(prefix):]
        rules[output] = rule
    return rules


def read_cache(build_dir):
    cache = {}
    try:
        with open(os.path.join(build_dir, "CMakeCache.txt"),
                  encoding="utf-8") as lines:
            for line in lines:
                match = re.match(r"([A-Za-z_0-9]+):[A-Z]+=(.*)", line)
                if match:
                    cache[match.group(1)] = match.group(2)
    except OSError:
        pass
    return cache


def compiled_source(output, source_dir, build_dir):
    """The source an object file was compiled from, if it can be told.

    CMake names objects <dir>/CMakeFiles/<target>.dir/<source path>.o, with
    the source path relative to <dir> and ".." spelled "__".
    """
    match = re.match(r"(?:(.*)/)?CMakeFiles/[^/]+\.dir/(.*)\.o$", output)
    if not match:
        return None, False
    directory = match.group(1) or ""
    relative = match.group(2).replace("__/", "../")
    if os.path.isabs(relative) or relative.startswith("/"):
        return relative, not relative.startswith(source_dir)
    in_source = os.path.normpath(os.path.join(source_dir, directory, relative))
    if os.path.exists(in_source):
        return in_source, False
    return os.path.normpath(os.path.join(build_dir, directory, relative)), True


def kind_of(output, rule, source_dir, build_dir):
    target = ""
    match = re.match(r"C(?:XX)?_[A-Z_]+?__(.*)_[A-Za-z]+$", rule)
    if match:
        target = match.group(1)
    if "_COMPILER__" in rule:
        if output.startswith("fuzz/") or target.endswith("_fuzz_pch"):
            return "fuzz"
        source, generated = compiled_source(output, source_dir, build_dir)
        # A unity build's grouped sources are written into the build tree
        # but hold the target's own sources.
        # The test header's stand-alone source is written into the build
        # tree too; it belongs to the tests (the fuzz header's, above, to
        # the fuzz targets).
        if (generated and "/Unity/unity_" not in output
                and not target.endswith("_test_pch")):
            return "generated"
        name = os.path.basename(source or output)
        if (target.endswith(("_test", "_testing", "_test_pch"))
                or re.search(r"_test(ing)?\.|_test_", name)):
            return "test"
        return "library"
    if "_LINKER__" in rule:
        return "link"
    return "generate"


def count_cxx_lines(source_dir):
    """Lines of C++ source in the tree (tracked files when it is a git tree)."""
    try:
        listed = subprocess.run(
            ["git", "-C", source_dir, "ls-files", "-z", "--"]
            + [f"*{suffix}" for suffix in CXX_SUFFIXES],
            check=True, capture_output=True, text=True).stdout
        files = [os.path.join(source_dir, f) for f in listed.split("\0") if f]
    except (OSError, subprocess.CalledProcessError):
        files = []
    if not files:  # not a git tree, or one that ignores this directory
        for root, dirs, names in os.walk(source_dir):
            dirs[:] = [d for d in dirs
                       if not d.startswith((".", "build"))
                       and not os.path.exists(os.path.join(root, d, "CMakeCache.txt"))]
            files.extend(os.path.join(root, n) for n in names
                         if n.endswith(CXX_SUFFIXES))
    lines = 0
    for path in files:
        try:
            with open(path, "rb") as source:
                lines += source.read().count(b"\n")
        except OSError:
            pass
    return lines


HEAVY_FAMILIES = (
    ("protobuf", "/google/protobuf/"),
    ("flatbuffers", "/flatbuffers/"),
    ("eigen", "/eigen3/"),
    ("icu", "/unicode/"),
    ("gtest", "/gtest/"),
    ("gmock", "/gmock/"),
)


def compile_deps(build_dir):
    """Returns {object: [header, ...]} from ninja's dependency log."""
    listing = subprocess.run(["ninja", "-C", build_dir, "-t", "deps"],
                             check=True, capture_output=True,
                             text=True).stdout
    deps = {}
    current = None
    for line in listing.splitlines():
        if not line.strip():
            current = None
        elif not line.startswith(" "):
            current = deps.setdefault(line.split(":", 1)[0], [])
        elif current is not None:
            current.append(line.strip())
    return deps


def compile_commands(build_dir):
    """Returns {absolute object path: compile_commands.json entry}."""
    try:
        with open(os.path.join(build_dir, "compile_commands.json"),
                  encoding="utf-8") as commands:
            entries = json.load(commands)
    except (OSError, ValueError):
        return {}
    by_object = {}
    for entry in entries:
        match = re.search(r" -o (\S+)", entry["command"])
        if match:
            by_object[os.path.normpath(os.path.join(
                entry["directory"], match.group(1)))] = entry
    return by_object


def ccache_hits(build_dir):
    """{source: whether its last compile was a ccache hit}, from the
    statistics log that the build's compiler launcher writes; None when
    the tree has none (no ccache, or configured before the log existed)."""
    results = {}
    try:
        with open(os.path.join(build_dir, "ccache-stats.log"),
                  encoding="utf-8", errors="replace") as log:
            source = None
            for line in log:
                line = line.rstrip("\n")
                if line.startswith("# "):
                    # ccache's base_dir makes the path relative to the tree.
                    source = os.path.normpath(
                        os.path.join(build_dir, line[2:]))
                    results[source] = False
                elif source and line in ("direct_cache_hit",
                                         "preprocessed_cache_hit"):
                    results[source] = True
    except OSError:
        return None
    return results


def launcher_logs_ccache(build_dir):
    """Whether the tree's compiles log ccache's results (configured since
    the launcher has done so)."""
    try:
        with open(os.path.join(build_dir, "CMakeFiles", "rules.ninja"),
                  encoding="utf-8", errors="replace") as manifest:
            return any("CCACHE_STATSLOG=" in line for line in manifest)
    except OSError:
        return False


def ccache_note(build_dir, steps):
    """What the summary says of ccache: how many of the counted compiles
    were cache hits, read from the build tree, not from the environment
    of whoever runs this script."""
    hits = ccache_hits(build_dir)
    if hits is None:
        if launcher_logs_ccache(build_dir):
            return None  # no compile of this tree went through ccache
        cache = read_cache(build_dir)
        ccache = cache.get("CCACHE_PROGRAM", "")
        if ccache and not ccache.endswith("NOTFOUND"):
            return "ccache on; its hits not recorded in this tree"
        return None
    commands = compile_commands(build_dir)
    compiles = hit = 0
    for output, _, _ in steps.values():
        entry = commands.get(os.path.normpath(os.path.join(build_dir, output)))
        if entry is None:
            continue
        compiles += 1
        source = os.path.normpath(os.path.join(entry["directory"],
                                               entry["file"]))
        hit += bool(hits.get(source))
    if hit == 0:
        return None
    return f"ccache hits included: {hit:,} of {compiles:,} compiles"


def pulled_in(header, entry):
    """Lines and heavy families that compiling `header` alone reads."""
    words = shlex.split(entry["command"])
    flags = [w for i, w in enumerate(words)
             if w.startswith(("-I", "-D", "-U", "-std", "-isystem"))
             or (i > 0 and words[i - 1] in ("-isystem",))]
    run = subprocess.run(
        [words[0], "-x", "c++-header", "-E", "-H", *flags, header],
        cwd=entry["directory"], capture_output=True, text=True)
    lines = run.stdout.count("\n")
    families = sorted({name for name, marker in HEAVY_FAMILIES
                       for included in run.stderr.splitlines()
                       if included.startswith(".") and marker in included})
    return lines, families


def print_headers(build_dir, source_dir, count):
    deps = compile_deps(build_dir)
    commands = compile_commands(build_dir)
    includers = {}
    for obj, headers in deps.items():
        for header in headers[1:]:  # the first is the compiled source
            # ccache's base_dir makes the compiler report paths relative to
            # the build tree.
            header = os.path.normpath(os.path.join(build_dir, header))
            if (header.startswith((source_dir + os.sep, build_dir + os.sep))
                    and not header.endswith((".cc", ".c", ".inc"))):
                includers.setdefault(header, []).append(obj)
    ranked = sorted(includers.items(), key=lambda item: len(item[1]),
                    reverse=True)[:count]
    print(f"\n{count} headers included by the most of {len(deps):,} compiles "
          "(compiles, lines after preprocessing, heavy families):")
    for header, objs in ranked:
        entry = next((commands[os.path.normpath(os.path.join(build_dir, o))]
                      for o in objs
                      if os.path.normpath(os.path.join(build_dir, o))
                      in commands), None)
        lines, families = pulled_in(header, entry) if entry else (0, [])
        shown = os.path.relpath(header, source_dir)
        if header.startswith(build_dir + os.sep):
            shown = "<build>/" + os.path.relpath(header, build_dir)
        print(f"{len(objs):6,}  {lines:8,}  {' '.join(families) or '-':24}  {shown}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build_dir", nargs="?", default="build")
    parser.add_argument("--top", type=int, default=25,
                        help="how many of the most expensive steps to list")
    parser.add_argument("--summary", action="store_true",
                        help="print only the one-line summary")
    parser.add_argument("--headers", type=int, default=0, metavar="N",
                        help="list the N most included project headers")
    args = parser.parse_args()

    build_dir = os.path.abspath(args.build_dir)
    log_path = os.path.join(build_dir, ".ninja_log")
    if not os.path.exists(log_path):
        sys.exit(f"{log_path}: no ninja log (build the tree with Ninja first)")
    cache = read_cache(build_dir)
    source_dir = cache.get("CMAKE_HOME_DIRECTORY") or os.path.dirname(
        os.path.dirname(os.path.abspath(__file__)))

    rules = rules_by_output(build_dir)
    runs = read_ninja_log(log_path)
    # Steps with several outputs appear once per output: count each once.
    steps = {}
    for output, (start, end, command_hash) in runs.items():
        rule = rules.get(output)
        if rule is None or rule == "phony":
            continue  # no longer part of the build
        key = (start, end, command_hash)
        if key not in steps:
            steps[key] = (output, (end - start) / 1000.0,
                          kind_of(output, rule, source_dir, build_dir))

    by_kind = dict.fromkeys(KINDS, 0.0)
    for _, seconds, kind in steps.values():
        by_kind[kind] += seconds
    total = sum(by_kind.values())
    lines = count_cxx_lines(source_dir)
    per_kloc = total / (lines / 1000.0) if lines else 0.0

    split = ", ".join(
        f"{kind} {seconds:,.0f} s ({100 * seconds / total:.0f} %)"
        for kind, seconds in by_kind.items() if total and seconds)
    notes = [n for n in (ccache_note(build_dir, steps),) if n]
    note = f" [{'; '.join(notes)}]" if notes else ""
    print(f"== build cost: {total:,.0f} s of job time in {len(steps):,} steps: "
          f"{split}; {per_kloc:.2f} s per 1,000 lines of C++ "
          f"({lines:,} lines), {per_kloc / BASELINE_SECONDS_PER_KLOC:.2f} x "
          f"the baseline of {BASELINE_SECONDS_PER_KLOC:.2f} s{note}")
    if args.summary:
        return

    print(f"\n{args.top} most expensive steps:")
    ranked = sorted(steps.values(), key=lambda step: step[1], reverse=True)
    for output, seconds, kind in ranked[:args.top]:
        print(f"{seconds:8.1f} s  {kind:9}  {output}")
    if args.headers:
        print_headers(build_dir, os.path.abspath(source_dir), args.headers)


if __name__ == "__main__":
    main()
