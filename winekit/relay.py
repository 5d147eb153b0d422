"""The calls the program itself made, as a +relay trace shows them (run it
with WINEDEBUG="+relay" and the functions chosen with RelayInclude): each
"Call DLL.Function(arg,arg,...) ret=address" line whose return address lies
in the program's own image, the calls the system makes on its behalf left
out. A string argument shows as its address and its text; the address is
what is kept."""

import re
import struct

from winekit import harness, pe_resources, wine_base

CALL = re.compile(r"Call [\w.]+\.(\w+)\((.*)\) ret=([0-9a-f]+)$")
ARGUMENT = re.compile(r'([0-9a-f]+)(?: L?"(?:[^"\\]|\\.)*")?(?:,|$)')


def program_image(program=harness.PROGRAM):
    """The program's image as loaded: (base, size) from its PE header."""
    image = pe_resources.Image(wine_base.build_dir() + "/" + program)
    base = struct.unpack_from("<I", image.data, image.optional + 28)[0]
    size = struct.unpack_from("<I", image.data, image.optional + 56)[0]
    return base, size


def program_calls(relay_log, function):
    """The arguments (as numbers) of each call of function the program
    made, in order."""
    base, size = program_image()
    calls = []
    for line in relay_log.splitlines():
        found = CALL.search(line)
        if not found or found.group(1) != function:
            continue
        if base <= int(found.group(3), 16) < base + size:
            calls.append([int(value, 16) for value in
                          ARGUMENT.findall(found.group(2))])
    return calls
