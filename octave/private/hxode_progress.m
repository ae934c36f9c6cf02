## -*- texinfo -*-
## @deftypefn  {} {@var{data} =} hxode_progress ("start", @var{t0}, @var{tf})
## @deftypefnx {} {@var{data} =} hxode_progress ("show", @var{t}, @var{h}, @var{steps}, @var{data})
## @deftypefnx {} {} hxode_progress ("end", @var{data})
## The progress display of @code{hxode} on one terminal line.
##
## "start" makes the display's data for a solve from @var{t0} to @var{tf};
## @code{@var{data}.due} is the time (from @code{time ()}) of the first
## update.  "show" rewrites the line with the fraction of the interval done,
## the elapsed time, the steps and the last step size @var{h}, and sets the
## next due time @code{interval} seconds later, so that the step loop pays
## one clock reading per step between updates.  "end" clears the line.
## @end deftypefn
function data = hxode_progress (what, varargin)
  switch (what)
    case "start"
      now = time ();
      data = struct ("t0", varargin{1}, "tf", varargin{2}, "start", now, "due", now,
                     "interval", 0.25, "width", 0);
    case "show"
      [t, h, steps, data] = varargin{:};
      now = time ();
      done = 100 * (t - data.t0) / (data.tf - data.t0);
      line = sprintf ("hxode %5.1f%%  %7.1f s  %8d steps  h = %9.3e", done,
                      now - data.start, steps, abs (h));
      fputs (stdout, ["\r", line, blanks(max (0, data.width - numel (line)))]);
      fflush (stdout);
      data.width = max (data.width, numel (line));
      data.due = now + data.interval;
    case "end"
      data = varargin{1};
      if (data.width > 0)
        fputs (stdout, ["\r", blanks(data.width), "\r"]);
        fflush (stdout);
      endif
  endswitch
endfunction
