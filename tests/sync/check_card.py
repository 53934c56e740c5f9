#!/usr/bin/python3
"""Reads one stored card with vobject, which has nothing to do with the
program under test, and prints as JSON its version, its numbers with their
parameters, its address and whether each tel: URI is valid."""
import json
import re
import sys

import vobject

URI = re.compile(r"^tel:\+?[0-9][0-9\-.()]*(;[a-z\-]+=[^;]+)*$")


def main(path):
    with open(path, encoding="utf-8") as f:
        card = vobject.readOne(f.read())
    tels = []
    for t in card.contents.get("tel", []):
        uri = [v.lower() for v in t.params.get("VALUE", [])] == ["uri"]
        tels.append({"types": ",".join(t.params.get("TYPE", [])).lower(), "value": t.value, "uri": uri,
                     "valid": bool(URI.match(t.value)) if uri else True})
    adr = card.contents.get("adr", [])
    a = adr[0].value if adr else None
    print(json.dumps({
        "version": card.version.value,
        "tel": tels,
        "adr": [a.street, a.city, a.region, a.code, a.country] if a else [],
        "rev": card.rev.value if hasattr(card, "rev") else "",
    }))


if __name__ == "__main__":
    main(sys.argv[1])
