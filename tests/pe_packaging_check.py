#!/usr/bin/env python3
"""Checks the packaging of a Windows plug-in by reading the built file with
pefile, and its code with objdump.

usage: pe_packaging_check.py [--platform win32|win64] [--objdump PROGRAM]
                             FILE HOST_FUNCTION...

HOST_FUNCTION lists every host function the gateway calls: the plug-in must
import exactly those, by name, and nothing else: on win32 (a DLL) all from
matlab.exe; on win64 (a .mexw64) the mx functions from libmx.dll and the mex
functions from libmex.dll.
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
# .CRT), unwind tables the run-time would have to register (.eh_frame).  The
# 64-bit plug-ins carry the system's own unwind data in .pdata and .xdata.
ALLOWED_SECTIONS = {".text", ".data", ".rdata", ".bss", ".edata", ".idata", ".rsrc", ".reloc"}


class Platform:
    """What differs between the two Windows builds' packaging."""

    def __init__(self, name):
        self.name = name
        self.win64 = name == "win64"
        if self.win64:
            self.machine, self.magic = "IMAGE_FILE_MACHINE_AMD64", pefile.OPTIONAL_HEADER_MAGIC_PE_PLUS
            self.sections = ALLOWED_SECTIONS - {".rsrc"} | {".pdata", ".xdata"}
            self.flags = ["DYNAMIC_BASE", "HIGH_ENTROPY_VA", "NX_COMPAT"]
            self.pointer = "q"
        else:
            self.machine, self.magic = "IMAGE_FILE_MACHINE_I386", pefile.OPTIONAL_HEADER_MAGIC_PE
            self.sections = ALLOWED_SECTIONS
            self.flags = ["DYNAMIC_BASE"]
            self.pointer = "i"

    def host_modules(self, host_functions):
        """The modules the plug-in imports from, and what from each."""
        if not self.win64:
            return {"matlab.exe": sorted(host_functions)}
        return {"libmx.dll": sorted(f for f in host_functions if f.startswith("mx")),
                "libmex.dll": sorted(f for f in host_functions if f.startswith("mex"))}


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


def check(path, host_functions, objdump, platform):
    failures = []

    def expect(condition, what):
        if not condition:
            failures.append(what)
        return condition

    pe = pefile.PE(path)
    header, optional = pe.FILE_HEADER, pe.OPTIONAL_HEADER
    expect(header.Machine == pefile.MACHINE_TYPE[platform.machine]
           and optional.Magic == platform.magic,
           f"a {'PE32+ file for AMD64' if platform.win64 else 'PE32 file for i386'}")
    expect(header.Characteristics & pefile.IMAGE_CHARACTERISTICS["IMAGE_FILE_DLL"], "a DLL")

    # Base relocations, so the loader may place the DLL anywhere.
    sections = [s.Name.rstrip(b"\0").decode() for s in pe.sections]
    relocations = optional.DATA_DIRECTORY[pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_BASERELOC"]]
    expect(".reloc" in sections and relocations.Size > 0, "a .reloc section with base relocations")
    expect(not header.Characteristics
           & pefile.IMAGE_CHARACTERISTICS["IMAGE_FILE_RELOCS_STRIPPED"], "relocations not stripped")
    for flag in platform.flags:
        expect(optional.DllCharacteristics
               & pefile.DLL_CHARACTERISTICS["IMAGE_DLLCHARACTERISTICS_" + flag], f"{flag} set")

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

    # Imports: the host's modules alone, by name, exactly the gateway's
    # functions.
    imports = getattr(pe, "DIRECTORY_ENTRY_IMPORT", [])
    expected_modules = platform.host_modules(host_functions)
    imported = {entry.dll.decode(): sorted(i.name.decode() if i.name else f"#{i.ordinal}"
                                           for i in entry.imports) for entry in imports}
    expect(sorted(imported) == sorted(expected_modules) and len(imports) == len(imported),
           f"imports from {sorted(expected_modules)} alone (modules are "
           f"{[entry.dll.decode() for entry in imports]})")
    expect(all(not i.import_by_ordinal for entry in imports for i in entry.imports),
           f"every import by name (are {imported})")
    expect(imported == expected_modules, f"imports exactly {expected_modules} (are {imported})")
    for directory in ("IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT", "IMAGE_DIRECTORY_ENTRY_BOUND_IMPORT"):
        entry = optional.DATA_DIRECTORY[pefile.DIRECTORY_ENTRY[directory]]
        expect(entry.Size == 0, f"no {directory[len('IMAGE_DIRECTORY_ENTRY_'):].lower()} table")

    # The 32-bit plug-ins: one resource, the language-neutral string block
    # of ids 96 to 111.  The 64-bit ones: none.
    resources = getattr(pe, "DIRECTORY_ENTRY_RESOURCE", None)
    leaves = list(resource_leaves(resources)) if resources else []
    keys = [key for key, _ in leaves]
    if platform.win64:
        expect(not keys, f"no resources (are {keys})")
    elif expect(keys == [(RT_STRING, 7, 0)],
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
    expect(set(sections) <= platform.sections,
           f"sections only from {sorted(platform.sections)} (are {sections})")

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
            words = struct.unpack(f"<2{platform.pointer}",
                                  pe.get_data(rva, 2 * struct.calcsize(platform.pointer)))
            expect(words == (-1, 0), f"an empty {name} (starts {words})")

    code = subprocess.run([objdump, "-d", "--no-show-raw-insn", path], check=True,
                          capture_output=True, text=True).stdout
    instructions = re.findall(r"^\s*[0-9a-f]+:\s+(\S+)\s*(.*)$", code, re.M)
    # No instruction fuses a multiply with an add.
    fused = sorted({m for m, _ in instructions if re.match(r"v?f(n)?m(add|sub)", m)})
    expect(not fused, f"no fused multiply-add instructions (found {fused})")
    if platform.win64:
        failures += check_win64(pe, code, instructions)
        return failures

    # The caller removes the arguments: no function returns with ret $n
    # (stdcall would), and mexFunction returns with a plain ret.
    popping = re.findall(r"^\s*[0-9a-f]+:\s+ret\s+\$0x[0-9a-f]+", code, re.M)
    expect(not popping, f"no callee-pops return (found {popping})")
    entry = re.search(r"<_mexFunction>:\n(.*?)(?:\n\n|\Z)", code, re.S)
    if expect(entry, "the code of _mexFunction in the disassembly"):
        expect(re.search(r"^\s*[0-9a-f]+:\s+ret\s*$", entry.group(1), re.M),
               "mexFunction returning with a plain ret")

    # x87 arithmetic only, and the control word touched only by conversions.
    vector = sorted({m for m, operands in instructions if re.search(r"%x?mm\d", operands)})
    expect(not vector, f"no MMX or SSE instructions (found {vector})")
    expect(control_word_uses(instructions) == [],
           "the control word only saved, switched for one fistp and restored at once "
           f"(other uses: {control_word_uses(instructions)})")
    return failures


# What makes a function need unwind data on 64-bit Windows: it calls, or it
# moves the stack pointer (a push, a frame).  A function with none of these
# keeps its return address at [rsp] throughout, which is what the unwinder
# assumes of a function without unwind data.
NON_LEAF = re.compile(r"^(call|push|enter)|^(sub|add|lea|and|mov)\S*\s.*,%rsp$")


# The filler the assembler puts between functions.
PADDING = re.compile(r"nop|^xchg\s+%ax,%ax|^int3")


def check_win64(pe, code, instructions):
    """The 64-bit plug-ins: unwind data for every function that is not a
    leaf, and no aligned 32-byte moves."""
    failures = []

    def expect(condition, what):
        if not condition:
            failures.append(what)
        return condition

    # Every function the disassembly shows that calls or moves the stack
    # pointer starts a RUNTIME_FUNCTION of .pdata that covers it.  The host's
    # error call unwinds through mexFunction, and a frame the unwinder finds
    # no unwind data for is taken for a leaf, which breaks the unwinding.
    base = pe.OPTIONAL_HEADER.ImageBase
    covered = {entry.struct.BeginAddress: entry.struct.EndAddress
               for entry in getattr(pe, "DIRECTORY_ENTRY_EXCEPTION", [])}
    functions = re.findall(r"^([0-9a-f]+) <([^>]+)>:\n(.*?)(?=\n\n|\Z)", code, re.M | re.S)
    expect(functions, "functions in the disassembly")
    for address, name, body in functions:
        lines = re.findall(r"^\s*([0-9a-f]+):\s+(.*)$", body, re.M)
        if not any(NON_LEAF.search(text.strip()) for _, text in lines):
            continue
        start = int(address, 16) - base
        last = max(int(at, 16) - base for at, text in lines if not PADDING.search(text))
        expect(start in covered and covered[start] > last,
               f"unwind data (.pdata) covering {name}, which is not a leaf")
    expect("mexFunction" in {name for _, name, _ in functions}
           and any(name == "mexFunction" and int(address, 16) - base in covered
                   for address, name, _ in functions), "unwind data for mexFunction")

    # GCC does not align this platform's stack to 32 bytes for AVX spills
    # (GCC bug 54412), so no 32-byte move may demand alignment.
    aligned = sorted({f"{m} {operands}" for m, operands in instructions
                      if re.match(r"v(movap[sd]|movdqa)", m) and "%ymm" in operands})
    expect(not aligned, f"no aligned 32-byte vector moves (found {aligned[:5]})")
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
    parser.add_argument("--platform", choices=["win32", "win64"], default="win32")
    parser.add_argument("--objdump", default=None)
    parser.add_argument("file")
    parser.add_argument("host_functions", nargs="+")
    args = parser.parse_args()
    objdump = args.objdump or ("x86_64" if args.platform == "win64" else "i686") + "-w64-mingw32-objdump"
    failures = check(args.file, args.host_functions, objdump, Platform(args.platform))
    for failure in failures:
        print(f"{args.file}: expected {failure}")
    print(f"{args.file}: {'FAILED' if failures else 'ok'}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
