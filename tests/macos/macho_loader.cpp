// The Mach-O test loader (macho_loader.hpp).  The structures are read field
// by field from the file's bytes (little-endian, as on both architectures),
// with every offset checked against the file.
#include "macho_loader.hpp"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

namespace macho {

namespace {

constexpr std::uint32_t MH_MAGIC_64 = 0xFEEDFACF;
constexpr std::uint32_t MH_BUNDLE = 8;
// With this flag each import carries the number of the library it comes from. The bind step
// resolves by that number alone, so a file without the flag is refused before any import is looked
// at.
constexpr std::uint32_t MH_TWOLEVEL = 0x80;
#if defined(__x86_64__)
// A plug-in's code runs inside this process, so its type must equal the one this loader is
// compiled for; the header check in load compares the two.
constexpr std::uint32_t hostCpuType = 0x01000007;  // CPU_TYPE_X86_64
#elif defined(__aarch64__)
constexpr std::uint32_t hostCpuType = 0x0100000C;  // CPU_TYPE_ARM64
#else
#error "the Mach-O test loader runs on x86-64 or aarch64"
#endif

// A bit added to the number of commands the system's loader must understand, so 0x22 with it reads
// 0x80000022. The full value is compared, which is why the tables below spell the bit out.
constexpr std::uint32_t LC_REQ_DYLD = 0x80000000;
constexpr std::uint32_t LC_SEGMENT_64 = 0x19;
constexpr std::uint32_t LC_LOAD_DYLIB = 0x0C;
constexpr std::uint32_t LC_DYLD_INFO = 0x22;
constexpr std::uint32_t LC_DYLD_INFO_ONLY = 0x22 | LC_REQ_DYLD;
// Commands that ask for something this loader does not do.
const std::map<std::uint32_t, const char*> refusedCommands = {
    {0x05, "LC_UNIXTHREAD"},
    {0x1A, "LC_ROUTINES_64"},
    {0x20, "LC_LAZY_LOAD_DYLIB"},
    {0x18 | LC_REQ_DYLD, "LC_LOAD_WEAK_DYLIB"},
    {0x1C | LC_REQ_DYLD, "LC_RPATH"},
    {0x1F | LC_REQ_DYLD, "LC_REEXPORT_DYLIB"},
    {0x23 | LC_REQ_DYLD, "LC_LOAD_UPWARD_DYLIB"},
    {0x28 | LC_REQ_DYLD, "LC_MAIN"},
    {0x33 | LC_REQ_DYLD, "LC_DYLD_EXPORTS_TRIE"},
    {0x34 | LC_REQ_DYLD, "LC_DYLD_CHAINED_FIXUPS"},
};
// Section types whose contents the system's loader would act on at load.
constexpr std::uint32_t sectionTypeMask = 0xFF;
// The key is the low byte of a section's flags; the mask drops the attribute bits above it before
// the lookup.
const std::map<std::uint32_t, const char*> refusedSectionTypes = {
    {0x09, "initialisers"},     {0x0A, "terminators"},      {0x16, "initialiser offsets"},
    {0x11, "thread-local data"}, {0x12, "thread-local data"}, {0x13, "thread-local variables"},
    {0x14, "thread-local data"}, {0x15, "thread-local initialisers"}};

// What load keeps of an LC_SEGMENT_64. The addresses are those written in the file, before the
// slide. In initprot, bit 1 is read, 2 write and 4 execute.
struct Segment {
    std::string name;
    std::uint64_t vmaddr, vmsize, fileoff, filesize;
    std::uint32_t initprot;
};

// Offsets count from the start of the file and sizes are in bytes. The members stand in the order
// of the command's ten words, because load fills them by position; reordering them would swap the
// streams.
struct DyldInfo {
    std::uint32_t rebaseOff = 0, rebaseSize = 0, bindOff = 0, bindSize = 0, weakBindOff = 0,
                  weakBindSize = 0, lazyBindOff = 0, lazyBindSize = 0, exportOff = 0,
                  exportSize = 0;
    bool present = false;
};

// A bounded reader of the file's bytes; any read past the end marks it bad.
class Bytes {
public:
    // A range that ends past the data becomes empty and bad from the start, so a caller that loops
    // until atEnd reads nothing and still sees the failure in bad().
    Bytes(const std::vector<unsigned char>& data, std::size_t begin, std::size_t end)
        : data_(data), at_(begin), end_(end <= data.size() ? end : 0), bad_(end > data.size())
    {
    }
    bool atEnd() const { return at_ >= end_; }
    bool bad() const { return bad_; }
    std::size_t position() const { return at_; }
    // Past the end the result is 0, which also ends the loops built on it: 0 has no continuation
    // bit for uleb and sleb, and it terminates a string.
    std::uint8_t byte()
    {
        if (at_ >= end_) {
            bad_ = true;
            return 0;
        }
        return data_[at_++];
    }
    // Seven bits per byte, lowest group first, with the high bit set on all but the last byte.
    // Bytes 0x90 0x01 give 0x10 + (1 << 7) = 144. If the tenth byte, at shift 63, still asks for
    // more, the reader is marked bad.
    std::uint64_t uleb()
    {
        std::uint64_t value = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            const std::uint8_t b = byte();
            value |= static_cast<std::uint64_t>(b & 0x7F) << shift;
            if (!(b & 0x80))
                return value;
        }
        bad_ = true;
        return 0;
    }
    // Like uleb, but bit 0x40 of the last byte is the sign and is extended upwards. The single
    // byte 0x78 gives 120, then 120 | -128 = -8.
    std::int64_t sleb()
    {
        std::int64_t value = 0;
        int shift = 0;
        std::uint8_t b;
        do {
            b = byte();
            value |= static_cast<std::int64_t>(b & 0x7F) << shift;
            shift += 7;
        } while ((b & 0x80) && shift < 64 && !bad_);
        if (shift < 64 && (b & 0x40))
            value |= -(static_cast<std::int64_t>(1) << shift);
        return value;
    }
    // Reads up to a zero byte, which is consumed but not returned. If the range ends first, the
    // text so far comes back and the reader is bad.
    std::string string()
    {
        std::string text;
        for (std::uint8_t c = byte(); c != 0 && !bad_; c = byte())
            text.push_back(static_cast<char>(c));
        return text;
    }

private:
    const std::vector<unsigned char>& data_;
    std::size_t at_, end_;
    bool bad_;
};

template <typename T>
bool readAt(const std::vector<unsigned char>& data, std::uint64_t offset, T& value)
{
    // The offset is compared first so that the subtraction cannot wrap below zero. T may be an
    // array, in which case all of its elements must fit.
    if (offset > data.size() || data.size() - offset < sizeof(T))
        return false;
    std::memcpy(&value, data.data() + offset, sizeof(T));
    return true;
}

// The field is 16 bytes wide and has no terminating zero when the name fills it, hence the bounded
// length.
std::string nameField(const unsigned char* field)
{
    return std::string(reinterpret_cast<const char*>(field), strnlen(reinterpret_cast<const char*>(field), 16));
}

}  // namespace

// The steps depend on their order: the commands are checked before anything is mapped, rebases and
// binds write while every page is still writable, and the segments' own protections come last.
// Addresses from the libraries are copied into the image, so the list itself is not needed
// afterwards. On failure the image is left unloaded and error_ holds the reason.
bool Image::load(const std::string& path, const std::vector<Library>& libraries)
{
    unload();
    error_.clear();
    // Unmaps the image at once, so a caller must return straight away and not touch a segment
    // again. The message survives because unload leaves error_ alone.
    const auto fail = [this](const std::string& why) {
        error_ = why;
        unload();
        return false;
    };

    std::ifstream file(path, std::ios::binary);
    if (!file)
        return fail("cannot open " + path);
    const std::vector<unsigned char> data((std::istreambuf_iterator<char>(file)),
                                          std::istreambuf_iterator<char>());

    std::uint32_t header[8];
    if (!readAt(data, 0, header))
        return fail("too short for a Mach-O header");
    const std::uint32_t magic = header[0], cputype = header[1], filetype = header[3],
                        ncmds = header[4], sizeofcmds = header[5], flags = header[6];
    if (magic != MH_MAGIC_64)
        return fail("not a thin 64-bit Mach-O file");
    if (cputype != hostCpuType)
        return fail("not this machine's architecture");
    if (filetype != MH_BUNDLE)
        return fail("not an MH_BUNDLE");
    if (!(flags & MH_TWOLEVEL))
        return fail("not linked for the two-level namespace");
    // Added in 64 bits, since a 32-bit sum could wrap and pass. Later checks against 32 +
    // sizeofcmds rely on this one to stay inside the file.
    if (32 + static_cast<std::uint64_t>(sizeofcmds) > data.size())
        return fail("load commands beyond the file");

    std::vector<Segment> segments;
    std::vector<std::string> dylibs;
    DyldInfo info;
    std::uint64_t offset = 32;
    for (std::uint32_t i = 0; i < ncmds; ++i) {
        std::uint32_t cmd[2];
        // cmd[1] is the command's whole size, these eight bytes included. The minimum of 8 also
        // guarantees progress: a size of 0 would read the same command again.
        if (!readAt(data, offset, cmd) || cmd[1] < 8 || offset + cmd[1] > 32 + sizeofcmds)
            return fail("a load command beyond the commands' size");
        // Commands that are neither refused here nor handled below are passed over by their size.
        const auto refused = refusedCommands.find(cmd[0]);
        if (refused != refusedCommands.end())
            return fail(std::string("a load command this loader does not do: ") + refused->second);
        if (cmd[0] == LC_SEGMENT_64) {
            unsigned char raw[72];
            if (cmd[1] < sizeof raw || !readAt(data, offset, raw))
                return fail("a short LC_SEGMENT_64");
            Segment s;
            s.name = nameField(raw + 8);
            // Offsets in raw count from the start of the command: the 16-byte name is at 8, four
            // 64-bit fields follow from 24, and the largest permitted protection at 56 is skipped.
            std::memcpy(&s.vmaddr, raw + 24, 8);
            std::memcpy(&s.vmsize, raw + 32, 8);
            std::memcpy(&s.fileoff, raw + 40, 8);
            std::memcpy(&s.filesize, raw + 48, 8);
            std::memcpy(&s.initprot, raw + 60, 4);
            std::uint32_t nsects;
            std::memcpy(&nsects, raw + 64, 4);
            // A segment may be larger in memory than in the file; the remainder stays zero from
            // the anonymous mapping. The reverse would copy past the segment's end.
            if (s.filesize > s.vmsize || s.fileoff > data.size()
                || data.size() - s.fileoff < s.filesize)
                return fail("segment " + s.name + " beyond the file");
            if (72 + 80 * static_cast<std::uint64_t>(nsects) > cmd[1])
                return fail("segment " + s.name + ": sections beyond the command");
            for (std::uint32_t k = 0; k < nsects; ++k) {
                std::uint32_t sectionFlags = 0;
                // Section records of 80 bytes follow the 72-byte command, each with its flags at
                // byte 64. For the second section that is 72 + 80 + 64 = 216.
                if (!readAt(data, offset + 72 + 80 * k + 64, sectionFlags))
                    return fail("segment " + s.name + ": sections beyond the file");
                const auto type = refusedSectionTypes.find(sectionFlags & sectionTypeMask);
                if (type != refusedSectionTypes.end())
                    return fail(std::string("a section of ") + type->second
                                + ", which this loader does not run");
            }
            // Opcodes name a segment by its position among these commands, so empty segments are
            // kept too; dropping one would shift the numbers of those after it.
            segments.push_back(s);
        } else if (cmd[0] == LC_LOAD_DYLIB) {
            std::uint32_t nameOffset;
            if (!readAt(data, offset + 8, nameOffset) || nameOffset >= cmd[1])
                return fail("a short LC_LOAD_DYLIB");
            Bytes name(data, offset + nameOffset, offset + cmd[1]);
            // The order of these commands defines the library ordinals that the binds use, counted
            // from 1.
            dylibs.push_back(name.string());
        } else if (cmd[0] == LC_DYLD_INFO_ONLY || cmd[0] == LC_DYLD_INFO) {
            std::uint32_t fields[10];
            // Eight bytes of type and size, then ten 32-bit words, make 48.
            if (cmd[1] < 48 || !readAt(data, offset + 8, fields))
                return fail("a short LC_DYLD_INFO");
            info = {fields[0], fields[1], fields[2], fields[3], fields[4],
                    fields[5], fields[6], fields[7], fields[8], fields[9], true};
        }
        offset += cmd[1];
    }
    if (!info.present)
        return fail("no LC_DYLD_INFO_ONLY (classic rebase and bind opcodes)");
    if (segments.empty())
        return fail("no segments");

    // One mapping for every segment, at their relative addresses, aligned
    // to the 16 KiB pages the arm64 layout assumes.
    constexpr std::uint64_t alignment = 0x4000;
    std::uint64_t low = UINT64_MAX, high = 0;
    for (const Segment& s : segments) {
        low = std::min(low, s.vmaddr);
        high = std::max(high, s.vmaddr + s.vmsize);
    }
    if (low % alignment != 0)
        return fail("the first segment is not page-aligned");
    // The extra 16 KiB leaves room to round the start up. If mmap returns an address ending in
    // 0x1000, the image starts 0x3000 further on and still fits.
    mappingSize_ = static_cast<std::size_t>(high - low + alignment);
    mapping_ = mmap(nullptr, mappingSize_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                    -1, 0);
    if (mapping_ == MAP_FAILED) {
        mapping_ = nullptr;
        return fail("mmap failed");
    }
    const std::uintptr_t aligned =
        (reinterpret_cast<std::uintptr_t>(mapping_) + alignment - 1) & ~(alignment - 1);
    // The place where file address 0 would lie, so base_ + vmaddr is a segment's place in memory.
    // Subtracting low matters when the first segment does not start at 0.
    base_ = reinterpret_cast<unsigned char*>(aligned) - low;
    for (const Segment& s : segments) {
        std::memcpy(base_ + s.vmaddr, data.data() + s.fileoff, static_cast<std::size_t>(s.filesize));
        // The segment that begins at file offset 0 holds the mach header, and exported() counts
        // symbol addresses from there.
        if (s.fileoff == 0 && s.filesize > 0)
            header_ = base_ + s.vmaddr;
    }
    if (!header_)
        return fail("no segment maps the mach header");
    const std::uint64_t slide = reinterpret_cast<std::uintptr_t>(base_);

    // The pointer at (segment, offset), which must lie wholly in the segment.
    const auto slot = [&segments, this](std::uint64_t segment, std::uint64_t at) -> unsigned char* {
        // The comparison with vmsize comes before the subtraction so that it cannot wrap. The last
        // offset accepted is vmsize - 8.
        if (segment >= segments.size() || at > segments[segment].vmsize
            || segments[segment].vmsize - at < 8)
            return nullptr;
        return base_ + segments[segment].vmaddr + at;
    };

    // Rebases: every pointer of the file moves by the slide.
    {
        Bytes ops(data, info.rebaseOff, static_cast<std::uint64_t>(info.rebaseOff) + info.rebaseSize);
        std::uint64_t segment = 0, at = 0;
        bool haveSegment = false;
        // Adds the slide to the address already stored in the slot, then steps to the next
        // pointer. A stored 0x4010 becomes the loaded address of file address 0x4010.
        const auto rebase = [&]() {
            unsigned char* p = haveSegment ? slot(segment, at) : nullptr;
            if (!p)
                return false;
            std::uint64_t value;
            std::memcpy(&value, p, 8);
            value += slide;
            std::memcpy(p, &value, 8);
            at += 8;
            return true;
        };
        bool done = false;
        while (!done && !ops.atEnd() && !ops.bad()) {
            // The high four bits select the operation and the low four are a small operand: 0x22
            // selects segment 2, 0x43 skips 3 pointers (24 bytes), and 0x52 rebases 2 in a row.
            const std::uint8_t op = ops.byte();
            const std::uint8_t imm = op & 0x0F;
            switch (op & 0xF0) {
            case 0x00:  // REBASE_OPCODE_DONE
                done = true;
                break;
            case 0x10:  // REBASE_OPCODE_SET_TYPE_IMM
                if (imm != 1)
                    return fail("a rebase of a type other than pointer");
                break;
            case 0x20:  // REBASE_OPCODE_SET_SEGMENT_AND_OFFSET_ULEB
                segment = imm;
                at = ops.uleb();
                haveSegment = true;
                break;
            case 0x30:  // REBASE_OPCODE_ADD_ADDR_ULEB
                // Unsigned addition wraps, so a very large operand moves the position backwards.
                at += ops.uleb();
                break;
            case 0x40:  // REBASE_OPCODE_ADD_ADDR_IMM_SCALED
                at += 8u * imm;
                break;
            case 0x50:  // REBASE_OPCODE_DO_REBASE_IMM_TIMES
                for (unsigned n = 0; n < imm; ++n)
                    if (!rebase())
                        return fail("a rebase outside its segment");
                break;
            case 0x60: {  // REBASE_OPCODE_DO_REBASE_ULEB_TIMES
                const std::uint64_t count = ops.uleb();
                // A huge count does not run on: each rebase advances 8 bytes, and the first one
                // past the segment fails.
                for (std::uint64_t n = 0; n < count; ++n)
                    if (!rebase())
                        return fail("a rebase outside its segment");
                break;
            }
            case 0x70:  // REBASE_OPCODE_DO_REBASE_ADD_ADDR_ULEB
                if (!rebase())
                    return fail("a rebase outside its segment");
                at += ops.uleb();
                break;
            case 0x80: {  // REBASE_OPCODE_DO_REBASE_ULEB_TIMES_SKIPPING_ULEB
                const std::uint64_t count = ops.uleb(), skip = ops.uleb();
                for (std::uint64_t n = 0; n < count; ++n) {
                    if (!rebase())
                        return fail("a rebase outside its segment");
                    // The skip comes on top of the 8 bytes rebase has already advanced, so a skip
                    // of 8 takes every other pointer.
                    at += skip;
                }
                break;
            }
            default:
                return fail("an unknown rebase opcode");
            }
        }
        // Operands cut off by the end of the stream read as zero inside the loop, so the failure
        // is picked up here.
        if (ops.bad())
            return fail("rebase opcodes beyond the file");
    }

    // Binds, then lazy binds (bound now, so that the stubs never reach the
    // system's lazy binder), each from the library its ordinal names.
    const auto bindStream = [&](std::uint32_t begin, std::uint32_t size, bool lazy) -> bool {
        Bytes ops(data, begin, static_cast<std::uint64_t>(begin) + size);
        // This state lasts from one opcode to the next, so several binds can share a symbol,
        // library or addend. It starts afresh for each stream, and ordinal 0 makes a bind fail
        // until a library has been chosen.
        std::uint64_t segment = 0, at = 0;
        bool haveSegment = false;
        std::int64_t ordinal = 0, addend = 0;
        std::string symbol;
        const auto bind = [&]() -> bool {
            unsigned char* p = haveSegment ? slot(segment, at) : nullptr;
            if (!p)
                return fail("a bind outside its segment");
            // Ordinal 1 is dylibs[0]. An unsigned operand too large for the signed type turns
            // negative and is caught by the first test.
            if (ordinal < 1 || static_cast<std::uint64_t>(ordinal) > dylibs.size())
                return fail("an import of " + symbol + " from no named library");
            const std::string& installName = dylibs[static_cast<std::size_t>(ordinal - 1)];
            const Library* library = nullptr;
            for (const Library& l : libraries)
                if (l.installName == installName)
                    library = &l;
            if (!library)
                return fail("no library " + installName + " (for " + symbol + ")");
            const auto found = library->symbols.find(symbol);
            if (found == library->symbols.end())
                return fail(installName + " has no " + symbol);
            // The slot is overwritten, not added to as in a rebase. A negative addend works
            // through unsigned wrap-around.
            const std::uint64_t value =
                reinterpret_cast<std::uintptr_t>(found->second) + static_cast<std::uint64_t>(addend);
            std::memcpy(p, &value, 8);
            at += 8;
            return true;
        };
        while (!ops.atEnd() && !ops.bad()) {
            const std::uint8_t op = ops.byte();
            const std::uint8_t imm = op & 0x0F;
            switch (op & 0xF0) {
            case 0x00:  // BIND_OPCODE_DONE: the end, or between lazy entries
                // Each lazy entry ends with its own DONE, so stopping at the first would leave the
                // later imports unbound. The lazy stream therefore runs to its full size, and zero
                // padding is passed over as well.
                if (!lazy)
                    return true;
                break;
            case 0x10:  // BIND_OPCODE_SET_DYLIB_ORDINAL_IMM
                ordinal = imm;
                break;
            case 0x20:  // BIND_OPCODE_SET_DYLIB_ORDINAL_ULEB
                ordinal = static_cast<std::int64_t>(ops.uleb());
                break;
            case 0x30:  // BIND_OPCODE_SET_DYLIB_SPECIAL_IMM: self, main, flat
                return fail("an import from no named library (special ordinal)");
            case 0x40:  // BIND_OPCODE_SET_SYMBOL_TRAILING_FLAGS_IMM
                if (imm != 0)
                    return fail("a weak or non-weak-definition import");
                symbol = ops.string();
                break;
            case 0x50:  // BIND_OPCODE_SET_TYPE_IMM
                if (imm != 1)
                    return fail("a bind of a type other than pointer");
                break;
            case 0x60:  // BIND_OPCODE_SET_ADDEND_SLEB
                addend = ops.sleb();
                break;
            case 0x70:  // BIND_OPCODE_SET_SEGMENT_AND_OFFSET_ULEB
                segment = imm;
                at = ops.uleb();
                haveSegment = true;
                break;
            case 0x80:  // BIND_OPCODE_ADD_ADDR_ULEB
                at += ops.uleb();
                break;
            case 0x90:  // BIND_OPCODE_DO_BIND
                // bind has already recorded the reason and unmapped the image, so only the result
                // is passed on.
                if (!bind())
                    return false;
                break;
            case 0xA0:  // BIND_OPCODE_DO_BIND_ADD_ADDR_ULEB
                if (!bind())
                    return false;
                at += ops.uleb();
                break;
            case 0xB0:  // BIND_OPCODE_DO_BIND_ADD_ADDR_IMM_SCALED
                if (!bind())
                    return false;
                at += 8u * imm;
                break;
            case 0xC0: {  // BIND_OPCODE_DO_BIND_ULEB_TIMES_SKIPPING_ULEB
                const std::uint64_t count = ops.uleb(), skip = ops.uleb();
                for (std::uint64_t n = 0; n < count; ++n) {
                    if (!bind())
                        return false;
                    at += skip;
                }
                break;
            }
            default:  // BIND_OPCODE_THREADED among them
                return fail("a bind opcode this loader does not do");
            }
        }
        if (ops.bad())
            return fail("bind opcodes beyond the file");
        return true;
    };
    if (info.weakBindSize != 0)
        return fail("weak binds, which this loader does not do");
    if (!bindStream(info.bindOff, info.bindSize, false)
        || !bindStream(info.lazyBindOff, info.lazyBindSize, true))
        return false;

    if (static_cast<std::uint64_t>(info.exportOff) + info.exportSize > data.size())
        return fail("the export trie beyond the file");
    // Copied because the file's bytes go away when load returns, while exported() reads the trie
    // later.
    trie_.assign(data.begin() + info.exportOff, data.begin() + info.exportOff + info.exportSize);

    // Each segment's own protection; code made visible to instruction fetch.
    for (const Segment& s : segments) {
        // The file's bits are translated one by one into the host's constants, so nothing depends
        // on the two sets having equal values.
        const int protection = (s.initprot & 1 ? PROT_READ : 0) | (s.initprot & 2 ? PROT_WRITE : 0)
                               | (s.initprot & 4 ? PROT_EXEC : 0);
        if (s.vmsize == 0)
            continue;
        if ((s.initprot & 2) && (s.initprot & 4))
            return fail("segment " + s.name + " is both writable and executable");
        // The code arrived through data writes, and on ARM64 instruction fetch may not see those
        // until the caches are synchronised.
        if (s.initprot & 4)
            __builtin___clear_cache(reinterpret_cast<char*>(base_ + s.vmaddr),
                                    reinterpret_cast<char*>(base_ + s.vmaddr + s.vmsize));
        // mprotect accepts only an address on a page boundary, so a segment that starts elsewhere
        // fails the load here.
        if (mprotect(base_ + s.vmaddr, static_cast<std::size_t>(s.vmsize), protection) != 0)
            return fail("mprotect failed for segment " + s.name);
    }
    return true;
}

// May be called repeatedly, since the cleared members make a second call do nothing. Pointers
// obtained from exported() are invalid afterwards.
void Image::unload()
{
    if (mapping_)
        munmap(mapping_, mappingSize_);
    mapping_ = nullptr;
    mappingSize_ = 0;
    base_ = nullptr;
    header_ = nullptr;
    trie_.clear();
}

// The name must be spelled as in the file, leading underscore included. The result is null when
// nothing is loaded, when the name is absent, and when it is not a regular symbol.
void* Image::exported(const std::string& name) const
{
    if (!header_ || trie_.empty())
        return nullptr;
    // Walk the trie from the root: each node holds its terminal information
    // (empty unless a symbol ends here), then its edges, each a string and
    // the offset of the node it leads to.
    std::size_t node = 0, matched = 0;
    // Each turn follows one edge with a non-empty label, so matched grows every time and node
    // offsets that form a loop cannot trap the walk.
    for (int depth = 0; depth < 256; ++depth) {
        Bytes at(trie_, node, trie_.size());
        const std::uint64_t terminalSize = at.uleb();
        // Worked out before the terminal information is read, so the edges are found by its stated
        // size whatever it contains.
        const std::size_t children = at.position() + static_cast<std::size_t>(terminalSize);
        if (matched == name.size()) {
            // The name ends at an inner node: it is only a prefix of longer symbols, not a symbol
            // itself.
            if (terminalSize == 0)
                return nullptr;
            const std::uint64_t flags = at.uleb();
            // Only regular symbols: no re-exports (0x08), no stub and
            // resolver (0x10), not thread-local or absolute (kind bits).
            if (flags != 0)
                return nullptr;
            const std::uint64_t address = at.uleb();
            return at.bad() ? nullptr : header_ + address;
        }
        Bytes edges(trie_, children, trie_.size());
        const std::uint8_t count = edges.byte();
        bool followed = false;
        for (std::uint8_t e = 0; e < count && !edges.bad(); ++e) {
            const std::string label = edges.string();
            const std::uint64_t next = edges.uleb();
            // compare clips to what is left of the name, so a label longer than the remainder does
            // not match. Looking up _mexFunctio against an edge _mexFunction therefore fails.
            if (!label.empty() && name.compare(matched, label.size(), label) == 0) {
                matched += label.size();
                node = static_cast<std::size_t>(next);
                followed = true;
                break;
            }
        }
        // The new node is checked before the next turn reads from it; a name with no matching edge
        // ends here too.
        if (!followed || edges.bad() || node >= trie_.size())
            return nullptr;
    }
    return nullptr;
}

}  // namespace macho
