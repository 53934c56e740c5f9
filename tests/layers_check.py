#!/usr/bin/env python3
"""The build refuses an include that goes up a layer.

For one source of each layer, its own compile command (from the build's
compile_commands.json) is run on a small file that includes a header of a
layer it may use, which must compile, and one of a layer above, which must
not."""
import json
import os
import shlex
import subprocess
import sys
import tempfile

build = sys.argv[1]
# (a source of the layer, headers it may include, headers it must not)
LAYERS = [
    ("model/Archive.cpp", ["model/Record.h"], ["platform/os/OsFileSystem.h", "forms/FormHelpers.h", "render/PageRenderer.h"]),
    ("platform/posix/OsFileSystem.cpp", ["model/Record.h", "platform/os/Terminal.h"], ["forms/FormHelpers.h"]),
    ("platform/QtPlatform.cpp", ["model/Record.h", "platform/Platform.h"], ["forms/FormHelpers.h", "app/CommandLine.h"]),
    ("render/PageRenderer.cpp", ["model/Record.h"], ["forms/FormHelpers.h", "platform/Platform.h"]),
    ("app/CommandLine.cpp", ["model/Record.h", "platform/os/Terminal.h", "render/PageRenderer.h"],
     ["forms/FormHelpers.h", "forms/RubricaFrm.h"]),
]

with open(os.path.join(build, "compile_commands.json")) as f:
    entries = json.load(f)


def command_for(source):
    for e in entries:
        if e["file"].endswith("/" + source):
            return e
    sys.exit(f"no compile command for {source}")


def compiles(entry, header, source=""):
    args = shlex.split(entry["command"]) if "command" in entry else entry["arguments"]
    with tempfile.NamedTemporaryFile("w", suffix=".cpp", delete=False) as probe:
        probe.write(f'#include "{header}"\n')
    try:
        out = []
        skip = False
        for a in args:
            if skip:
                skip = False
                continue
            if a == "-o":
                skip = True
                continue
            if a == "-c" or a == entry["file"] or a.endswith(os.path.basename(entry["file"])):
                continue
            out.append(a)
        r = subprocess.run(out + ["-fsyntax-only", probe.name], cwd=entry["directory"], capture_output=True, text=True)
        if r.returncode != 0 and "No such file" not in r.stderr:
            print(f"{source}: {header} fails for another reason:\n{r.stderr}")
            return None
        return r.returncode == 0
    finally:
        os.unlink(probe.name)


failed = 0
for source, allowed, forbidden in LAYERS:
    entry = command_for(source)
    for h in allowed:
        if compiles(entry, h, source) is not True:
            print(f"FAIL: {source} cannot include {h}")
            failed += 1
    for h in forbidden:
        if compiles(entry, h, source) is not False:
            print(f"FAIL: {source} can include {h}, a layer above")
            failed += 1
print("layers checked" if not failed else f"{failed} failures")
sys.exit(1 if failed else 0)
