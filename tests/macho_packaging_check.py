#!/usr/bin/env python3
"""Checks the packaging of a macOS plug-in by reading the built file with
macholib and llvm-objdump.

usage: macho_packaging_check.py --arch arm64|x86_64 [--objdump PROGRAM]
                                [--avx2-path] FILE HOST_FUNCTION...

HOST_FUNCTION lists every host function the gateway calls: the plug-in must
import exactly those, the mx functions from @rpath/libmx.dylib and the mex
functions from @rpath/libmex.dylib, by two-level namespace, and besides them
only dyld_stub_binder from /usr/lib/libSystem.B.dylib, which lld's lazy
binding requires.  --avx2-path: the file must hold an AVX2 path and the
processor check that chooses it at call time (cpuid, xgetbv).
"""
import argparse
import hashlib
import os
import re
import struct
import subprocess
import sys

from macholib import mach_o
from macholib.MachO import MachO


class Arch:
    """What differs between the two macOS flavours' packaging."""

    def __init__(self, name):
        self.name = name
        if name == "arm64":
            self.cputype, self.cpusubtype = 0x0100000C, 0  # CPU_TYPE_ARM64, CPU_SUBTYPE_ARM64_ALL
            self.min_os = (11, 0, 0)
            # Compact unwind modes: frameless, DWARF, frame.
            self.unwind_modes = {0x02: "frameless", 0x04: "frame"}
            self.dwarf_mode = 0x03
            # fmadd, fmsub, fnmadd, fnmsub (scalar); fmla, fmls (vector).
            self.fused = re.compile(r"^(f(n)?m(add|sub)|fml[as])(\.|$)")
        else:
            self.cputype, self.cpusubtype = 0x01000007, 3  # CPU_TYPE_X86_64, CPU_SUBTYPE_X86_64_ALL
            self.min_os = (10, 15, 0)
            self.unwind_modes = {0x01: "rbp frame", 0x02: "stack immediate",
                                 0x03: "stack indirect"}
            self.dwarf_mode = 0x04
            self.fused = re.compile(r"^v?f(n)?m(add|sub)")


HOST_LIBRARIES = {"mx": "@rpath/libmx.dylib", "mex": "@rpath/libmex.dylib"}
SYSTEM_LIBRARY = "/usr/lib/libSystem.B.dylib"
ALLOWED_COMMANDS = {mach_o.LC_SEGMENT_64, mach_o.LC_DYLD_INFO_ONLY, mach_o.LC_SYMTAB,
                    mach_o.LC_DYSYMTAB, mach_o.LC_UUID, mach_o.LC_BUILD_VERSION,
                    mach_o.LC_LOAD_DYLIB, mach_o.LC_FUNCTION_STARTS, mach_o.LC_DATA_IN_CODE,
                    mach_o.LC_CODE_SIGNATURE}
# Section types that make the loader run or set up something at load time:
# initialiser and terminator lists, and thread-local variables.
LOAD_TIME_SECTION_TYPES = {0x09: "S_MOD_INIT_FUNC_POINTERS", 0x0A: "S_MOD_TERM_FUNC_POINTERS",
                           0x16: "S_INIT_FUNC_OFFSETS", 0x11: "S_THREAD_LOCAL_REGULAR",
                           0x12: "S_THREAD_LOCAL_ZEROFILL", 0x13: "S_THREAD_LOCAL_VARIABLES",
                           0x14: "S_THREAD_LOCAL_VARIABLE_POINTERS",
                           0x15: "S_THREAD_LOCAL_INIT_FUNCTION_POINTERS"}

CSMAGIC_EMBEDDED_SIGNATURE = 0xFADE0CC0
CSMAGIC_CODEDIRECTORY = 0xFADE0C02
CS_ADHOC, CS_LINKER_SIGNED = 0x2, 0x20000
CS_HASHTYPE_SHA256 = 2


def name_of(field):
    return field.rstrip(b"\0").decode()


def uleb128(data, offset):
    value, shift = 0, 0
    while True:
        byte = data[offset]
        offset += 1
        value |= (byte & 0x7F) << shift
        shift += 7
        if byte < 0x80:
            return value, offset


def signature_problems(data, signature_offset, signature_size, text_segment, identifier):
    """What is wrong with the ad hoc signature of the file's bytes `data`
    whose LC_CODE_SIGNATURE points at signature_offset: empty when its one
    code directory is well formed and every page hash matches the file."""
    problems = []
    blob = data[signature_offset:signature_offset + signature_size]
    if len(blob) < 12:
        return ["a signature inside the file"]
    magic, length, count = struct.unpack_from(">III", blob, 0)
    if magic != CSMAGIC_EMBEDDED_SIGNATURE or length > len(blob):
        return [f"an embedded signature super blob (magic {magic:#x}, length {length})"]
    directories = []
    for i in range(count):
        slot, offset = struct.unpack_from(">II", blob, 12 + 8 * i)
        if struct.unpack_from(">I", blob, offset)[0] == CSMAGIC_CODEDIRECTORY:
            directories.append((slot, offset))
    if [slot for slot, _ in directories] != [0]:
        return [f"one code directory, in slot 0 (found {directories})"]
    (_, _, version, flags, hash_offset, ident_offset, special_slots, code_slots, code_limit,
     hash_size, hash_type, _, page_shift) = struct.unpack_from(">9I4B", blob, directories[0][1])
    base = directories[0][1]
    exec_base, exec_limit, exec_flags = struct.unpack_from(">3Q", blob, base + 64)
    ident = blob[base + ident_offset:blob.index(b"\0", base + ident_offset)].decode()
    if version < 0x20400:
        problems.append(f"a code directory of version 0x20400 or later (is {version:#x})")
    if flags != CS_ADHOC | CS_LINKER_SIGNED:
        problems.append(f"an ad hoc, linker-signed code directory (flags {flags:#x})")
    if hash_type != CS_HASHTYPE_SHA256 or hash_size != 32:
        problems.append(f"SHA-256 page hashes (type {hash_type}, size {hash_size})")
    if ident != identifier:
        problems.append(f"the identifier {identifier!r} (is {ident!r})")
    if special_slots != 0:
        problems.append(f"no special slots (has {special_slots})")
    if code_limit != signature_offset:
        problems.append(f"hashes of the file up to the signature (limit {code_limit:#x}, "
                        f"signature at {signature_offset:#x})")
    if (exec_base, exec_limit, exec_flags) != (text_segment.fileoff, text_segment.filesize, 0):
        problems.append(f"the executable segment __TEXT, no flags (is {exec_base:#x}, "
                        f"{exec_limit:#x}, {exec_flags:#x})")
    page = 1 << page_shift
    if code_slots != (code_limit + page - 1) // page:
        problems.append(f"{(code_limit + page - 1) // page} page hashes (has {code_slots})")
    bad = [k for k in range(code_slots)
           if hashlib.sha256(data[k * page:min((k + 1) * page, code_limit)]).digest()
           != blob[base + hash_offset + 32 * k:base + hash_offset + 32 * (k + 1)]]
    if bad:
        problems.append(f"page hashes matching the file (pages {bad} differ)")
    return problems


def unwind_entries(section_data):
    """The function offsets and encodings of __unwind_info, in address
    order, and the end of the last function it covers."""
    (version, common_offset, common_count, _, _, index_offset,
     index_count) = struct.unpack_from("<7I", section_data, 0)
    if version != 1:
        raise ValueError(f"__unwind_info version {version}")
    common = struct.unpack_from(f"<{common_count}I", section_data, common_offset)
    index = [struct.unpack_from("<3I", section_data, index_offset + 12 * i)
             for i in range(index_count)]
    entries = []
    for function_offset, page_offset, _ in index[:-1]:
        kind, entry_offset, entry_count = struct.unpack_from("<IHH", section_data, page_offset)
        if kind == 2:  # regular page
            for i in range(entry_count):
                entries.append(struct.unpack_from("<II", section_data,
                                                  page_offset + entry_offset + 8 * i))
        elif kind == 3:  # compressed page
            encodings_offset, encodings_count = struct.unpack_from("<HH", section_data,
                                                                   page_offset + 8)
            local = struct.unpack_from(f"<{encodings_count}I", section_data,
                                       page_offset + encodings_offset)
            for i in range(entry_count):
                (word,) = struct.unpack_from("<I", section_data, page_offset + entry_offset + 4 * i)
                which = word >> 24
                encoding = common[which] if which < common_count else local[which - common_count]
                entries.append((function_offset + (word & 0xFFFFFF), encoding))
        else:
            raise ValueError(f"second-level page kind {kind}")
    return entries, index[-1][0]


def objdump(program, *options, path):
    return subprocess.run([program, "--macho", *options, path], check=True,
                          capture_output=True, text=True).stdout


def check(path, host_functions, objdump_program, arch, avx2_path=False):
    failures = []

    def expect(condition, what):
        if not condition:
            failures.append(what)
        return condition

    with open(path, "rb") as f:
        data = f.read()
    macho = MachO(path)
    if not expect(len(macho.headers) == 1 and not macho.fat, "a thin file, one architecture"):
        return failures
    header = macho.headers[0]
    h = header.header
    expect(struct.unpack_from("<I", data, 0)[0] == mach_o.MH_MAGIC_64,
           "a 64-bit little-endian Mach-O file")
    expect((h.cputype, h.cpusubtype & 0x00FFFFFF) == (arch.cputype, arch.cpusubtype),
           f"the {arch.name} architecture (cputype {h.cputype:#x}, subtype {h.cpusubtype:#x})")
    expect(h.filetype == mach_o.MH_BUNDLE, f"an MH_BUNDLE (file type {h.filetype})")
    for flag in ("MH_NOUNDEFS", "MH_DYLDLINK", "MH_TWOLEVEL"):
        expect(h.flags & getattr(mach_o, flag), f"{flag} set")
    expect(not h.flags & mach_o.MH_FORCE_FLAT, "no MH_FORCE_FLAT")

    commands = [(lc.cmd, cmd, payload) for lc, cmd, payload in header.commands]
    kinds = [c for c, _, _ in commands]
    stray = sorted({mach_o.LC_NAMES.get(c, hex(c)) for c in kinds if c not in ALLOWED_COMMANDS})
    expect(not stray, f"no load commands but segments, dyld info, symbols, UUID, build "
           f"version, libraries, function starts, data in code and signature (found {stray})")

    # Minimum macOS, and no older-style version command beside it.
    versions = [cmd for c, cmd, _ in commands if c == mach_o.LC_BUILD_VERSION]
    if expect(len(versions) == 1, "one LC_BUILD_VERSION"):
        v = versions[0]
        minos = (v.minos >> 16, v.minos >> 8 & 0xFF, v.minos & 0xFF)
        expect(v.platform == 1 and minos == arch.min_os,
               f"platform macOS, minimum {'.'.join(map(str, arch.min_os))} "
               f"(platform {v.platform}, minimum {'.'.join(map(str, minos))})")

    # The libraries, in load order; their ordinals are what each import names.
    libraries = [name_of(payload) for c, _, payload in commands if c == mach_o.LC_LOAD_DYLIB]
    expected_libraries = sorted(list(HOST_LIBRARIES.values()) + [SYSTEM_LIBRARY])
    expect(sorted(libraries) == expected_libraries,
           f"exactly the libraries {expected_libraries} (are {libraries})")

    segments = {name_of(cmd.segname): cmd for c, cmd, _ in commands if c == mach_o.LC_SEGMENT_64}
    sections = {}
    for c, cmd, payload in commands:
        if c == mach_o.LC_SEGMENT_64:
            for s in payload:
                sections[(name_of(s.segname), name_of(s.sectname))] = s
    load_time = sorted(f"{seg},{sect} ({LOAD_TIME_SECTION_TYPES[s.flags & 0xFF]})"
                       for (seg, sect), s in sections.items()
                       if s.flags & 0xFF in LOAD_TIME_SECTION_TYPES)
    expect(not load_time, f"no initialisers, terminators or thread-local data (found {load_time})")
    named = sorted(f"{seg},{sect}" for seg, sect in sections
                   if sect in ("__mod_init_func", "__mod_term_func", "__init_offsets"))
    expect(not named, f"no initialiser or terminator sections (found {named})")
    expect("__PAGEZERO" not in segments, "no __PAGEZERO segment")

    # Symbols: no locals, _mexFunction the one defined external, and each
    # undefined one naming its library (two-level namespace).
    symtab = next((cmd for c, cmd, _ in commands if c == mach_o.LC_SYMTAB), None)
    dysymtab = next((cmd for c, cmd, _ in commands if c == mach_o.LC_DYSYMTAB), None)
    expected_imports = {(HOST_LIBRARIES["mex" if f.startswith("mex") else "mx"], "_" + f)
                        for f in host_functions} | {(SYSTEM_LIBRARY, "dyld_stub_binder")}
    if expect(symtab and dysymtab, "a symbol table"):
        expect(dysymtab.nlocalsym == 0, f"local symbols stripped (has {dysymtab.nlocalsym})")
        symbols = []
        for i in range(symtab.nsyms):
            strx, n_type, _, n_desc, value = struct.unpack_from("<IBBHQ", data,
                                                                symtab.symoff + 16 * i)
            name = data[symtab.stroff + strx:data.index(b"\0", symtab.stroff + strx)].decode()
            symbols.append((name, n_type, n_desc, value))
        defined = sorted(name for name, n_type, _, _ in symbols if n_type & 0x0E != 0)
        expect(defined == ["_mexFunction"], f"_mexFunction the only defined symbol ({defined})")
        undefined = set()
        for name, n_type, n_desc, _ in symbols:
            if n_type & 0x0E == 0:
                ordinal = n_desc >> 8
                library = libraries[ordinal - 1] if 1 <= ordinal <= len(libraries) else f"#{ordinal}"
                undefined.add((library, name))
        expect(undefined == expected_imports,
               f"undefined symbols {sorted(expected_imports)} (are {sorted(undefined)})")

    # What the loader sees: the export trie, and the binds.
    tables = objdump(objdump_program, "--exports-trie", "--bind", "--lazy-bind", "--weak-bind",
                     path=path)
    trie = re.search(r"Exports trie:\n(.*?)(?:\n\S|\Z)", tables, re.S)
    exports = re.findall(r"^0x[0-9A-Fa-f]+\s+(\S.*)$", trie.group(1), re.M) if trie else []
    expect(exports == ["_mexFunction"], f"_mexFunction the only export (are {exports})")
    binds = set()
    short = {os.path.basename(library).split(".")[0]: library for library in libraries}
    for table in ("Bind table", "Lazy bind table"):
        part = re.search(table + r":\n.*?\n(.*?)(?:\n\n|\n[A-Z]|\Z)", tables, re.S)
        for line in (part.group(1).splitlines() if part else []):
            fields = line.split()
            if len(fields) >= 5:
                binds.add((short.get(fields[-2], fields[-2]), fields[-1]))
    expect(binds == expected_imports,
           f"binds exactly {sorted(expected_imports)} (are {sorted(binds)})")
    weak = re.search(r"Weak bind table:\n.*?\n(.*?)(?:\n\n|\Z)", tables, re.S)
    expect(not weak or not weak.group(1).strip(), "no weak binds")

    # The signature: valid over the file, and invalid once a byte of the
    # code changes.
    signatures = [cmd for c, cmd, _ in commands if c == mach_o.LC_CODE_SIGNATURE]
    text = segments.get("__TEXT")
    if expect(len(signatures) == 1 and text, "a code signature and a __TEXT segment"):
        sig = signatures[0]
        expect(sig.dataoff + sig.datasize == len(data), "the signature at the end of the file")
        problems = signature_problems(data, sig.dataoff, sig.datasize, text,
                                      os.path.basename(path))
        expect(not problems, f"a valid ad hoc signature: {'; '.join(problems)}")
        code = sections[("__TEXT", "__text")]
        flipped = bytearray(data)
        flipped[code.offset + code.size // 2] ^= 0x01
        expect(signature_problems(bytes(flipped), sig.dataoff, sig.datasize, text,
                                  os.path.basename(path)),
               "the signature check to find a flipped byte of the code")

    # Compact unwind for every function: the host's error call unwinds
    # through the plug-in's frames, and a function without an entry (or
    # with one that defers to DWARF unwind data, which this file does not
    # have) stops the unwinder.
    starts_cmd = next((cmd for c, cmd, _ in commands if c == mach_o.LC_FUNCTION_STARTS), None)
    unwind = sections.get(("__TEXT", "__unwind_info"))
    if expect(starts_cmd and unwind, "function starts and an __unwind_info section"):
        starts, offset, address = [], starts_cmd.dataoff, 0
        while offset < starts_cmd.dataoff + starts_cmd.datasize:
            delta, offset = uleb128(data, offset)
            if delta == 0:
                break
            address += delta
            starts.append(address)
        code = sections[("__TEXT", "__text")]
        functions = [a for a in starts if code.addr - text.vmaddr <= a < code.addr - text.vmaddr + code.size]
        expect(functions, "functions in __text")
        entries, end = unwind_entries(data[unwind.offset:unwind.offset + unwind.size])
        for function in functions:
            covering = [(at, encoding) for at, encoding in entries if at <= function]
            if not expect(covering and function < end,
                          f"an unwind entry covering the function at {function:#x}"):
                continue
            encoding = covering[-1][1]
            mode = encoding >> 24 & 0x0F
            expect(mode in arch.unwind_modes,
                   f"a compact unwind encoding for the function at {function:#x} (is "
                   f"{encoding:#010x}{', DWARF' if mode == arch.dwarf_mode else ''})")
        expect(end >= code.addr - text.vmaddr + code.size, "unwind entries up to the end of __text")

    # No instruction fuses a multiply with an add.
    listing = objdump(objdump_program, "-d", "--no-show-raw-insn", path=path)
    mnemonics = re.findall(r"^\s*[0-9a-f]+:\s+([a-z][a-z0-9.]*)", listing, re.M)
    expect(mnemonics, "instructions in the disassembly")
    fused = sorted({m for m in mnemonics if arch.fused.match(m)})
    expect(not fused, f"no fused multiply-add instructions (found {fused})")
    if avx2_path:
        expect("cpuid" in mnemonics and "xgetbv" in mnemonics,
               "the processor check (cpuid and xgetbv)")
        expect(re.search(r"%ymm\d", listing), "an AVX2 path (instructions on ymm registers)")
    return failures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--arch", choices=["arm64", "x86_64"], required=True)
    parser.add_argument("--objdump", default="llvm-objdump-14")
    parser.add_argument("--avx2-path", action="store_true")
    parser.add_argument("file")
    parser.add_argument("host_functions", nargs="+")
    args = parser.parse_args()
    failures = check(args.file, args.host_functions, args.objdump, Arch(args.arch),
                     args.avx2_path)
    for failure in failures:
        print(f"{args.file}: expected {failure}")
    print(f"{args.file}: {'FAILED' if failures else 'ok'}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
