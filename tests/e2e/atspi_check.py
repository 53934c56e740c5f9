#!/usr/bin/python3
"""What a screen reader finds in the running program, through AT-SPI.

usage: atspi_check.py status PART TEXT         part PART of the status bar reads TEXT
       atspi_check.py fields TITLE NAME...     the window TITLE has a field named NAME for each NAME
       atspi_check.py text TITLE NAME TEXT     the field NAME of window TITLE holds TEXT
       atspi_check.py press TITLE NAME         presses the button NAME of window TITLE
       atspi_check.py checkitem NAME STATE     the menu item NAME is a check item, "checked" or "unchecked"
       atspi_check.py toggle NAME              does the first action of the item NAME (ticks or unticks it)
Each check retries for up to ten seconds; the exit status tells the result.
"""
import sys
import time

import pyatspi

FIELDS = ("text", "scroll bar", "combo box", "list")


def windows():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is None or app.name != "Rubrica Clienti e Fornitori":
            continue
        for w in app:
            if w is not None:
                yield w


def nodes(node, depth=0):
    if node is None or depth > 15:
        return
    yield node
    for child in node:
        yield from nodes(child, depth + 1)


def window(title):
    for w in windows():
        if w.name == title:
            return w
    return None


def status(part, text):
    for w in windows():
        for n in nodes(w):
            if n.getRoleName() == "status bar" and n.childCount > part:
                got = n.getChildAtIndex(part).name
                if got == text:
                    return True, got
                return False, got
    return False, "no status bar"


def fields(title, names):
    w = window(title)
    if w is None:
        return False, "no window " + title
    found = {n.name for n in nodes(w) if n.getRoleName() in FIELDS}
    missing = [name for name in names if name not in found]
    return not missing, "missing: %s; found: %s" % (missing, sorted(found))


def text(title, name, expected):
    w = window(title)
    if w is None:
        return False, "no window " + title
    for n in nodes(w):
        if n.getRoleName() == "text" and n.name == name:
            t = n.queryText()
            got = t.getText(0, t.characterCount)
            return got == expected, got
    return False, "no field " + name


def press(title, name):
    w = window(title)
    if w is None:
        return False, "no window " + title
    for n in nodes(w):
        if n.getRoleName() == "push button" and n.name == name:
            n.queryAction().doAction(0)
            return True, ""
    return False, "no button " + name


def item(name):
    for app in pyatspi.Registry.getDesktop(0):
        if app is None or app.name != "Rubrica Clienti e Fornitori":
            continue
        for n in nodes(app):
            if n.name == name:
                return n
    return None


# Qt shows a ticked item as a check box (this Qt has no check menu item role).
CHECK_ROLES = ("check menu item", "check box")


def checkitem(name, state):
    n = item(name)
    if n is None:
        return False, "no menu item " + name
    checked = n.getState().contains(pyatspi.STATE_CHECKED)
    got = "checked" if checked else "unchecked"
    return n.getRoleName() in CHECK_ROLES and got == state, "%s, %s" % (n.getRoleName(), got)


def toggle(name):
    n = item(name)
    if n is None:
        return False, "no menu item " + name
    n.queryAction().doAction(0)
    return True, ""


def main(argv):
    checks = {
        "status": lambda a: status(int(a[0]), a[1]),
        "fields": lambda a: fields(a[0], a[1:]),
        "text": lambda a: text(a[0], a[1], a[2]),
        "press": lambda a: press(a[0], a[1]),
        "checkitem": lambda a: checkitem(a[0], a[1]),
        "toggle": lambda a: toggle(a[0]),
    }
    what = "no check"
    for _ in range(50):
        try:
            ok, what = checks[argv[1]](argv[2:])
        except Exception as e:  # the tree changes while it is read
            ok, what = False, repr(e)
        if ok:
            return 0
        time.sleep(0.2)
    print("%s: %s" % (" ".join(argv[1:]), what), file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
