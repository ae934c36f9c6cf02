## -*- texinfo -*-
## @deftypefn {} {@var{c} =} bench_call_cost_vs_lsode (@var{p}, @var{rtol}, @var{reps})
## Time per user call of whole solves of the stiff problem @var{p} at
## relative tolerance @var{rtol}: the tuned HALYXS BDF row of
## @code{bench_solvers} against lsode's stiff method.  Calls are
## right-hand side and Jacobian evaluations together; lsode's are counted
## once in a separate run (counting slows it), its timed runs call the
## plain handles.  Each time is the best of @var{reps} runs, taken in
## turn, since the machine's noise is larger than the difference.  Fields:
## "calls" and "us" (microseconds per call), each [HALYXS, lsode], and
## "ratio", the ratio of the whole solves' times.
## @end deftypefn
function c = bench_call_cost_vs_lsode (p, rtol, reps)
  s = bench_solvers ();
  ours = s(strcmp ({s.name}, "halyxs-bdf-tuned")).run;
  lsode = s(strcmp ({s.name}, "lsode-bdf")).run;
  counted = lsode (p, rtol, true, Inf);
  best = [Inf, Inf];
  for r = 1:reps
    h = ours (p, rtol, false, Inf);
    l = lsode (p, rtol, false, Inf);
    best = min (best, [h.time, l.time]);
  endfor
  c.calls = [h.nfe + h.nje, counted.nfe + counted.nje];
  c.us = 1e6 * best ./ c.calls;
  c.ratio = best(1) / best(2);
endfunction
