## -*- texinfo -*-
## @deftypefn {} {} hxg_leak_cycle (@var{kind}, @var{k})
## One cycle of the leak checks: with @var{kind} "solve", a set-up, solve,
## statistics and release of a problem with N = 100, user data of 800 kB,
## a root function, a monitor and two quadratures under error control
## (through the module itself for odd
## @var{k}, through the front-end functions otherwise, there with GMRES and
## a preconditioner whose setup returns new user data every other time); with @var{kind}
## "fail", one of five failing calls chosen by @var{k}: an option refused
## after user functions were stored, a right-hand side that raises an error
## in the middle of a step, a Jacobian of the wrong size, a monitor that
## fails after a few steps followed by a failed re-initialization, and a
## bad input of the module; with @var{kind} "adjoint", a checkpointed
## forward solve, two backward problems (one with a dense Jacobian, the
## other with the band solver or functional iteration) solved together
## and released, every third one with a backward function that raises an
## error half-way; with @var{kind} "sens", a solve with two forward
## sensitivities of a problem with N = 100 and a parameter field in user
## data of 800 kB, by difference quotients (the right-hand side returning
## new user data every other cycle) or by a sensitivity function, which
## raises an error half-way in one cycle of three, and released after the
## switch that turns them off and a re-initialization.  The errors are
## expected and not reported.
## @end deftypefn
function hxg_leak_cycle (kind, k)
  n = 100;
  data = ones (1e5, 1);
  if (strcmp (kind, "solve"))
    solve_cycle (k, n, data);
  elseif (strcmp (kind, "adjoint"))
    adjoint_cycle (k, n, data);
  elseif (strcmp (kind, "sens"))
    sens_cycle (k, n, data);
  else
    failing_cycle (k, n, data);
  endif
endfunction

function solve_cycle (k, n, data)
  opts = struct ("RelTol", 1e-6, "AbsTol", 1e-8, "UserData", data,
                 "NumRoots", 1, "RootsFn", @(t, y, d) y(1) - 1e-3,
                 "MonitorFn", @(varargin) [], "MonitorData", 1);
  qopts = struct ("ErrControl", true, "RelTol", 1e-6, "AbsTol", [1e-8; 1e-8]);
  if (mod (k, 2))
    hxg (1, @(t, y, d) -y, "BDF", "Newton", 0, ones (n, 1), opts);
    hxg (2, @(t, y, d) y(1:2), [0; 0], qopts);
    [s, t, y, yQ] = hxg (20, 1, "Normal");
    hxg (30);
    hxg (40);
  else
    opts.LinearSolver = "GMRES";
    opts.PrecType = "Left";
    opts.PrecSetupFn = @krylov_pset;
    opts.PrecSolveFn = @(t, y, fy, r, d) r;
    HalyxInit (@(t, y, d) -y, "BDF", "Newton", 0, ones (n, 1), opts);
    HalyxQuadInit (@(t, y, d) y(1:2), [0; 0], qopts);
    [s, t, y, yQ] = Halyx (1);
    HalyxGetStats ();
    HalyxFree ();
  endif
  assert (s == 0 && abs (y(1) - exp (-1)) < 1e-4 && abs (yQ(1) - 1 + exp (-1)) < 1e-4);
endfunction

function [jcur, flag, d] = krylov_pset (t, y, fy, jok, gamma, d)
  jcur = ! jok;
  flag = 0;
  if (jcur)
    d = d + 0;   # a new value the module takes over
  else
    d = [];
  endif
endfunction

function failing_cycle (k, n, data)
  base = {"RelTol", 1e-6, "AbsTol", 1e-8, "UserData", data};
  function out = stop_at (out, m)
    calls += 1;
    if (calls == m)
      error ("test:stop", "stopped");
    endif
  endfunction
  try
    switch (mod (k, 5))
      case 0
        HalyxInit (@(t, y, d) -y, "BDF", "Newton", 0, ones (n, 1),
                   HalyxSetOptions (base{:}, "MonitorFn", @(varargin) [], "MaxOrder", 9));
      case 1
        HalyxInit (@(t, y, d) stop_at (-y, 7), "BDF", "Newton", 0, ones (n, 1),
                   HalyxSetOptions (base{:}));
        Halyx (1);
      case 2
        HalyxInit (@(t, y, d) -y, "BDF", "Newton", 0, ones (n, 1),
                   HalyxSetOptions (base{:}, "JacobianFn", @(t, y, fy, d) -eye (3)));
        Halyx (1);
      case 3
        HalyxInit (@(t, y, d) -y, "BDF", "Newton", 0, ones (n, 1),
                   HalyxSetOptions (base{:}, "MonitorFn", @(varargin) stop_at ([], 4),
                                    "MonitorData", data));
        try
          Halyx (1);
        end_try_catch
        HalyxReInit (0, ones (n, 1), HalyxSetOptions (base{:}, "MinStep", 2, "MaxStep", 1));
      case 4
        hxg (1, @(t, y, d) -y, "BDF", "Newton", 0, zeros (n, 0), struct ("UserData", data));
    endswitch
  end_try_catch
endfunction

function adjoint_cycle (k, n, data)
  opts = struct ("RelTol", 1e-6, "AbsTol", 1e-8, "UserData", data);
  interp = {"Hermite", "Polynomial"}{1 + mod (k, 2)};
  HalyxInit (@(t, y, d) -y, "BDF", "Newton", 0, ones (n, 1), opts);
  HalyxAdjInit (5, interp);
  Halyx (1);
  HalyxGet ("CheckPoints");
  fB = @(t, y, yB, d) yB;
  if (mod (k, 3) == 0)
    fB = @(t, y, yB, d) error ("leak:fB", "backward function stopped");
  endif
  optsB = setfield (opts, "JacobianFn", @(t, y, yB, fyB, d) eye (n));
  HalyxInitB (fB, "BDF", "Newton", 1, ones (n, 1), optsB);
  optsB = struct ("UserData", data, "LinearSolver", "Band", "UpperBwidth", 1, "LowerBwidth", 1);
  nls = {"Newton", "Functional"}{1 + mod (k, 2)};
  HalyxInitB (@(t, y, yB, d) yB, "Adams", nls, 1, ones (n, 1), optsB);
  try
    HalyxB ([0.5 0]);
    HalyxGetStatsB (1);
  catch
  end_try_catch
  HalyxFree ();
endfunction

function sens_cycle (k, n, data)
  d = struct ("p", [1 2], "big", data);
  opts = struct ("RelTol", 1e-6, "AbsTol", 1e-8, "UserData", d);
  if (mod (k, 2))
    f = {@(t, y, d) deal(-d.p(1) * y - d.p(2), 0, d), 3};
    fS = [];
    fsaopts = HalyxSetFSAOptions ("ParamField", "p", "DQtype", "Forward");
  else
    f = @(t, y, d) -d.p(1) * y - d.p(2);
    fS = @(t, y, yd, yS, d) -d.p(1) * yS - [y, ones(size (y))];
    if (mod (k, 3) == 0)
      fS = @(t, y, yd, yS, d) error ("leak:fS", "sensitivity function stopped");
    endif
    fsaopts = HalyxSetFSAOptions ("method", "Simultaneous");
  endif
  HalyxInit (f, "BDF", "Newton", 0, ones (n, 1), opts);
  HalyxSensInit (2, fS, zeros (n, 2), fsaopts);
  try
    [s, t, y, yS] = Halyx ([0.5 1]);
    HalyxGetStats ();
    HalyxSensToggleOff ();
    HalyxReInit (0, ones (n, 1), opts);
    HalyxSensReInit (zeros (n, 2), fsaopts);
  catch
  end_try_catch
  HalyxFree ();
endfunction
