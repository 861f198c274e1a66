#!/usr/bin/env python3
"""Checks the packaging of a 64-bit Linux plug-in by reading the built file
with readelf.

usage: elf_packaging_check.py FILE HOST_FUNCTION...

HOST_FUNCTION lists every host function the gateway calls: the file must
import exactly those and nothing else (no C or C++ run-time function).
"""
import os
import re
import subprocess
import sys


def readelf(*args):
    return subprocess.run(["readelf", "-W", *args], check=True, capture_output=True,
                          text=True).stdout


def check(path, host_functions):
    failures = []

    def expect(condition, what):
        if not condition:
            failures.append(what)

    header = readelf("-h", path)
    expect("ELF64" in header and "Advanced Micro Devices X86-64" in header, "an x86-64 ELF64 file")
    expect(re.search(r"Type:\s+DYN", header), "a shared object")

    dynamic = readelf("-d", path)
    tags = re.findall(r"^\s*0x[0-9a-f]+\s+\((\w+)\)\s+(.*)$", dynamic, re.M)
    needed = [re.search(r"\[(.*)\]", value).group(1) for tag, value in tags if tag == "NEEDED"]
    present = {tag for tag, _ in tags}
    expect(needed[:3] == ["libmx.so", "libmex.so", "libmat.so"],
           f"NEEDED starts with libmx.so, libmex.so, libmat.so (is {needed})")
    expect("libc.so.6" in needed[3:], f"NEEDED then names libc.so.6 (is {needed})")
    expect(not any(re.match(r"lib(stdc\+\+|gcc_s|m)\.so", n) for n in needed),
           f"no C++ or maths run-time in NEEDED (is {needed})")
    for tag in ("SONAME", "RPATH", "RUNPATH", "INIT", "FINI", "INIT_ARRAY", "FINI_ARRAY",
                "PREINIT_ARRAY", "TEXTREL"):
        expect(tag not in present, f"no {tag} entry")

    sections = readelf("-S", path)
    for name in (".init", ".fini", ".init_array", ".fini_array", ".ctors", ".dtors",
                 ".preinit_array", ".gnu.version_r"):
        expect(not re.search(r"\s" + re.escape(name) + r"\s", sections),
               f"no {name} section (no initialisers, finalisers or run-time version needs)")

    versions = readelf("-V", path)
    definitions = re.findall(r"Flags: (\w+)\s+Index: \d+\s+Cnt: \d+\s+Name: (\S+)", versions)
    expect(definitions == [("BASE", os.path.basename(path)), ("none", "MEX")],
           f"version definitions: base {os.path.basename(path)!r} and MEX (are {definitions})")
    expect("GLIBC" not in versions, "no GLIBC or GLIBCXX version needed")

    symbols = re.findall(
        r"^\s*\d+:\s+([0-9a-f]+)\s+\d+\s+(\w+)\s+(\w+)\s+\w+\s+(\w+)\s+(\S+)$",
        readelf("--dyn-syms", path), re.M)
    defined = sorted((name, kind, index, int(value, 16)) for value, kind, bind, index, name
                     in symbols if bind != "LOCAL" and index != "UND")
    undefined = sorted(name for value, kind, bind, index, name in symbols
                       if index == "UND" and name)
    expect(len(defined) == 2 and defined[0][0] == "MEX" and defined[0][2] == "ABS"
           and defined[0][3] == 0 and defined[1][0] == "mexFunction@@MEX"
           and defined[1][1] == "FUNC",
           f"defined globals: absolute MEX = 0 and mexFunction@@MEX (are {defined})")
    expect(undefined == sorted(host_functions),
           f"imports exactly {sorted(host_functions)} (are {undefined})")

    static_globals = re.findall(r"^\s*\d+:\s+[0-9a-f]+\s+\d+\s+\w+\s+(?:GLOBAL|WEAK)\s+\w+\s+"
                                r"(?!UND)\w+\s+(\S+)$", readelf("-s", path), re.M)
    expect(set(static_globals) <= {"mexFunction", "mexFunction@@MEX", "MEX"},
           f"every other symbol local (globals: {sorted(set(static_globals))})")

    stack = re.search(r"GNU_STACK(?:\s+\S+){5}\s+(\S+)", readelf("-l", path))
    expect(stack and "E" not in stack.group(1), "a non-executable stack (GNU_STACK without E)")
    return failures


def main():
    path, functions = sys.argv[1], sys.argv[2:]
    failures = check(path, functions)
    for failure in failures:
        print(f"{path}: expected {failure}")
    print(f"{path}: {'FAILED' if failures else 'ok'}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
