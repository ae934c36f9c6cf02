## -*- texinfo -*-
## @deftypefn {} {@var{old} =} bench_lsode_set (@var{name}, @var{value}, @dots{})
## Set lsode options by name and return their previous values as a cell
## of name, value pairs, so that @code{bench_lsode_set (@var{old}@{:@})}
## restores them.
## @end deftypefn
function old = bench_lsode_set (varargin)
  old = varargin;
  for k = 1:2:numel (varargin)
    old{k+1} = lsode_options (varargin{k});
    lsode_options (varargin{k}, varargin{k+1});
  endfor
endfunction
