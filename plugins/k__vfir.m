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
%           samples ahead.  A fraction truncates toward zero.  Any finite
%           value from -2^31 to 2^31-1 works; outputs whose convolution
%           sample lies beyond the signal gain nothing.
%
%   K__VFIR returns nothing: it writes into OUT itself.  OUT must therefore
%   own its storage: create it with ZEROS right before the call, and never
%   pass a variable copied from another one (B = A shares A's data until one
%   of them is changed, so K__VFIR(B, ...) would change A too).  To start
%   from other values, make OUT by arithmetic: OUT = START + 0 (in Octave
%   even OUT(:) = START shares START's data).  OUT may be the same variable
%   as SIGNAL, BANK or SELECT; every term then reads the values as the
%   earlier terms left them.
%
%   Example: rows 1 and 2 of the bank in turn.
%     out = zeros(1, 5);
%     k__vfir(out, [1 2 4 8 16], [1 10 100; 2 20 200], [1 2 1 2 1], 0);
%     % out = [1 24 124 496 496]: out(2) = 2*2 + 20*1, out(3) = 1*4 + 10*2 + 100*1
%   A 3-tap moving average that switches to a difference filter halfway:
%     x = sin((1:8) / 2);
%     y = zeros(1, 8);
%     k__vfir(y, x, [[1 1 1] / 3; [1 -1 0]], [1 1 1 1 2 2 2 2], 0);
%
%   Errors, in the order they are checked; each refuses the call and leaves
%   OUT unchanged.  The size checks apply only when N and K are at least 1.
%     "K__VFIR requires five input arguments."
%     "K__VFIR requires zero output arguments."
%         Call it as K__VFIR(OUT, SIGNAL, BANK, SELECT, SHIFT), with no output.
%     "K__VFIR: Out must be a real double array."
%     "K__VFIR: Signal must be a real double array."
%     "K__VFIR: Bank must be a real double array."
%     "K__VFIR: Select must be a real double array."
%         Not single, integer, logical or char, not complex, not sparse:
%         make OUT with ZEROS, convert the others with DOUBLE(FULL(X)).
%     "K__VFIR: arrays of 2^31 or more elements are not supported."
%         Split the work into pieces.
%     "K__VFIR: Shift must be finite and within the 32-bit integer range."
%         SHIFT is NaN, Inf, or outside -2^31 ... 2^31-1.
%     "K__VFIR: Out must hold at least as many elements as it has columns."
%         An empty OUT such as ZEROS(0, 5): use ZEROS(1, 5).
%     "K__VFIR: Signal must have at least as many elements as Out has columns."
%     "K__VFIR: Select must have at least as many elements as Out has columns."
%         Give N signal samples and N selectors.
%     "K__VFIR: each Select value must lie between 1 and the number of rows of Bank."
%         A selector below 1, above the rows of BANK, or NaN.  This one may
%         also stop a call whose OUT is SELECT itself, when a selector the
%         call has changed no longer names a row; OUT then keeps the terms
%         already added.
%
%   See also K__RSUM, FILTER, CONV.
