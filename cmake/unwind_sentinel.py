#!/usr/bin/env python3
"""Extends the compact unwind table of a linked Mach-O file over the whole
of __TEXT,__text.

usage: unwind_sentinel.py FILE

lld 14 folds adjacent compact unwind entries with the same encoding into the
first of them, and then ends the table (the sentinel of the first-level
index) where that first function ends, not where the last function of the
run ends: the functions after it, which have the folded entry's encoding,
fall outside the table and the unwinder finds nothing for them.  Every
function of __text has an entry (the plug-ins are compiled with unwind
tables), so the table must end where __text ends; this sets the sentinel
there.  It changes nothing else, so the file's signature must be made again
afterwards (llvm-strip does, when it drops the local symbols).
"""
import struct
import sys

LC_SEGMENT_64 = 0x19
MH_MAGIC_64 = 0xFEEDFACF


def sections_of(data):
    magic, _, _, _, ncmds, _, _, _ = struct.unpack_from("<8I", data, 0)
    if magic != MH_MAGIC_64:
        raise SystemExit("not a 64-bit little-endian Mach-O file")
    offset, found, text_vmaddr = 32, {}, None
    for _ in range(ncmds):
        cmd, cmdsize = struct.unpack_from("<II", data, offset)
        if cmd == LC_SEGMENT_64:
            segname = data[offset + 8:offset + 24].rstrip(b"\0").decode()
            vmaddr, = struct.unpack_from("<Q", data, offset + 24)
            nsects, = struct.unpack_from("<I", data, offset + 64)
            if segname == "__TEXT":
                text_vmaddr = vmaddr
            for i in range(nsects):
                s = offset + 72 + 80 * i
                sectname = data[s:s + 16].rstrip(b"\0").decode()
                addr, size = struct.unpack_from("<QQ", data, s + 32)
                fileoff, = struct.unpack_from("<I", data, s + 48)
                found[(segname, sectname)] = (addr, size, fileoff)
        offset += cmdsize
    return found, text_vmaddr


def main():
    path = sys.argv[1]
    with open(path, "rb") as f:
        data = bytearray(f.read())
    sections, text_vmaddr = sections_of(data)
    if ("__TEXT", "__unwind_info") not in sections:
        raise SystemExit(f"{path}: no __unwind_info")
    text_addr, text_size, _ = sections[("__TEXT", "__text")]
    _, _, unwind = sections[("__TEXT", "__unwind_info")]
    index_offset, index_count = struct.unpack_from("<II", data, unwind + 20)
    sentinel = unwind + index_offset + 12 * (index_count - 1)
    end = text_addr + text_size - text_vmaddr
    current, = struct.unpack_from("<I", data, sentinel)
    if current > end:
        raise SystemExit(f"{path}: the unwind table ends at {current:#x}, after __text ({end:#x})")
    struct.pack_into("<I", data, sentinel, end)
    with open(path, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
