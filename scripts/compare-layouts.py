#!/usr/bin/env python3
"""Compares the layout reports (RUBRICA_LAYOUT_REPORT) of the same windows
on two systems: every control at the same place and size within TOLERANCE
pixels, the menu bar's height too, and no caption cut on the second.

  compare-layouts.py REFERENCE_DIR OTHER_DIR [WINDOW[:layout] ...]

A window marked ":layout" is placed by Qt's layouts from the sizes the
system's style gives its controls (a text box, a button): there only the
window's size is compared, and the controls' places are printed as notes.
Prints each difference; exits 1 if there is one."""
import os
import sys

TOLERANCE = 1


def read(path):
    controls, window = {}, None
    with open(path, encoding="utf-8") as f:
        for line in f:
            cols = line.rstrip("\n").split("\t")
            if cols[0] == "window":
                window = (tuple(int(v) for v in cols[2].split(",")), int(cols[3].split()[1]))
            elif len(cols) == 5:
                controls[(cols[0], cols[1])] = (tuple(int(v) for v in cols[2].split(",")), cols[4], cols[3])
    return window, controls


def compare(name, ref, other, laid_out):
    problems, notes = [], []
    (ref_size, ref_menu), ref_controls = ref
    (size, menu), controls = other
    if any(abs(a - b) > TOLERANCE for a, b in zip(ref_size, size)):
        problems.append(f"{name}: client area {size[0]} x {size[1]}, {ref_size[0]} x {ref_size[1]} on the reference")
    if abs(menu - ref_menu) > TOLERANCE:
        problems.append(f"{name}: menu bar {menu} pixels high, {ref_menu} on the reference")
    for key, (place, fits, need) in controls.items():
        label = f"{name}: {key[0]} {key[1]}"
        if fits != "ok":
            problems.append(f"{label}: caption cut (needs {need}, has {place[2]},{place[3]})")
        if key not in ref_controls:
            problems.append(f"{label}: not on the reference")
            continue
        ref_place = ref_controls[key][0]
        if any(abs(a - b) > TOLERANCE for a, b in zip(ref_place, place)):
            (notes if laid_out else problems).append(f"{label}: at {place}, at {ref_place} on the reference")
    for key in ref_controls.keys() - controls.keys():
        problems.append(f"{name}: {key[0]} {key[1]} missing")
    return problems, notes


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    ref_dir, other_dir = sys.argv[1:3]
    names = sys.argv[3:] or sorted(n[:-4] for n in os.listdir(ref_dir) if n.endswith(".txt"))
    problems = []
    for spec in names:
        name, _, mode = spec.partition(":")
        paths = [os.path.join(d, name + ".txt") for d in (ref_dir, other_dir)]
        missing = [p for p in paths if not os.path.exists(p)]
        if missing:
            problems.append(f"{name}: no report {missing[0]}")
            continue
        found, notes = compare(name, read(paths[0]), read(paths[1]), mode == "layout")
        problems += found
        for n in notes:
            print("note: " + n)
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
