% Octave's mkoctfile as build_with_mex.m asks it for the compiler: the
% stand-in compiler that reports the target under test.
function output = mkoctfile(varargin)
  assert(isequal(varargin, {'-p', 'CXX'}));
  output = sprintf('%s\n', getenv('FAKE_CXX'));
end
