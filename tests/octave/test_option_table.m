## The module's option table and linear-solver table as users meet them:
## the table query leaves registry and lock alone, every default of the
## table is the default the option readers apply, and every solver keyword
## answers as its row says.

%!function msg = init_message (options)
%!  ## The report that ends a first initialization with these options.
%!  msg = "";
%!  try
%!    hxg (1, @(t, y) -y, "BDF", "Newton", 0, 1, options);
%!  catch err
%!    msg = err.message;
%!  end_try_catch
%!endfunction

%!function out = solve_with (lmm, nls, options)
%!  ## A stiff linear system with weak coupling, solved to three output
%!  ## times; everything the module reports is returned for comparison.
%!  A = [-1 0.1 0; 0.1 -20 0.1; 0 0.1 -300];
%!  HalyxInit (@(t, y) A * y, lmm, nls, 0, [1; 1; 1], options);
%!  [s, t, y] = Halyx ([0.1 0.5 1]);
%!  out = {s, t, y, HalyxGetStats()};
%!  HalyxFree ();
%!endfunction

%!test
%! ## Without a registry the table is answered and none is created.
%! try, hxg (40); end_try_catch  # release any registry left by an earlier block
%! t = hxg (50);
%! assert (fieldnames (t)', {"name", "kind", "default", "structure", "problems", "results"});
%! assert (mislocked ("hxg"), false);
%! fail ("hxg (30)", "Illegal attempt to call before HalyxInit");

%!test
%! ## With a problem, and from inside one of its user functions, the table
%! ## leaves the problem and the lock as they are.
%! rows = numel (hxg (50));
%! HalyxInit (@(t, y) -y * (numel (hxg (50)) == rows), "BDF", "Newton", 0, 1);
%! assert (mislocked ("hxg"), true);
%! assert (numel (hxg (50)), rows);
%! assert (mislocked ("hxg"), true);
%! [s, t, y] = Halyx (1);
%! assert ([s, t], [0, 1]);
%! assert (y, exp (-1), 1e-2);
%! HalyxFree ();

%!test
%! ## Giving an option its default from the table changes nothing in what
%! ## the module computes or counts, for each linear solver that is built
%! ## and for functional iteration.
%! bases = {"BDF", "Newton", {"LinearSolver", "Dense"}
%!          "BDF", "Newton", {"LinearSolver", "Band"}
%!          "BDF", "Newton", {"LinearSolver", "GMRES"}
%!          "BDF", "Newton", {"LinearSolver", "BiCGStab"}
%!          "BDF", "Newton", {"LinearSolver", "TFQMR"}
%!          "Adams", "Functional", {}};
%! table = hxg (50);
%! table = table(! cellfun (@isempty, {table.default})
%!               & ismember ({table.structure}, {"integrator", "linear solver"}));
%! for b = 1:rows (bases)
%!   [lmm, nls, base] = bases{b, :};
%!   want = solve_with (lmm, nls, HalyxSetOptions (base{:}));
%!   for r = table(! ismember ({table.name}, base(1:2:end)))
%!     got = solve_with (lmm, nls, HalyxSetOptions (base{:}, r.name, r.default));
%!     assert (isequal (got, want), "%s with %s: the default of %s changes the solve",
%!             lmm, strjoin ([base(2:end), {nls}], " "), r.name);
%!   endfor
%! endfor

%!function out = solve_quad_with (qopts)
%!  ## The oscillator with its energy integral and a fast integrand, solved
%!  ## to three output times; everything the module reports is returned.
%!  HalyxInit (@(t, y) [y(2); -y(1)], "Adams", "Functional", 0, [1; 0]);
%!  HalyxQuadInit (@(t, y) [y' * y; cos(20 * t)], [0; 0], qopts);
%!  [s, t, y, yQ] = Halyx ([0.5 1 2]);
%!  out = {s, t, y, yQ, HalyxGetStats()};
%!  HalyxFree ();
%!endfunction

%!test
%! ## The same for the quadrature options, with error control off and on.
%! table = hxg (50);
%! table = table(! cellfun (@isempty, {table.default}) & strcmp ({table.structure}, "quadrature")
%!               & ! strcmp ({table.problems}, "backward"));
%! assert ({table.name}, {"ErrControl", "RelTol", "AbsTol"});
%! for base = {{}, {"ErrControl", true}}
%!   want = solve_quad_with (HalyxSetQuadOptions (base{1}{:}));
%!   for r = table(! ismember ({table.name}, base{1}(1:2:end)))
%!     got = solve_quad_with (HalyxSetQuadOptions (base{1}{:}, r.name, r.default));
%!     assert (isequal (got, want), "the quadrature default of %s changes the solve", r.name);
%!   endfor
%! endfor

%!function out = solve_sens_with (fsaopts)
%!  ## y' = -p .* y with its sensitivities by difference quotients on two of
%!  ## the three parameters, solved to three output times; everything the
%!  ## module reports is returned.
%!  opts = HalyxSetOptions ("UserData", struct ("p", [1 2 3]), "RelTol", 1e-6);
%!  HalyxInit (@(t, y, d) -d.p(:) .* y, "BDF", "Newton", 0, [1; 1; 1], opts);
%!  HalyxSensInit (2, [], zeros (3, 2), HalyxSetFSAOptions (fsaopts, "ParamField", "p",
%!                                                         "ParamList", [3 1]));
%!  [s, t, y, yS] = Halyx ([0.5 1 2]);
%!  out = {s, t, y, yS, HalyxGetStats()};
%!  HalyxFree ();
%!endfunction

%!test
%! ## The same for the sensitivity options, with each corrector.
%! table = hxg (50);
%! table = table(! cellfun (@isempty, {table.default}) & strcmp ({table.structure}, "sensitivity"));
%! assert ({table.name}, {"method", "DQtype", "DQparam", "ErrControl"});
%! for base = {{}, {"method", "Simultaneous"}}
%!   want = solve_sens_with (HalyxSetFSAOptions (base{1}{:}));
%!   for r = table(! ismember ({table.name}, base{1}(1:2:end)))
%!     got = solve_sens_with (HalyxSetFSAOptions (base{1}{:}, r.name, r.default));
%!     assert (isequal (got, want), "the sensitivity default of %s changes the solve", r.name);
%!   endfor
%! endfor

%!test
%! ## The default of a keyword option is one of its keywords: read with a
%! ## solver that reads it, it passes and the set-up succeeds.
%! table = hxg (50);
%! table = table(strcmp ({table.kind}, "keyword") & ! strcmp ({table.name}, "LinearSolver")
%!               & strcmp ({table.structure}, "linear solver"));
%! assert (numel (table) >= 3);
%! for r = table
%!   assert (init_message (HalyxSetOptions ("LinearSolver", "GMRES", r.name, r.default)), "");
%! endfor
%! HalyxFree ();

%!test
%! ## Each solver keyword: the built ones solve and name themselves in
%! ## "LSInfo" with their own counters; the others are refused by name.
%! cases = {"Dense", {"name", "njeD", "nfeD"}
%!          "Band", {"name", "njeB", "nfeB"}
%!          "Diag", {"name", "nfeDI"}
%!          "GMRES", {"name", "nli", "npe", "nps", "ncfl", "njeSG", "nfeSG"}
%!          "BiCGStab", {"name", "nli", "npe", "nps", "ncfl", "njeSG", "nfeSG"}
%!          "TFQMR", {"name", "nli", "npe", "nps", "ncfl", "njeSG", "nfeSG"}};
%! for k = 1:rows (cases)
%!   [ls, fields] = cases{k, :};
%!   opts = HalyxSetOptions ("LinearSolver", ls);
%!   if (isempty (fields))
%!     assert (init_message (opts),
%!             sprintf ("hxg: Error using ==> HalyxInit\nThe linear solver %s is not available in this build.", ls));
%!   else
%!     out = solve_with ("BDF", "Newton", opts);
%!     assert (out{1}, 0);
%!     assert (fieldnames (out{4}.LSInfo)', fields);
%!     assert (out{4}.LSInfo.name, ls);
%!     assert (out{4}.LSInfo.(fields{2}) > 0);
%!   endif
%! endfor
%! try, hxg (40); end_try_catch  # the last set-up may have left a registry

%!test
%! ## A function option that declares no outputs is called for its row's
%! ## number of results: none for the monitor, which then returns nothing
%! ## (asking this one for a result is an error).
%! opts = HalyxSetOptions ("MonitorFn", @(varargin) assert (true));
%! HalyxInit (@(t, y) -y, "BDF", "Newton", 0, 1, opts);
%! [s, t, y] = Halyx (1);
%! assert ([s, t], [0, 1]);
%! HalyxFree ();

## A structure made by HalyxSetOptions is taken as it is; any other one is
## completed and its names put right, in the table's order.
%!test
%! jac = @(t, y, fy) -1;
%! o = HalyxSetOptions ("reltol", 1e-6, "JACOBIANFN", jac);
%! names = fieldnames (o);
%! assert ({o.RelTol, o.JacobianFn}, {1e-6, jac});
%! assert (HalyxSetOptions (o), o);
%! assert (fieldnames (HalyxSetOptions (o, "AbsTol", 1e-9)), names);
%! assert (HalyxSetOptions (o, "AbsTol", 1e-9).AbsTol, 1e-9);
%! backwards = cell2struct (struct2cell (o)(end:-1:1), names(end:-1:1), 1);
%! assert (fieldnames (HalyxSetOptions (backwards)), names);
%! assert (HalyxSetOptions (backwards), o);
%! part = HalyxSetOptions (struct ("abstol", 1e-9, "MAXNUMSTEPS", 7));
%! assert (fieldnames (part), names);
%! assert ({part.AbsTol, part.MaxNumSteps, part.RelTol}, {1e-9, 7, []});

## Empty values of function options, of any kind, count as not given:
## the Jacobian comes from difference quotients.
%!test
%! for empty = {{}, "", sparse(0, 0), zeros(0, 3)}
%!   o = HalyxSetOptions ("RootsFn", empty{1}, "JacobianFn", empty{1}, "NumRoots", 0);
%!   HalyxInit (@(t, y) -y, "BDF", "Newton", 0, 1, o);
%!   [status, t, y] = Halyx (1);
%!   st = HalyxGetStats ();
%!   HalyxFree ();
%!   assert ([status, t], [0, 1]);
%!   assert (st.LSInfo.nfeD > 0);
%!   assert (y, exp (-1), 1e-2);
%! endfor
