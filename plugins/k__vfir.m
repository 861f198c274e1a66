%K__VFIR  Add a varying-filter FIR convolution into an array, in place.
%   K__VFIR(OUT, SIGNAL, BANK, SELECT, SHIFT) adds to each of the first N
%   elements of OUT, N = the number of COLUMNS of OUT, one sample of the
%   convolution of the first N samples of SIGNAL with the filter that SELECT
%   names for it.  Make OUT a row, OUT = ZEROS(1, N): a column ZEROS(N, 1)
%   has one column and gets one output, without any message.
%
%     OUT(i) = OUT(i) + sum over j of SIGNAL(j) * BANK(SELECT(i), i + SHIFT - j + 1)
%
%   for j = max(1, i + SHIFT - K + 1) ... min(N, i + SHIFT), in ascending j,
%   each product rounded to double and each partial sum stored in OUT(i).
%
%   OUT     Real double array; its number of columns is N, and its first N
%           stored elements are the outputs.  Nothing is cleared first.  For
%           an array of more than two dimensions N is the product of every
%           dimension after the first: ZEROS(1, 3, 2) has N = 6.
%   SIGNAL  Real double array of at least N elements.
%   BANK    Real double A-by-K matrix: row r holds the K taps of filter r;
%           tap 1 multiplies the newest sample.  A is the number of rows, K
%           the product of the other dimensions (a 2x2x2 BANK acts as 2x4).
%   SELECT  Real double array of at least N elements: SELECT(i) is the row
%           of BANK used for output i.  It must lie between 1 and A as
%           given, before any truncation; then it names its integer part:
%           2.5 names row 2, while 0.5, and 3.5 when A = 3, are refused.
%   SHIFT   Scalar: output i receives convolution sample i + SHIFT.  0 is
%           causal filtering, (K-1)/2 centres an odd filter, K-1 looks K-1
%           samples ahead.  A fraction truncates toward zero.  Any finite
%           value from -2^31 to 2^31-1 works; outputs whose convolution
%           sample lies beyond the signal gain nothing.  SHIFT is the
%           host's scalar value of what is passed: the first element of any
%           numeric, char or logical array, the real part of a complex one
%           ([2 5] acts as 2, 1+2i as 1, 'a' as 97).
%
%   K__VFIR returns nothing: it writes into OUT itself.  OUT must therefore
%   own its storage: create it with ZEROS right before the call, and never
%   pass a variable copied from another one (B = A shares A's data until one
%   of them is changed, so K__VFIR(B, ...) would change A too).  To start
%   from other values, make OUT by arithmetic: OUT = START + 0 (in Octave
%   even OUT(:) = START shares START's data).  OUT may be the same variable
%   as SIGNAL, BANK or SELECT; every term then reads the values as the
%   earlier terms left them.
%   Two shares are easy to miss:
%   - A literal: in Octave O = [0 0] (or O = 0) shares the constant stored
%     in the code, so the call changes the code itself.  This prints 5 5,
%     then 10 10, then 15 15, and a function doing it returns a different
%     answer on every call:
%       for k = 1:3, o = [0 0]; k__vfir(o, [5 5], 1, [1 1], 0); disp(o); end
%     With o = zeros(1, 2) it prints 5 5 every time.
%   - An argument of your own function shares the caller's variable:
%       function f(o), k__vfir(o, [1 2 3], 1, [1 1 1], 0); end
%     then o = zeros(1, 3); f(o); leaves o = [1 2 3].  Make OUT with ZEROS
%     inside the function and return it.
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
%   Frames: to filter a long signal X L outputs at a time, with the same
%   bits as the one call K__VFIR(Y, X, BANK, SEL, S) on Y = ZEROS(1, M), give
%   each frame's call the K-1-S samples before the frame and the S after it.
%   Samples beyond the end add nothing in either case: no padding is needed.
%     M = numel(x);  K = size(bank, 2);
%     y = zeros(1, M);
%     for first = 1:L:M                            % outputs first ... last
%       last = min(M, first + L - 1);
%       from = max(1, first - max(0, K - 1 - S));  % samples from ... to
%       to = min(M, last + max(0, S));
%       o = zeros(1, to - from + 1);
%       k__vfir(o, x(from:to), bank, sel(from:to), S);
%       y(first:last) = o(first - from + 1 : last - from + 1);
%     end
%
%   Errors, in the order they are checked; each refuses the call and leaves
%   OUT unchanged.  The size checks apply only when N and K are at least 1.
%     "K__VFIR requires five input arguments."
%     "K__VFIR requires zero output arguments."
%         Call it as K__VFIR(OUT, SIGNAL, BANK, SELECT, SHIFT), with no output.
%     "invalid conversion from real matrix to real scalar"
%     "octave_base_value::double_value (): wrong type argument 'cell'"
%         Octave's own messages, not headed by K__VFIR: SHIFT is empty ([])
%         or a cell, which has no scalar value, and Octave refuses it before
%         the plug-in looks at anything.  Other empty or non-numeric values
%         give the same messages naming their own class (character matrix,
%         'scalar struct', ...).  Pass a number.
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
%         A selector below 1 or above A, the rows of BANK, as given (3.5
%         is above A = 3 although it would truncate to 3), or NaN.  This may
%         also stop a call whose OUT is SELECT itself, when a selector the
%         call has changed no longer names a row; OUT then keeps the terms
%         already added.
%
%   In GNU Octave put the archive's octave/ folder on the path, not its top
%   folder: Octave skips the .mexa64 file there, finds only this help file,
%   and K__VFIR(...) stops with "invalid call to script .../k__vfir.m".
%
%   VFIRFILTER(BANK, SELECT, X, SHIFT) returns the same convolution as a new
%   array, for a row, a column or the columns of a matrix; VFIRSTREAM
%   filters a signal that arrives in blocks.
%
%   See also VFIRFILTER, VFIRSTREAM, K__RSUM, FILTER, CONV.
