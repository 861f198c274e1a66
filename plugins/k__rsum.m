%K__RSUM  Running window sums, written in place.
%   K__RSUM(OUT, SIGNAL, WIDTH, AHEAD, OPTION) overwrites the first N
%   elements of OUT, N = the number of ROWS of OUT, SIZE(OUT, 1), with the
%   sums of SIGNAL over a window of WIDTH samples that ends AHEAD samples
%   after the current one, cut at both ends of the first N samples.  Make
%   OUT a column, OUT = ZEROS(N, 1): a row ZEROS(1, N) has one row and gets
%   one output, without any message.
%
%     OUT(i) = SIGNAL(a) + ... + SIGNAL(b),
%     a = max(1, i + AHEAD - WIDTH + 1),  b = min(N, i + AHEAD).
%
%   OUT(1) is summed in ascending order; every later output is the previous
%   one plus the sample entering the window, minus the sample leaving it, so
%   the cost per output does not depend on WIDTH.  The price is that rounding
%   errors persist: a sample lost in a much larger one stays lost after the
%   large one has left the window, and a NaN or Inf sample makes every later
%   output NaN or Inf.  For moving energy, a loud burst leaves a residue in
%   every later output that can exceed the quiet part's energies, and make
%   them negative: with a burst near 1e4 and then noise near 1e-4, the
%   moving energy over 256 samples of the example in HELP RUNSUM comes out
%   negative in every one of its 9489 outputs after the burst (-7.48e-6 at
%   the smallest, where the true energies are 1.17e-6 or more), and SQRT
%   makes complex numbers of them.  RUNSUM bounds both: it calls K__RSUM
%   afresh every max(2^16, 4*WIDTH) outputs, so that the residue ends with
%   its stretch, and keeps a NaN or an infinity to the windows that hold
%   it.  Clamp sums that cannot be negative at 0, MAX(OUT, 0).
%
%   OUT     Real double array; its number of rows is N (use a column),
%           whatever its other dimensions.  Its old contents are never read.
%   SIGNAL  Real double array of at least N elements, not sharing storage
%           with OUT.
%   WIDTH   Window length in samples, at least 1.  Fractions truncate.
%   AHEAD   Samples after the current one that the window includes.
%           AHEAD = 0 sums the WIDTH samples up to i; WIDTH = 2*AHEAD + 1
%           centres the window on i.  Any integer is allowed: a window that
%           lies wholly before the signal gives +0; one wholly after it
%           keeps the rounding residue of the recursion (often 0, but
%           K__RSUM(Y, [0;0;0;.1;.2], 1, 3, 1) gives 2.78e-17 in Y(3:5)).
%   OPTION  Summation method; only 1 exists ('1' is 49 and is refused).
%   WIDTH, AHEAD and OPTION are the host's scalar values of what is passed:
%   the first element of any numeric, char or logical array, the real part
%   of a complex one ([3 9] acts as 3, 1+2i as 1, 'a' as 97).
%
%   K__RSUM returns nothing: it writes into OUT itself.  OUT must therefore
%   own its storage: create it with ZEROS right before the call, and never
%   pass a variable copied from another one (B = A shares A's data until one
%   of them is changed, so K__RSUM(B, ...) would change A too).
%   Two shares are easy to miss:
%   - A literal: in Octave O = [0; 0] (or O = 0) shares the constant stored
%     in the code, so the call changes the code itself: this prints 0 0,
%     then 5 6, the sums the first run wrote:
%       for k = 1:2, o = [0; 0]; disp(o'); k__rsum(o, [5; 6], 1, 0, 1); end
%     With o = zeros(2, 1) it prints 0 0 every time.
%   - An argument of your own function shares the caller's variable:
%       function f(o), k__rsum(o, [1; 2; 3], 1, 0, 1); end
%     then o = zeros(3, 1); f(o); leaves o = [1; 2; 3].  Make OUT with ZEROS
%     inside the function and return it.
%
%   Example: centred sums of 5 samples.
%     x = (1:10)';
%     y = zeros(10, 1);
%     k__rsum(y, x, 5, 2, 1);   % y = [6 10 15 20 25 30 35 40 34 27]'
%
%   Errors, in the order they are checked; each refuses the call and leaves
%   OUT unchanged.  The size and storage checks apply only when N is at
%   least 1.
%     "K_RSUM requires five input arguments."
%     "K_RSUM requires zero output arguments."
%         Call it as K__RSUM(OUT, SIGNAL, WIDTH, AHEAD, OPTION), with no output.
%     "invalid conversion from real matrix to real scalar"
%     "octave_base_value::double_value (): wrong type argument 'cell'"
%         Octave's own messages, not headed by K_RSUM: WIDTH, AHEAD or
%         OPTION is empty ([]) or a cell, which has no scalar value, and
%         Octave refuses it before the plug-in looks at anything.  Other
%         empty or non-numeric values give the same messages naming their
%         own class (character matrix, 'scalar struct', ...).  Pass numbers.
%     "'SumFastLong' not programmed yet."
%         OPTION 2 (or 2.5) names a method that does not exist: use 1.
%     "Bogus value for 'Option'."
%         Any other OPTION but 1 (0, 3, -1, NaN, ...): use 1.  The 32-bit
%         Windows build keeps only the low 32 bits of an OPTION beyond the
%         32-bit range, so there 2^32 + 1 acts as 1; 64-bit builds refuse it.
%     "K_RSUM: Out must be a real double array."
%     "K_RSUM: Signal must be a real double array."
%         Not single, integer, logical or char, not complex, not sparse:
%         make OUT with ZEROS, convert SIGNAL with DOUBLE(FULL(X)).
%     "K_RSUM: arrays of 2^31 or more elements are not supported."
%         Split the work into pieces.
%     "K_RSUM: Width and Ahead must be finite and within the 32-bit integer range."
%         WIDTH or AHEAD is NaN, Inf, or outside -2^31 ... 2^31-1.
%     "K_RSUM: Width must be at least 1."
%         WIDTH truncates below 1 (0.5 acts as 0).
%     "K_RSUM: Out must hold at least as many elements as it has rows."
%         An empty OUT such as ZEROS(5, 0): use ZEROS(5, 1).
%     "K_RSUM: Signal must have at least as many elements as Out has rows."
%         Give N samples.
%     "K_RSUM: Out and Signal must not share storage."
%         The same array (or a plain copy of it) passed as both: the running
%         sum would read outputs it has already written.  Make OUT with ZEROS.
%
%   In GNU Octave put the archive's octave/ folder on the path, not its top
%   folder: Octave skips the .mexa64 file there, finds only this help file,
%   and K__RSUM(...) stops with "invalid call to script .../k__rsum.m".
%
%   RUNSUM(X, WIDTH, AHEAD) returns the window sums as a new array, for a
%   row, a column or the columns of a matrix, by calls of K__RSUM that
%   start afresh and keep NaN and Inf to their windows (HELP RUNSUM);
%   RUNSUMSTREAM gives RUNSUM's bits for a signal that arrives in blocks.
%
%   See also RUNSUM, RUNSUMSTREAM, K__VFIR, MOVSUM, CUMSUM.
