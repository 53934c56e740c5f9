#!/usr/bin/python3
"""Writes an archive of records that reach every corner of the export:
full-width fields, accents and the euro sign, separators and escapes,
fields of zero bytes, every value of the two codes.

Usage: make_archive.py ARCHIVE.dat
"""
import sys

WIDTHS = [25, 25, 5, 15, 2, 12, 12, 1, 1, 30, 35]


def record(*fields, zero=()):
    out = b""
    fields = list(fields) + [""] * (len(WIDTHS) - len(fields))
    for i, (value, width) in enumerate(zip(fields, WIDTHS)):
        b = value.encode("cp1252")[:width]
        out += b + (b"\0" if i in zero else b" ") * (width - len(b))
    assert len(out) == 163
    return out


ROWS = [
    record("ROSSI MARIO", "VIA ROMA, 1; INT. 2", "73100", "LECCE", "LE", "0832123456", "+39 3331234",
           "F", "C", "mario.rossi@example.org", "www.rossi.example.it"),
    # 25 euro signs: 75 octets in UTF-8, folded between two characters.
    record("€" * 25, "ÀÈÌÒÙ ÇÑ ŠŽŸ ŒÆØ ÂÊÎÔÛ", "", "CITTÀ DI PROVA", "", "", "0832999888", "T", "F"),
    record("BIANCHI \\ \"LUCA\"", "PIAZZA DEL DUOMO 12", "00100", "ROMA", "RM", "06 1234567", "0039 347 1234",
           "T", "F", "a;b,c@example.org", "https://example.org/a,b;c"),
    record("VERDI ANNA", "", "", "", "", "3401234567", "", "F", "c"),
    record("", "", "", "", "", "", "02 555 1234", "t", " "),
    record("NERI GIOVANNI", "VIA DANTE 3", "20100", "MILANO", "MI", "02 1234", "", "T", "F", zero=(6, 9, 10)),
    record("GIALLI SRL", "VIA VENEZIA 1", "30100", "VENEZIA", "VE", "041 123456", "041 654321", "F", "F",
           "x" * 30, "w" * 35),
    record("ROSSI MARIO", "VIA ROMA, 1; INT. 2", "73100", "LECCE", "LE", "0832123456", "+39 3331234",
           "F", "C", "mario.rossi@example.org", "www.rossi.example.it"),
]

open(sys.argv[1], "wb").write(b"".join(ROWS))
