## -*- texinfo -*-
## @deftypefn {} {@var{e} =} bench_error (@var{p}, @var{y})
## Return the error of the final state @var{y} of problem @var{p}: the
## largest of |y - ref| ./ (|ref| + atol_scale) over the components, that
## is the relative error of every component that lies above the level the
## absolute tolerances ask for.  NaN when @var{y} is empty or not finite.
## @end deftypefn
function e = bench_error (p, y)
  if (isempty (y) || numel (y) != numel (p.ref) || ! all (isfinite (y(:))))
    e = NaN;
    return;
  endif
  e = max (abs (y(:) - p.ref(:)) ./ (abs (p.ref(:)) + p.atol_scale(:)));
endfunction

%!test
%! p = struct ("ref", [2; 1e-9; 0], "atol_scale", [1e-6; 1e-6; 1]);
%! ## Relative in the first component, absolute-like below the scale.
%! assert (bench_error (p, [2.002; 1e-9; 0]), 2e-3 / (2 + 1e-6), -1e-9);
%! assert (bench_error (p, [2; 1e-9 + 1e-8; 0]), 1e-8 / (1e-9 + 1e-6), -1e-9);
%! assert (bench_error (p, [2; 1e-9; 0.5]), 0.5 / 1, -1e-12);
%! assert (isnan (bench_error (p, [2; NaN; 0])));
%! assert (isnan (bench_error (p, [])));
