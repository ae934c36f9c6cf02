## -*- texinfo -*-
## @deftypefn {} {[@var{ok}, @var{why}] =} bench_halyxs_available (@var{builddir})
## Put the HALYXS module of @var{builddir} on the path and check that it
## solves y' = -y; @var{ok} is false, with the reason in @var{why}, when
## the front end or the module is missing or does not work.
## @end deftypefn
function [ok, why] = bench_halyxs_available (builddir)
  ok = false;
  why = "";
  front = fullfile (fileparts (fileparts (fileparts (mfilename ("fullpath")))), "octave");
  if (! exist (fullfile (front, "halyxs_setup.m"), "file"))
    why = sprintf ("no front end in %s", front);
    return;
  endif
  addpath (front);
  try
    halyxs_setup (builddir);
    for lmm = {"BDF", "Adams"}
      p = struct ("f", @(t, y) -y, "jac_tyf", @(t, y, fy) -1, "t0", 0, "tf", 1,
                  "y0", 1, "atol_scale", 1e-3);
      r = bench_solver_halyxs (p, 1e-8, false, Inf, lmm{1});
      if (! r.ok || abs (r.y - exp (-1)) > 1e-5)
        why = sprintf ("%s on y' = -y gave %s (%s)", lmm{1}, mat2str (r.y), r.msg);
        return;
      endif
    endfor
  catch err
    why = strtrim (strsplit (err.message, "\n"){1});
    return;
  end_try_catch
  ok = true;
endfunction
