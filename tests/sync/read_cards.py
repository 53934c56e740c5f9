#!/usr/bin/python3
"""Prints as JSON the cards a CardDAV server keeps in one folder, read by
vobject, which has nothing to do with the program under test."""
import json
import os
import sys

import vobject


def values(card, name):
    return [c for c in card.contents.get(name, [])]


def main(folder):
    out = []
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".vcf"):
            continue
        with open(os.path.join(folder, name), encoding="utf-8") as f:
            card = vobject.readOne(f.read())
        adr = values(card, "adr")
        out.append({
            "file": name,
            "uid": card.uid.value if hasattr(card, "uid") else "",
            "fn": card.fn.value if hasattr(card, "fn") else "",
            "tel": [[",".join(t.params.get("TYPE", [])), t.value] for t in values(card, "tel")],
            "email": [e.value for e in values(card, "email")],
            "street": adr[0].value.street if adr else "",
            "city": adr[0].value.city if adr else "",
            "photo": len(values(card, "photo")) > 0,
            "note": card.note.value if hasattr(card, "note") else "",
            "categories": [c for cat in values(card, "categories") for c in cat.value],
        })
    json.dump(out, sys.stdout)


if __name__ == "__main__":
    main(sys.argv[1])
