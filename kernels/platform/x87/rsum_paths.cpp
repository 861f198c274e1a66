// The choice of path of rsumWindowSums on the 32-bit Windows build: the
// plain recursion, always (paths.hpp says why).
#include "rsum_paths.hpp"

RsumPath rsumPathFor(const double*, std::int32_t, const double*, std::int32_t, std::int32_t)
{
    return RsumPath::plain;
}

bool rsumWindowSumsOnPath(RsumPath path, double* Out, std::int32_t N, const double* Signal,
                          std::int32_t Width, std::int32_t Ahead)
{
    switch (path) {
    case RsumPath::plain:
        rsumWindowSumsPlain(Out, N, Signal, Width, Ahead);
        return true;
    }
    return false;
}

void rsumWindowSumsOnChosenPath(double* Out, std::int32_t N, const double* Signal,
                                std::int32_t Width, std::int32_t Ahead)
{
    rsumWindowSumsPlain(Out, N, Signal, Width, Ahead);
}
