## -*- texinfo -*-
## @deftypefn  {} {@var{data} =} hxode_progress ("start", @var{t0}, @var{tf})
## @deftypefnx {} {@var{data} =} hxode_progress (@var{call}, @var{t}, @var{y}, @var{yQ}, @var{yS}, @var{data})
## The progress display of @code{hxode}, a HALYXS monitor function.
##
## The first form makes the monitor data for a solve from @var{t0} to
## @var{tf}.  The second is the monitor itself, called after every internal
## step (@var{call} 1): it counts the steps and, at most every
## @code{interval} seconds, rewrites one terminal line with the fraction of
## the interval done, the elapsed time, the steps and the last step size.
## At the end of monitoring (@var{call} 2) it clears that line.
## @end deftypefn
function data = hxode_progress (call, t, y, yQ, yS, data)
  if (ischar (call))
    data = struct ("t0", t, "tf", y, "tlast", t, "steps", 0, "start", time (),
                   "shown", -Inf, "interval", 0.25, "width", 0);
    return;
  endif
  switch (call)
    case 1
      h = t - data.tlast;
      data.tlast = t;
      data.steps++;
      now = time ();
      if (now - data.shown >= data.interval)
        data.shown = now;
        data = show (data, t, h, now);
      endif
    case 2
      if (data.width > 0)
        fputs (stdout, ["\r", blanks(data.width), "\r"]);
        fflush (stdout);
        data.width = 0;
      endif
  endswitch
endfunction

function data = show (data, t, h, now)
  done = 100 * (t - data.t0) / (data.tf - data.t0);
  line = sprintf ("hxode %5.1f%%  %7.1f s  %8d steps  h = %9.3e", done,
                  now - data.start, data.steps, abs (h));
  fputs (stdout, ["\r", line, blanks(max (0, data.width - numel (line)))]);
  fflush (stdout);
  data.width = max (data.width, numel (line));
endfunction
