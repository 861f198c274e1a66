#!/usr/bin/env python3
"""Checks the packaging of a 32-bit Windows plug-in by reading the built DLL
with pefile, and its code with objdump.

usage: pe_packaging_check.py [--objdump PROGRAM] FILE HOST_FUNCTION...

HOST_FUNCTION lists every host function the gateway calls: the DLL must
import exactly those, by name, from matlab.exe, and nothing else.
"""
import argparse
import os
import re
import struct
import subprocess
import sys

import pefile

RT_STRING = pefile.RESOURCE_TYPE["RT_STRING"]
STRINGS = {100: "MATLAB 5.2 native", 101: "not inlined"}
# Sections a plug-in may have.  Anything else would be something the linker
# or run-time adds: TLS (.tls), constructors and destructors (.ctors, .dtors,
# .CRT), unwind tables the run-time would have to register (.eh_frame).
ALLOWED_SECTIONS = {".text", ".data", ".rdata", ".bss", ".edata", ".idata", ".rsrc", ".reloc"}


def string_block(data):
    """The sixteen strings of one string-table block."""
    strings, offset = [], 0
    for _ in range(16):
        (length,) = struct.unpack_from("<H", data, offset)
        offset += 2
        strings.append(data[offset:offset + 2 * length].decode("utf-16-le"))
        offset += 2 * length
    return strings


def resource_leaves(directory, path=()):
    for entry in directory.entries:
        key = entry.id if entry.name is None else str(entry.name)
        if hasattr(entry, "directory"):
            yield from resource_leaves(entry.directory, path + (key,))
        else:
            yield path + (key,), entry.data


def check(path, host_functions, objdump):
    failures = []

    def expect(condition, what):
        if not condition:
            failures.append(what)
        return condition

    pe = pefile.PE(path)
    header, optional = pe.FILE_HEADER, pe.OPTIONAL_HEADER
    expect(header.Machine == pefile.MACHINE_TYPE["IMAGE_FILE_MACHINE_I386"]
           and optional.Magic == pefile.OPTIONAL_HEADER_MAGIC_PE, "a PE32 file for i386")
    expect(header.Characteristics & pefile.IMAGE_CHARACTERISTICS["IMAGE_FILE_DLL"], "a DLL")

    # Base relocations, so the loader may place the DLL anywhere.
    sections = [s.Name.rstrip(b"\0").decode() for s in pe.sections]
    relocations = optional.DATA_DIRECTORY[pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_BASERELOC"]]
    expect(".reloc" in sections and relocations.Size > 0, "a .reloc section with base relocations")
    expect(not header.Characteristics
           & pefile.IMAGE_CHARACTERISTICS["IMAGE_FILE_RELOCS_STRIPPED"], "relocations not stripped")
    expect(optional.DllCharacteristics
           & pefile.DLL_CHARACTERISTICS["IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE"], "DYNAMIC_BASE set")

    # Exports: the library's own name and mexFunction alone, by name, at 1.
    exports = getattr(pe, "DIRECTORY_ENTRY_EXPORT", None)
    if expect(exports is not None, "an export directory"):
        name = pe.get_string_at_rva(exports.struct.Name).decode()
        expect(name == os.path.basename(path), f"the export directory named "
               f"{os.path.basename(path)!r} (is {name!r})")
        symbols = [(s.name.decode() if s.name else None, s.ordinal, s.forwarder)
                   for s in exports.symbols]
        expect(exports.struct.NumberOfFunctions == 1 and exports.struct.NumberOfNames == 1,
               f"exactly one export (functions {exports.struct.NumberOfFunctions}, "
               f"names {exports.struct.NumberOfNames})")
        expect(symbols == [("mexFunction", 1, None)],
               f"mexFunction exported by name, undecorated, at ordinal 1 (exports are {symbols})")

    # No build time in the file: every time stamp the format has is 0 (the
    # linker writes the time into the file header and the export directory
    # unless told not to), so a rebuild of the same sources is the same file.
    stamps = {"file header": header.TimeDateStamp,
              "export directory": exports.struct.TimeDateStamp if exports else 0,
              "resource directory": pe.DIRECTORY_ENTRY_RESOURCE.struct.TimeDateStamp
              if hasattr(pe, "DIRECTORY_ENTRY_RESOURCE") else 0,
              "import descriptors": max((entry.struct.TimeDateStamp for entry in
                                         getattr(pe, "DIRECTORY_ENTRY_IMPORT", [])), default=0),
              "debug directory": max((entry.struct.TimeDateStamp for entry in
                                      getattr(pe, "DIRECTORY_ENTRY_DEBUG", [])), default=0)}
    expect(not any(stamps.values()), f"no time stamps (are {stamps})")

    # Imports: matlab.exe alone, by name, exactly the gateway's functions.
    imports = getattr(pe, "DIRECTORY_ENTRY_IMPORT", [])
    modules = [entry.dll.decode() for entry in imports]
    expect(modules == ["matlab.exe"], f"imports from matlab.exe alone (modules are {modules})")
    imported = [i.name.decode() if i.name else f"#{i.ordinal}"
                for entry in imports for i in entry.imports]
    expect(all(not i.import_by_ordinal for entry in imports for i in entry.imports),
           f"every import by name (are {imported})")
    expect(sorted(imported) == sorted(host_functions),
           f"imports exactly {sorted(host_functions)} (are {sorted(imported)})")
    for directory in ("IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT", "IMAGE_DIRECTORY_ENTRY_BOUND_IMPORT"):
        entry = optional.DATA_DIRECTORY[pefile.DIRECTORY_ENTRY[directory]]
        expect(entry.Size == 0, f"no {directory[len('IMAGE_DIRECTORY_ENTRY_'):].lower()} table")

    # One resource: the language-neutral string block of ids 96 to 111.
    resources = getattr(pe, "DIRECTORY_ENTRY_RESOURCE", None)
    leaves = list(resource_leaves(resources)) if resources else []
    keys = [key for key, _ in leaves]
    if expect(keys == [(RT_STRING, 7, 0)],
              f"exactly one resource, string block 7 (ids 96-111) in language 0 "
              f"(resources are {keys})"):
        data = leaves[0][1].struct
        block = string_block(pe.get_data(data.OffsetToData, data.Size))
        expected = [STRINGS.get(96 + i, "") for i in range(16)]
        expect(block == expected, f"strings 96-111 {expected} (are {block})")

    # Nothing runs on load or unload.
    expect(optional.AddressOfEntryPoint == 0,
           f"AddressOfEntryPoint 0 (is {optional.AddressOfEntryPoint:#x})")
    tls = optional.DATA_DIRECTORY[pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_TLS"]]
    expect(tls.VirtualAddress == 0 and tls.Size == 0, "no TLS directory")
    expect(set(sections) <= ALLOWED_SECTIONS,
           f"sections only from {sorted(ALLOWED_SECTIONS)} (are {sections})")

    # The linker places the constructor and destructor lists in .text, each
    # a -1 marker and a 0 terminator around the entries; both must be empty
    # (nothing would run them, so a constructor would leave its object unmade).
    table = subprocess.run([objdump, "-t", path], check=True, capture_output=True,
                           text=True).stdout
    for name in ("__CTOR_LIST__", "__DTOR_LIST__"):
        found = re.search(r"^\[.*\(sec\s+(\d+)\).* 0x([0-9a-f]+) " + name + r"$", table, re.M)
        if expect(found, f"a {name} symbol to read the list from"):
            section = pe.sections[int(found.group(1)) - 1]
            rva = section.VirtualAddress + int(found.group(2), 16)
            words = struct.unpack("<2i", pe.get_data(rva, 8))
            expect(words == (-1, 0), f"an empty {name} (starts {words})")

    # The caller removes the arguments: no function returns with ret $n
    # (stdcall would), and mexFunction returns with a plain ret.
    code = subprocess.run([objdump, "-d", "--no-show-raw-insn", path], check=True,
                          capture_output=True, text=True).stdout
    popping = re.findall(r"^\s*[0-9a-f]+:\s+ret\s+\$0x[0-9a-f]+", code, re.M)
    expect(not popping, f"no callee-pops return (found {popping})")
    entry = re.search(r"<_mexFunction>:\n(.*?)(?:\n\n|\Z)", code, re.S)
    if expect(entry, "the code of _mexFunction in the disassembly"):
        expect(re.search(r"^\s*[0-9a-f]+:\s+ret\s*$", entry.group(1), re.M),
               "mexFunction returning with a plain ret")

    # x87 arithmetic only, and the control word touched only by conversions.
    instructions = re.findall(r"^\s*[0-9a-f]+:\s+(\S+)\s*(.*)$", code, re.M)
    vector = sorted({m for m, operands in instructions if re.search(r"%x?mm\d", operands)})
    expect(not vector, f"no MMX or SSE instructions (found {vector})")
    expect(control_word_uses(instructions) == [],
           "the control word only saved, switched for one fistp and restored at once "
           f"(other uses: {control_word_uses(instructions)})")
    return failures


FLOATING_POINT_STATE = {"fnstcw", "fstcw", "fldcw", "fninit", "finit", "fldenv", "fnstenv",
                        "fstenv", "frstor", "fnsave", "fsave", "fxrstor", "fxsave", "fnclex",
                        "fclex", "ldmxcsr", "stmxcsr"}


def control_word_uses(instructions):
    """The uses of the floating-point state outside the conversion pattern
    fnstcw SAVED ... fldcw TRUNCATING, fistp, fldcw SAVED."""
    stray, i, saved = [], 0, None
    while i < len(instructions):
        mnemonic, operand = instructions[i]
        if mnemonic == "fnstcw":
            saved = operand
        elif mnemonic == "fldcw":
            if (saved is not None and operand != saved and i + 2 < len(instructions)
                    and instructions[i + 1][0].startswith("fistp")
                    and instructions[i + 2] == ("fldcw", saved)):
                i += 3
                saved = None
                continue
            stray.append(f"{mnemonic} {operand}")
        elif mnemonic in FLOATING_POINT_STATE:
            stray.append(f"{mnemonic} {operand}")
        i += 1
    return stray


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--objdump", default="i686-w64-mingw32-objdump")
    parser.add_argument("file")
    parser.add_argument("host_functions", nargs="+")
    args = parser.parse_args()
    failures = check(args.file, args.host_functions, args.objdump)
    for failure in failures:
        print(f"{args.file}: expected {failure}")
    print(f"{args.file}: {'FAILED' if failures else 'ok'}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
