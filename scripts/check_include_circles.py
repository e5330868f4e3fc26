#!/usr/bin/env python3
"""Finds include circles between the components of a source folder.

A component is a header with its source of one name (x.h, x.cc and an
internal header x_internal.h), or a subfolder whole (numbers/: a word
class's decision, rewrites and check). A component includes another where one of its
files includes one of the other's headers. Tests and test helpers
(*_test.cc, *_testing.*) are left out. Prints each circle (components that
reach one another) with its includes, and exits 1 where there is one.

  scripts/check_include_circles.py [FOLDER]   (default: the dictionary)
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FOLDER = sys.argv[1] if len(sys.argv) > 1 else 'translating/native_app/dictionary'
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def component_of(path):
    """The component of a file (a path from ROOT), or None outside FOLDER."""
    relative = os.path.relpath(path, FOLDER)
    if relative.startswith('..'):
        return None
    parts = relative.split(os.sep)
    if len(parts) > 1:
        return parts[0] + '/'
    stem = os.path.splitext(parts[0])[0]
    return stem[:-len('_internal')] if stem.endswith('_internal') else stem


edges = {}
for top, _, files in os.walk(os.path.join(ROOT, FOLDER)):
    for name in sorted(files):
        stem, ext = os.path.splitext(name)
        if ext not in ('.h', '.cc') or stem.endswith(('_test', '_testing')):
            continue
        path = os.path.relpath(os.path.join(top, name), ROOT)
        component = component_of(path)
        edges.setdefault(component, set())
        with open(os.path.join(ROOT, path), encoding='utf-8') as f:
            for header in INCLUDE.findall(f.read()):
                other = component_of(header)
                if other is not None and other != component:
                    edges[component].add(other)

# Tarjan's strongly connected components: each of more than one is a circle.
index, low, stack, on_stack, circles = {}, {}, [], set(), []


def visit(v):
    index[v] = low[v] = len(index)
    stack.append(v)
    on_stack.add(v)
    for w in sorted(edges.get(v, ())):
        if w not in index:
            visit(w)
            low[v] = min(low[v], low[w])
        elif w in on_stack:
            low[v] = min(low[v], index[w])
    if low[v] == index[v]:
        group = []
        while True:
            w = stack.pop()
            on_stack.discard(w)
            group.append(w)
            if w == v:
                break
        if len(group) > 1:
            circles.append(sorted(group))


sys.setrecursionlimit(10000)
for v in sorted(edges):
    if v not in index:
        visit(v)
for group in circles:
    print('circle:', ' '.join(group))
    for v in group:
        print('  %s -> %s' % (v, ', '.join(sorted(edges[v] & set(group)))))
print('%d components, %d circles' % (len(edges), len(circles)))
sys.exit(1 if circles else 0)
