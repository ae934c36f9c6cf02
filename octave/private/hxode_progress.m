## -*- texinfo -*-
## @deftypefn  {} {@var{data} =} hxode_progress ("start", @var{t0}, @var{tf})
## @deftypefnx {} {@var{data} =} hxode_progress ("show", @var{t}, @var{h}, @var{steps}, @var{data})
## @deftypefnx {} {} hxode_progress ("end", @var{data})
## @deftypefnx {} {@var{data} =} hxode_progress (@var{call}, @var{t}, @var{y}, @var{yQ}, @var{yS}, @var{data})
## The progress display of @code{hxode} on one terminal line.
##
## "start" makes the display's data for a solve from @var{t0} to @var{tf};
## @code{@var{data}.due} is the time (from @code{time ()}) of the first
## update.  "show" rewrites the line with the fraction of the interval done,
## the elapsed time, the steps and the last step size @var{h}, and sets the
## next due time @code{interval} seconds later, so that a step pays one
## clock reading between updates.  "end" clears the line.
##
## The last form is a HALYXS monitor ("MonitorFn", with the data of
## "start" as "MonitorData"): called by the module after every internal
## step (@var{call} 1), it counts the steps and shows them when due; at the
## end of monitoring (@var{call} 2) it clears the line.
## @end deftypefn
function data = hxode_progress (what, varargin)
  if (isnumeric (what))
    data = monitor (what, varargin{1}, varargin{end});
    return;
  endif
  switch (what)
    case "start"
      now = time ();
      data = struct ("t0", varargin{1}, "tf", varargin{2}, "start", now, "due", now,
                     "interval", 0.25, "width", 0, "steps", 0, "tlast", varargin{1});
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

function data = monitor (call, t, data)
  switch (call)
    case 1
      data.steps++;
      if (time () >= data.due)
        data = hxode_progress ("show", t, t - data.tlast, data.steps, data);
      endif
      data.tlast = t;
    case 2
      hxode_progress ("end", data);
      data.width = 0;
  endswitch
endfunction
