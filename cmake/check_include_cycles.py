#!/usr/bin/env python3
"""Fails when files of app/ under ROOT include each other, directly or through
a circle, listing each circle found.

A header and the sources that implement it make one unit: x.cpp belongs to x.h,
and x_part.cpp to x.h when there is no x_part.h (the main window's parts).
Includes resolve as the layer check resolves them: the including file's folder
first, then app/ and the tree's root.

usage: check_include_cycles.py ROOT
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def app_files(root):
    for folder, _, names in os.walk(os.path.join(root, "app")):
        for name in names:
            if name.endswith((".h", ".cpp")):
                yield os.path.relpath(os.path.join(folder, name), root)


def resolve(root, source, included):
    for folder in (os.path.dirname(source), "app", ""):
        candidate = os.path.normpath(os.path.join(folder, included))
        if os.path.isfile(os.path.join(root, candidate)):
            return candidate
    return None


def unit_of(root, path):
    stem, extension = os.path.splitext(path)
    if extension == ".h":
        return stem
    while True:
        if os.path.isfile(os.path.join(root, stem + ".h")):
            return stem
        if "_" not in os.path.basename(stem):
            return os.path.splitext(path)[0]
        stem = stem.rsplit("_", 1)[0]


def unit_graph(root, files):
    graph = {}
    for source in files:
        unit = unit_of(root, source)
        graph.setdefault(unit, set())
        with open(os.path.join(root, source), errors="replace") as text:
            for line in text:
                match = INCLUDE.match(line)
                if not match:
                    continue
                target = resolve(root, source, match.group(1))
                if not target or not target.startswith("app/"):
                    continue
                target_unit = unit_of(root, target)
                if target_unit != unit:
                    graph[unit].add(target_unit)
    return graph


def circles(graph):
    """The strongly connected groups of more than one unit (Tarjan, iterative)."""
    index, low, on_stack, stack, found = {}, {}, set(), [], []
    counter = 0
    for start in sorted(graph):
        if start in index:
            continue
        work = [(start, iter(sorted(graph[start])))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, edges = work[-1]
            advanced = False
            for target in edges:
                if target not in graph:
                    continue
                if target not in index:
                    index[target] = low[target] = counter
                    counter += 1
                    stack.append(target)
                    on_stack.add(target)
                    work.append((target, iter(sorted(graph[target]))))
                    advanced = True
                    break
                if target in on_stack:
                    low[node] = min(low[node], index[target])
            if advanced:
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                group = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    group.append(member)
                    if member == node:
                        break
                if len(group) > 1:
                    found.append(sorted(group))
    return found


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    root = sys.argv[1]
    files = sorted(app_files(root))
    groups = sorted(circles(unit_graph(root, files)))
    for group in groups:
        print(f"{len(group)} units include each other: " + " ".join(group))
    if groups:
        sys.exit(1)
    print(f"{len(files)} files of app/ include each other nowhere")


if __name__ == "__main__":
    main()
