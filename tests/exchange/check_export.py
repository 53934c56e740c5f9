#!/usr/bin/python3
"""Reads an exported vCard or CSV file with parsers nobody here wrote
(python3-vobject, Python's csv) and compares it, field by field, with the
archive file it came from, decoded here independently.

Usage: check_export.py ARCHIVE.dat EXPORT.vcf|EXPORT.csv
       check_export.py --same ARCHIVE.dat IMPORTED.dat
The second form checks that an import holds the same records: the same
texts and the same meaning of the two codes.
"""
import csv
import re
import sys

import vobject

WIDTHS = [("name", 25), ("street", 25), ("cap", 5), ("city", 15), ("prov", 2), ("tel", 12), ("fax", 12),
          ("dial", 1), ("kind", 1), ("email", 30), ("web", 35)]


def decode1252(b):
    # The five bytes Windows-1252 leaves unassigned stand for the C1 controls.
    return "".join(bytes([x]).decode("cp1252") if x not in (0x81, 0x8D, 0x8F, 0x90, 0x9D) else chr(x) for x in b)


def records(path):
    data = open(path, "rb").read()
    out = []
    for i in range(0, len(data) - len(data) % 163, 163):
        raw, rec, at = data[i:i + 163], {}, 0
        for name, width in WIDTHS:
            field = raw[at:at + width]
            at += width
            rec[name + "_raw"] = field
            rec[name] = decode1252(field.split(b"\0")[0]).strip(" ")
        out.append(rec)
    return out


def mobile(number):
    n = number.lstrip(" ")
    for prefix in ("+39", "0039"):
        if n.startswith(prefix):
            n = n[len(prefix):].lstrip(" ")
    return n.startswith("3")


failures = []


def expect(what, got, wanted):
    if got != wanted:
        failures.append("%s: %r, expected %r" % (what, got, wanted))


def types(prop):
    return {t.upper() for v in prop.params.get("TYPE", []) for t in v.split(",")}


def check_card(n, card, r):
    where = "card %d" % n
    expect(where + " FN", card.fn.value, r["name"])
    expect(where + " N family", card.n.value.family, r["name"])
    adr = card.contents.get("adr", [])
    if r["street"] or r["city"] or r["prov"] or r["cap"]:
        expect(where + " ADR count", len(adr), 1)
        a = adr[0]
        expect(where + " ADR type", types(a), {"WORK"})
        expect(where + " ADR", (a.value.street, a.value.city, a.value.region, a.value.code),
               (r["street"], r["city"], r["prov"], r["cap"]))
    else:
        expect(where + " ADR count", len(adr), 0)
    wanted = set()
    dial_phone = r["dial_raw"] == b"T"
    if r["tel"]:
        wanted.add((r["tel"], frozenset({"WORK", "VOICE"} | ({"PREF"} if dial_phone else set()))))
    if r["fax"]:
        kind = "CELL" if mobile(r["fax"]) else "FAX"
        wanted.add((r["fax"], frozenset({kind} | (set() if dial_phone else {"PREF"}))))
    got = {(t.value, frozenset(types(t))) for t in card.contents.get("tel", [])}
    expect(where + " TEL", got, wanted)
    emails = [(e.value, types(e)) for e in card.contents.get("email", [])]
    expect(where + " EMAIL", emails, [(r["email"], {"INTERNET"})] if r["email"] else [])
    urls = [u.value for u in card.contents.get("url", [])]
    expect(where + " URL", urls, [r["web"]] if r["web"] else [])
    expect(where + " CATEGORIES", card.categories.value, ["Fornitore" if r["kind_raw"] == b"F" else "Cliente"])
    expect(where + " has UID", bool(card.uid.value), True)


def check_vcard(path, recs):
    raw = open(path, "rb").read()
    for i, line in enumerate(raw.split(b"\r\n")[:-1], 1):
        if len(line) > 75:
            failures.append("line %d has %d octets" % (i, len(line)))
        if b"\n" in line or b"\r" in line:
            failures.append("line %d has a bare line end" % i)
    raw.decode("utf-8")
    cards = list(vobject.readComponents(raw.decode("utf-8")))
    expect("cards", len(cards), len(recs))
    for n, (card, r) in enumerate(zip(cards, recs), 1):
        expect("card %d VERSION" % n, card.version.value, "3.0")
        check_card(n, card, r)
    uids = [c.uid.value for c in cards]
    # Every card its own UID, equal records included.
    expect("distinct UIDs", len(set(uids)), len(recs))


def check_csv(path, recs):
    raw = open(path, "rb").read()
    expect("byte order mark", raw[:3], b"\xef\xbb\xbf")
    expect("CRLF line ends", raw.count(b"\n"), raw.count(b"\r\n"))
    with open(path, encoding="utf-8-sig", newline="") as f:
        rows = list(csv.reader(f, delimiter=";", quotechar='"', doublequote=True, strict=True))
    expect("header", rows[0], ["Nominativo", "Indirizzo", "CAP", "Città", "Provincia", "Telefono",
                               "Telefax/Cellulare", "Chiama", "Tipo", "E-mail", "Web"])
    expect("rows", len(rows) - 1, len(recs))
    for n, (row, r) in enumerate(zip(rows[1:], recs), 1):
        wanted = [r["name"], r["street"], r["cap"], r["city"], r["prov"], r["tel"], r["fax"],
                  "Telefono" if r["dial_raw"] == b"T" else "Cellulare",
                  "Fornitore" if r["kind_raw"] == b"F" else "Cliente", r["email"], r["web"]]
        expect("row %d" % n, row, wanted)


def as_imported(recs):
    # What an import leaves: a record without a name named after its e-mail or
    # number, a record equal in name and telephone to an earlier one skipped.
    out, seen = [], set()
    for r in recs:
        r = dict(r)
        r["name"] = r["name"] or r["email"] or r["tel"] or r["fax"]
        if (r["name"], r["tel"]) not in seen:
            seen.add((r["name"], r["tel"]))
            out.append(r)
    return out


def same(first, second):
    a, b = as_imported(records(first)), records(second)
    expect("records", len(b), len(a))
    for n, (x, y) in enumerate(zip(a, b), 1):
        for name, _ in WIDTHS[:7] + WIDTHS[9:]:
            expect("record %d %s" % (n, name), y[name], x[name])
        # A record that dials an empty number may come back dialling the other one.
        dialled = x["tel"] if x["dial_raw"] == b"T" else x["fax"]
        if dialled:
            expect("record %d dial" % n, y["dial_raw"] == b"T", x["dial_raw"] == b"T")
        expect("record %d kind" % n, y["kind_raw"] == b"F", x["kind_raw"] == b"F")


def main():
    if sys.argv[1] == "--same":
        same(sys.argv[2], sys.argv[3])
        for f in failures[:40]:
            print("FAIL " + f)
        return 1 if failures else 0
    archive, export = sys.argv[1], sys.argv[2]
    recs = records(archive)
    if re.search(r"\.vcf$", export, re.I):
        check_vcard(export, recs)
    else:
        check_csv(export, recs)
    for f in failures[:40]:
        print("FAIL " + f)
    if failures:
        return 1
    print("ok: %d records in %s" % (len(recs), export))
    return 0


if __name__ == "__main__":
    sys.exit(main())
