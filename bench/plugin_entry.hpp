// How plugin_calls reaches a plug-in: the one part of the benchmark that
// differs between its hosts.  Each program links one definition: the
// system's own loader (Linux, 64-bit Windows) or the Mach-O test loader
// (the Intel macOS files on Linux).
#ifndef BENCH_PLUGIN_ENTRY_HPP
#define BENCH_PLUGIN_ENTRY_HPP

#include <string>

#include "hostmodel.hpp"

// The file's mexFunction, loaded for the rest of the program; null, with the
// reason on stderr, when the file does not load or has no such entry.
standin::MexFunction pluginEntry(const std::string& path);

#endif
