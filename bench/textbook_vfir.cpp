// The yardstick of the kernel benchmark: the varying-filter convolution as
// a textbook writes it, the three phases as plain loops, each term casting
// its selector to a row, forming the element index in 32-bit integers and
// adding its product into Out[i] in memory.  Compiled -O2 by the same
// compiler as the kernels, with no vectorisation (bench/CMakeLists.txt).
#include "textbook_vfir.hpp"

void vfirTextbook(double* Out, int N, const double* Signal, const double* Bank, int A, int K,
                  const double* Select, int Shift)
{
    // Outputs whose window is cut by the start of Signal.
    for (int i = 0; i < K - 1 - Shift; ++i)
        for (int j = 0; j <= i + Shift; ++j)
            Out[i] += Signal[j] * Bank[(int)Select[i] - 1 + A * (i + Shift - j)];
    // Outputs with all K terms.
    for (int i = K - 1 - Shift; i < N - Shift; ++i)
        for (int j = i + Shift - K + 1; j <= i + Shift; ++j)
            Out[i] += Signal[j] * Bank[(int)Select[i] - 1 + A * (i + Shift - j)];
    // Outputs whose window is cut by the end of Signal.
    for (int i = N - Shift; i < N; ++i)
        for (int j = i + Shift - K + 1; j < N; ++j)
            Out[i] += Signal[j] * Bank[(int)Select[i] - 1 + A * (i + Shift - j)];
}
