#!/usr/bin/env python3
"""Counts the includes that run back up inside a folder of the product.

Inside each folder that has subfolders (engine/search, engine/heuristics, ...), the subfolders
include each other; an include runs back up when the two subfolders lie on one circle (each
reaches the other through includes), since then no order of the subfolders puts every include
downward. For every such folder the script prints the fewest includes that run back up under
any order of its subfolders (and that order), the includes on a circle, then each circle's
arrows with their include counts. For the flat core/ it names the pairs of files (a header with its source)
that include each other directly; --verbose adds its circles through several files.

    python3 tests/layout/count_back_includes.py [<source dir>] [--verbose]

It only reads; it reports and always exits 0 (tests/layout/check_layers.cmake is the check).
"""
import collections
import itertools
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SOURCE_DIRS = ("core", "engine")


def product_files(root):
    for top in SOURCE_DIRS:
        for folder, _, names in os.walk(os.path.join(root, top)):
            for name in names:
                if name.endswith((".h", ".cpp")):
                    yield os.path.relpath(os.path.join(folder, name), root)


def includes_of(root, path):
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
        for line in f:
            m = INCLUDE.match(line)
            if m:
                yield m.group(1)


def reaches(edges, start, goal):
    """Whether the includes lead from start to goal."""
    seen, todo = {start}, [start]
    while todo:
        v = todo.pop()
        if v == goal:
            return True
        for w in edges.get(v, ()):
            if w not in seen:
                seen.add(w)
                todo.append(w)
    return False


def fewest_back_includes(arrows):
    """The order of the parts (lowest first) that leaves the fewest includes running up, and
    their count. Tried over every order, so only for the few subfolders of one folder."""
    parts = sorted({p for arrow in arrows for p in arrow})
    if len(parts) > 8:
        return -1, parts
    best = (None, parts)
    for order in itertools.permutations(parts):
        rank = {p: i for i, p in enumerate(order)}
        back = sum(n for (src, dst), n in arrows.items() if rank[dst] > rank[src])
        if best[0] is None or back < best[0]:
            best = (back, list(order))
    return best


def unit_of(path, parent):
    """The part of `parent` that holds `path`: its subfolder, or the file's stem if flat."""
    rest = path[len(parent) + 1:]
    if "/" in rest:
        return rest.split("/", 1)[0] + "/"
    return os.path.splitext(rest)[0]


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    verbose = "--verbose" in sys.argv
    root = args[0] if args else os.path.join(os.path.dirname(__file__), "..", "..")
    files = sorted(product_files(root))
    known = set(files)

    parents = set()
    for path in files:
        parts = path.split("/")
        for depth in range(1, len(parts)):
            parents.add("/".join(parts[:depth]))

    total = 0
    for parent in sorted(parents):
        members = [f for f in files if f.startswith(parent + "/")]
        direct = [f for f in members if "/" not in f[len(parent) + 1:]]
        subfolders = {unit_of(f, parent) for f in members} - {unit_of(f, parent) for f in direct}
        # A folder of subfolders is counted between its subfolders; a flat folder between files.
        flat = not subfolders
        if not flat and direct:
            continue
        if flat and parent != "core":
            continue
        arrows = collections.Counter()
        for path in members:
            src = unit_of(path, parent)
            for target in includes_of(root, path):
                if target not in known or not target.startswith(parent + "/"):
                    continue
                dst = unit_of(target, parent)
                if dst != src:
                    arrows[(src, dst)] += 1
        edges = collections.defaultdict(set)
        for (src, dst) in arrows:
            edges[src].add(dst)
        # An include lies on a circle when its target leads back to its source.
        circle = {a: n for a, n in arrows.items() if reaches(edges, a[1], a[0])}
        count = sum(circle.values())
        if flat:
            # A flat folder's files have no ranks; name the pairs that include each other directly.
            pairs = sorted((a, b) for (a, b) in arrows if a < b and (b, a) in arrows)
            print(f"{parent}: {len(pairs)} pairs of files that include each other: "
                  + ", ".join(f"{a} <-> {b}" for a, b in pairs))
            if not verbose:
                continue
        back, order = fewest_back_includes(arrows) if count else (0, [])
        if back < 0:
            head = f"{parent}: too many parts to try every order"
        else:
            total += back
            head = f"{parent}: {back} includes back up at the least (order {' < '.join(order)})"
        if count or verbose:
            print(f"{head}; {count} includes on a circle")
            for (src, dst), n in sorted(circle.items()):
                print(f"    {src} -> {dst}: {n}")
    print(f"includes back up between subfolders, at the least: {total}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
