// The stand-in of the host's file-access library (built as libmat.so).  The
// plug-ins call nothing in it; it exists so that a deliverable that names it
// as needed can be loaded where the real host is absent.
extern "C" int standinMatPresent() { return 1; }
