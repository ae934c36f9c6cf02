## -*- texinfo -*-
## @deftypefn {} {@var{q} =} bench_ratios (@var{res})
## Compare this system's runs with the peers' at matched accuracy.
##
## For every run of one of this system's solvers, the peers of the same
## class are read off their work-precision lines at the run's achieved
## error (@code{bench_interp_line}): time and right-hand side evaluations.
## Returns a structure array with, per run, the time and evaluation ratios
## (ours divided by the peer's) against the best peer (the cheapest at that
## error, separately for time and for evaluations) and against each peer
## by name (fields @code{vs}), each with a relation "=" (interpolated),
## "<" or ">" (a bound: the peer's line does not reach that error).
## @end deftypefn
function q = bench_ratios (res)
  runs = res.runs;
  q = struct ("ip", {}, "is", {}, "rtol", {}, "err", {}, "time", {}, "nfe", {},
              "best_time", {}, "best_nfe", {}, "vs", {}, "overhead", {});
  for r = runs
    if (! (res.solvers(r.is).ours && strcmp (r.status, "ok") && isfinite (r.time)))
      continue;
    endif
    peers = find (! [res.solvers.ours] & [res.solvers.stiff] == res.solvers(r.is).stiff);
    vs = struct ();
    for is = peers
      mine = [runs.ip] == r.ip & [runs.is] == is;
      e = [runs(mine).err];
      [tv, trel] = bench_interp_line (e, [runs(mine).time], r.err);
      [nv, nrel] = bench_interp_line (e, [runs(mine).nfe], r.err);
      vs.(matlab_name (res.solvers(is).name)) = struct (
        "name", res.solvers(is).name, "peer_time", tv,
        "time", ratio (r.time, tv, trel), "nfe", ratio (r.nfe, nv, nrel),
        "peer_nfe", nv);
    endfor
    q(end+1) = struct ("ip", r.ip, "is", r.is, "rtol", r.rtol, "err", r.err,
                       "time", r.time, "nfe", r.nfe,
                       "best_time", best (vs, "time"), "best_nfe", best (vs, "nfe"),
                       "vs", vs, "overhead", r.overhead);
  endfor
endfunction

function n = matlab_name (s)
  n = strrep (s, "-", "_");
endfunction

## A ratio ours / peer with the relation of the ratio: a peer cost known
## to be above its bound makes the ratio an upper bound, and so on.
function x = ratio (ours, peer, rel)
  flip = struct ("=", "=", ">", "<", "<", ">");
  x = struct ("value", NaN, "rel", "");
  if (! isempty (rel) && isfinite (peer) && peer > 0)
    x = struct ("value", ours / peer, "rel", flip.(rel));
  endif
endfunction

## The cheapest peer: the largest ratio among the interpolated ones and
## those whose ratio is a lower bound ("="/">"); bounds from above ("<")
## only when no other is known.
function b = best (vs, what)
  b = struct ("name", "", "value", NaN, "rel", "");
  names = fieldnames (vs);
  for pass = 1:2
    for i = 1:numel (names)
      x = vs.(names{i}).(what);
      usable = (pass == 1 && any (strcmp (x.rel, {"=", ">"}))) ...
               || (pass == 2 && strcmp (x.rel, "<"));
      if (usable && ! (x.value <= b.value))
        b = struct ("name", vs.(names{i}).name, "value", x.value, "rel", x.rel);
      endif
    endfor
    if (! isempty (b.name))
      break;
    endif
  endfor
endfunction

%!test
%! ## Ours runs at errors 1e-3 (inside the peer's line, where the peer
%! ## needs sqrt(10) s) and 1e-6 (beyond the peer's most accurate run,
%! ## which took 10 s: the ratio is an upper bound).
%! solvers = struct ("name", {"ours", "peer-a"}, "ours", {true, false},
%!                   "stiff", {true, true});
%! run = @(is, err, time, nfe) struct ("ip", 1, "is", is, "rtol", 1e-4, "err", err,
%!                                     "time", time, "nfe", nfe, "status", "ok",
%!                                     "overhead", 1.1);
%! runs = [run(1, 1e-3, 1, 100), run(1, 1e-6, 2, 400), ...
%!         run(2, 1e-2, 1, 100), run(2, 1e-4, 10, 1000)];
%! q = bench_ratios (struct ("runs", runs, "solvers", solvers));
%! assert (numel (q), 2);
%! assert (q(1).vs.peer_a.time.value, 1 / sqrt (10), 1e-12);
%! assert (q(1).vs.peer_a.time.rel, "=");
%! assert (q(1).vs.peer_a.nfe.value, 100 / sqrt (1e5), 1e-12);
%! assert (q(1).best_time.name, "peer-a");
%! assert (q(2).vs.peer_a.time.value, 0.2, 1e-12);
%! assert (q(2).vs.peer_a.time.rel, "<");
