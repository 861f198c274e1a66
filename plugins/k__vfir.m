%K__VFIR  Add a varying-filter FIR convolution into an array, in place.
%   K__VFIR(OUT, SIGNAL, BANK, SELECT, SHIFT) adds to each of the first N
%   elements of OUT, N = SIZE(OUT, 2), one sample of the convolution of the
%   first N samples of SIGNAL with the filter that SELECT names for it:
%
%     OUT(i) = OUT(i) + sum over j of SIGNAL(j) * BANK(SELECT(i), i + SHIFT - j + 1)
%
%   for j = max(1, i + SHIFT - K + 1) ... min(N, i + SHIFT), in ascending j,
%   each product rounded to double and each partial sum stored in OUT(i).
%
%   OUT     Real double array; its number of columns is N, and its first N
%           stored elements are the outputs.  Nothing is cleared first.
%   SIGNAL  Real double array of at least N elements.
%   BANK    Real double A-by-K matrix: row r holds the K taps of filter r;
%           tap 1 multiplies the newest sample.
%   SELECT  Real double array of at least N elements: SELECT(i) is the row
%           of BANK (1 ... A) used for output i; 2.5 acts as 2.
%   SHIFT   Scalar: output i receives convolution sample i + SHIFT.  0 is
%           causal filtering, (K-1)/2 centres an odd filter, K-1 looks K-1
%           samples ahead.  A fraction truncates toward zero.
%
%   K__VFIR returns nothing: it writes into OUT itself.  OUT must therefore
%   own its storage: create it with ZEROS right before the call, and never
%   pass a variable copied from another one (B = A shares A's data until one
%   of them is changed, so K__VFIR(B, ...) would change A too).  OUT may be
%   the same variable as SIGNAL, BANK or SELECT; every term then reads the
%   values as the earlier terms left them.
%
%   Example: a 3-tap moving average that switches to a difference filter
%   halfway through.
%     x = sin((1:8) / 2);
%     y = zeros(1, 8);
%     k__vfir(y, x, [[1 1 1] / 3; [1 -1 0]], [1 1 1 1 2 2 2 2], 0);
%
%   Errors (each refuses the call and leaves OUT unchanged):
%     "K__VFIR requires five input arguments."
%     "K__VFIR requires zero output arguments."
%     "K__VFIR: <name> must be a real double array."
%     "K__VFIR: arrays of 2^31 or more elements are not supported."
%     "K__VFIR: Shift must be finite and within the 32-bit integer range."
%     "K__VFIR: Out must hold at least as many elements as it has columns."
%     "K__VFIR: Signal must have at least as many elements as Out has columns."
%     "K__VFIR: Select must have at least as many elements as Out has columns."
%     "K__VFIR: each Select value must lie between 1 and the number of rows of Bank."
%   The last one may also stop a call whose OUT is SELECT itself, when a
%   selector the call has changed no longer names a row; OUT then keeps the
%   terms already added.
%
%   See also K__RSUM, FILTER, CONV.
