## Gradients of g(y(T)) = c' * y(T) with respect to y0 from the adjoint
## method: yB' = -J(t, y)' * yB from yB(T) = c gives the gradient yB(0).
## They are checked against a known answer and against central
## differences of tight forward solves; then the corrector options of a
## backward problem, the checkpoint list, several backward problems at
## once, and the refused backward solves.

%!function p = linear_problem ()
%!  A = [-1 0.5 0; 0.2 -2 0.3; 0 0.1 -0.5];
%!  p.f = @(t, y) A * y;
%!  p.fB = @(t, y, yB) -A' * yB;
%!  p.jacB = @(t, y, yB, fyB) -A';
%!  p.y0 = [1; 2; -1];
%!  p.T = 2;
%!  p.c = [1; -1; 2];
%!  p.exact = expm (A * p.T)' * p.c;
%!endfunction

%!function p = robertson_problem ()
%!  k = [0.04, 1e4, 3e7];
%!  J = @(y) [-k(1), k(2)*y(3), k(2)*y(2); k(1), -k(2)*y(3) - 2*k(3)*y(2), -k(2)*y(2); 0, 2*k(3)*y(2), 0];
%!  p.f = @(t, y) [-k(1)*y(1) + k(2)*y(2)*y(3); k(1)*y(1) - k(2)*y(2)*y(3) - k(3)*y(2)^2; k(3)*y(2)^2];
%!  p.fB = @(t, y, yB) -J(y)' * yB;
%!  p.jacB = @(t, y, yB, fyB) -J(y)';
%!  p.y0 = [1; 0; 0];
%!  p.T = 4;
%!  p.c = [1; 0; 0];
%!  p.exact = [];
%!endfunction

%!function yT = forward_end (p, y0)
%!  HalyxInit (p.f, "BDF", "Newton", 0, y0, HalyxSetOptions ("RelTol", 1e-11, "AbsTol", 1e-14));
%!  [~, ~, yT] = Halyx (p.T);
%!endfunction

%!function g = finite_differences (p)
%!  g = zeros (size (p.y0));
%!  for i = 1:numel (p.y0)
%!    d = zeros (size (p.y0));
%!    d(i) = 1e-5;
%!    g(i) = p.c' * (forward_end (p, p.y0 + d) - forward_end (p, p.y0 - d)) / 2e-5;
%!  endfor
%!  HalyxFree ();
%!endfunction

%!function [g, nck, st] = adjoint_gradient (p, interp, solver, Nd)
%!  opts = HalyxSetOptions ("RelTol", 1e-9, "AbsTol", 1e-12);
%!  HalyxInit (p.f, "BDF", "Newton", 0, p.y0, opts);
%!  HalyxAdjInit (Nd, interp);
%!  Halyx (p.T);
%!  optsB = HalyxSetOptions (opts, solver{:});
%!  idxB = HalyxInitB (p.fB, "BDF", "Newton", p.T, p.c, optsB);
%!  [status, t, g] = HalyxB (0);
%!  assert ([status, t], [0, 0]);
%!  nck = numel (HalyxGet ("CheckPoints"));
%!  st = HalyxGetStatsB (idxB);
%!  HalyxFree ();
%!endfunction

%!function Jb = band_of (J, m)
%!  ## The band layout with m upper and lower diagonals: Jb(m+1+i-j, j) = J(i, j).
%!  n = columns (J);
%!  Jb = zeros (2 * m + 1, n);
%!  for j = 1:n
%!    for i = max (1, j - m):min (n, j + m)
%!      Jb(m + 1 + i - j, j) = J(i, j);
%!    endfor
%!  endfor
%!endfunction

%!function name = solver_name (band)
%!  names = {"Dense", "Band"};
%!  name = names{1 + band};
%!endfunction

%!function yBd = fail_if (fail, yBd)
%!  if (fail)
%!    error ("mine:fB", "fB failed on purpose");
%!  endif
%!endfunction

%!test
%! ## Both problems, both interpolations, dense and band solvers, with and
%! ## without a backward Jacobian.
%! problems = {linear_problem(), robertson_problem()};
%! fd = cellfun (@finite_differences, problems, "UniformOutput", false);
%! ## problem, interpolation, backward linear solver, Nd
%! cases = {
%!   1, "Hermite", {}, 10
%!   1, "Polynomial", {"LinearSolver", "Band", "UpperBwidth", 2, "LowerBwidth", 2}, 7
%!   2, "Hermite", {}, 50
%!   2, "Polynomial", {}, 25
%!   2, "Hermite", {"LinearSolver", "Band", "UpperBwidth", 2, "LowerBwidth", 2}, 40
%!   2, "Polynomial", {"JacobianFn", problems{2}.jacB}, 30
%!   1, "Hermite", {"LinearSolver", "Band", "UpperBwidth", 2, "LowerBwidth", 2, "JacobianFn", @(t, y, yB, fyB) band_of (problems{1}.jacB (t, y, yB, fyB), 2)}, 10
%! };
%! for k = 1:rows (cases)
%!   [ip, interp, solver, Nd] = cases{k, :};
%!   p = problems{ip};
%!   [g, nck, st] = adjoint_gradient (p, interp, solver, Nd);
%!   assert (g, fd{ip}, 1e-5 * max (1, norm (fd{ip}, Inf)));
%!   if (! isempty (p.exact))
%!     assert (g, p.exact, 1e-6 * norm (p.exact, Inf));
%!   endif
%!   assert (nck > 1 && st.nst > 0);
%!   band = any (strcmp (solver, "Band"));
%!   assert (st.LSInfo.name, solver_name (band));
%! endfor

%!test
%! ## A backward problem takes the corrector and Newton set-up options of
%! ## its own option structure, and keeps its gradient.
%! p = robertson_problem ();
%! [gd, ~, d] = adjoint_gradient (p, "Hermite", {}, 50);
%! ## Iterations beyond the first of each attempt.
%! second = @(st) st.nni - st.nst - st.netf - st.ncfn;
%! cases = {
%!   {"NewtonSetupPeriod", 1}, @(st) st.nsetups >= st.nst && d.nsetups < d.nst
%!   {"NonlinConvCoef", 1e-3}, @(st) st.nni / st.nst > 1.3 * d.nni / d.nst
%!   {"JacobianMaxAge", 0, "NonlinConvCoef", 1, "NewtonSetupRate", 0.1}, ...
%!     @(st) second (st) < second (d) / 20
%! };
%! for k = 1:rows (cases)
%!   [opts, effect] = cases{k, :};
%!   [g, ~, st] = adjoint_gradient (p, "Hermite", opts, 50);
%!   assert (effect (st), "%s: no effect", opts{1});
%!   assert (g, gd, 1e-5 * norm (gd, Inf));
%! endfor

%!test
%! ## The checkpoint list: the initial checkpoint first, intervals that join,
%! ## Nd steps apart, the last one ending at the end of the forward pass.
%! p = robertson_problem ();
%! HalyxInit (p.f, "BDF", "Newton", 0, p.y0, HalyxSetOptions ("RelTol", 1e-6, "AbsTol", 1e-9));
%! HalyxAdjInit (20, "Hermite");
%! assert (numel (HalyxGet ("CheckPoints")), 0);
%! Halyx (p.T);
%! ck = HalyxGet ("CheckPoints");
%! st = HalyxGetStats ();
%! assert (ck(1).t0, 0);
%! assert (ck(1).nstep, 0);
%! assert (diff ([ck.nstep]), 20 * ones (1, numel (ck) - 1));
%! assert ([ck(2:end).t0], [ck(1:end-1).t1]);
%! assert (ck(end).t1, st.tcur);
%! assert (numel (ck), floor (st.nst / 20) + 1);
%! ## A new forward pass after HalyxAdjReInit starts a new list.
%! HalyxReInit (0, p.y0);
%! HalyxAdjReInit ();
%! Halyx (p.T / 100);
%! ck2 = HalyxGet ("CheckPoints");
%! HalyxFree ();
%! assert (numel (ck2) < numel (ck));
%! assert ([ck2(1).t0, ck2(1).nstep], [0, 0]);

%!test
%! ## Two backward problems solved together: cell outputs by index, each
%! ## with the gradient of its own c.
%! p = linear_problem ();
%! opts = HalyxSetOptions ("RelTol", 1e-9, "AbsTol", 1e-12);
%! HalyxInit (p.f, "BDF", "Newton", 0, p.y0, opts);
%! HalyxAdjInit (15, "Polynomial");
%! Halyx (p.T);
%! c2 = [0; 1; 0];
%! i1 = HalyxInitB (p.fB, "BDF", "Newton", p.T, p.c, opts);
%! i2 = HalyxInitB (p.fB, "Adams", "Functional", p.T, c2, opts);
%! [status, t, yB] = HalyxB ([1 0]);
%! st2 = HalyxGetStatsB (i2);
%! HalyxFree ();
%! assert ([i1, i2, status], [0, 1, 0]);
%! assert (size (yB), [2 1]);
%! assert (t{2}, [1 0], 1e-12);
%! assert (yB{1}(:, 2), p.exact, 1e-6 * norm (p.exact, Inf));
%! assert (yB{2}(:, 2), expm (p.T * [-1 0.5 0; 0.2 -2 0.3; 0 0.1 -0.5])' * c2, 1e-6);
%! assert (isempty (st2.LSInfo));

%!function msg = backward_error (call)
%!  try
%!    call ();
%!    msg = "";
%!  catch err
%!    msg = err.message;
%!  end_try_catch
%!endfunction

%!test
%! ## A backward solve before the forward pass, or from beyond its end, is
%! ## refused; the problem stays usable.
%! ## A backward problem before the adjoint set-up is refused and leaves
%! ## nothing behind.
%! p = linear_problem ();
%! HalyxInit (p.f, "BDF", "Newton", 0, p.y0);
%! assert (backward_error (@() HalyxInitB (p.fB, "BDF", "Newton", p.T, p.c)), "Error using ==> HalyxCreateB\nIllegal attempt to call before calling HalyxAdjMalloc.");
%! HalyxAdjInit (10, "Hermite");
%! assert (HalyxInitB (p.fB, "BDF", "Newton", p.T, p.c), 0);
%! assert (backward_error (@() HalyxB (0)), "Error using ==> HalyxB\nIllegal attempt to call before calling HalyxF.");
%! Halyx (p.T);
%! assert (backward_error (@() HalyxB (p.T + 1)), "Error using ==> HalyxB\ntout value in wrong direction.");
%! [status, t] = HalyxB (0);
%! HalyxFree ();
%! assert ([status, t], [0, 0]);

%!test
%! ## A backward function that raises an error: the error reaches the caller
%! ## and the backward problem can be restarted and solved.
%! p = linear_problem ();
%! fB = @(t, y, yB, d) fail_if (d, -[-1 0.2 0; 0.5 -2 0.1; 0 0.3 -0.5] * yB);
%! HalyxInit (p.f, "BDF", "Newton", 0, p.y0, HalyxSetOptions ("RelTol", 1e-9, "AbsTol", 1e-12));
%! HalyxAdjInit (10, "Hermite");
%! Halyx (p.T);
%! optsB = @(fail) HalyxSetOptions ("RelTol", 1e-9, "AbsTol", 1e-12, "UserData", fail);
%! idxB = HalyxInitB (fB, "BDF", "Newton", p.T, p.c, optsB (true));
%! try
%!   HalyxB (0);
%!   error ("no error");
%! catch err
%!   assert (err.identifier, "mine:fB");
%! end_try_catch
%! HalyxReInitB (idxB, p.T, p.c, optsB (false));
%! [status, t, g] = HalyxB (0);
%! HalyxFree ();
%! assert (status, 0);
%! assert (g, p.exact, 1e-6 * norm (p.exact, Inf));

%!test
%! ## Faulty backward callbacks: a clear message or the user's error, after
%! ## which a new set-up gives the right gradient.
%! p = linear_problem ();
%! opts = HalyxSetOptions ("RelTol", 1e-9, "AbsTol", 1e-12);
%! band = {"LinearSolver", "Band", "UpperBwidth", 2, "LowerBwidth", 2, "JacobianFn"};
%! ## fB, backward options, identifier, message pattern
%! cases = {
%!   @(t, y, yB) [1; 2], {}, "halyxs:HalyxB", "backward right-hand side function returned"
%!   @(t, y, yB) NaN (3, 1), {}, "halyxs:HalyxB", "backward right-hand side function"
%!   @(t, y, yB) error ("mine:fB", "stop"), {}, "mine:fB", "stop"
%!   p.fB, {"JacobianFn", @(t, y, yB, fyB) eye (2)}, "halyxs:HalyxB", "backward Jacobian function returned"
%!   p.fB, [band, {@(t, y, yB, fyB) eye (3)}], "halyxs:HalyxB", "backward band Jacobian function returned"
%! };
%! for k = 1:rows (cases)
%!   [fB, extra, id, pattern] = cases{k, :};
%!   HalyxInit (p.f, "BDF", "Newton", 0, p.y0, opts);
%!   HalyxAdjInit (10, "Hermite");
%!   Halyx (p.T);
%!   HalyxInitB (fB, "BDF", "Newton", p.T, p.c, HalyxSetOptions (opts, extra{:}));
%!   try
%!     HalyxB (0);
%!     error ("no error in case %d", k);
%!   catch err
%!     assert (err.identifier, id);
%!     assert (! isempty (regexp (err.message, pattern, "once")), err.message);
%!   end_try_catch
%!   [g, nck] = adjoint_gradient (p, "Hermite", {}, 10);
%!   assert (g, p.exact, 1e-6 * norm (p.exact, Inf));
%! endfor

%!test
%! ## Forward and backward solves step by step: "OneStep" stops after one
%! ## internal step inside the interval, and the gradient is the same.
%! p = linear_problem ();
%! opts = HalyxSetOptions ("RelTol", 1e-9, "AbsTol", 1e-12);
%! HalyxInit (p.f, "BDF", "Newton", 0, p.y0, opts);
%! HalyxAdjInit (10, "Hermite");
%! t = 0;
%! while (t < p.T)
%!   [~, t] = Halyx (p.T, "OneStep");
%! endwhile
%! HalyxInitB (p.fB, "BDF", "Newton", p.T, p.c, opts);
%! [s1, t1] = HalyxB (0, "OneStep");
%! [s2, t2, g] = HalyxB (0);
%! HalyxFree ();
%! assert ([s1, s2, t2], [0, 0, 0]);
%! assert (t1 > 0 && t1 < p.T);
%! assert (g, p.exact, 1e-6 * norm (p.exact, Inf));

%!test
%! ## A backward problem whose set-up failed half-way keeps its index and is
%! ## not solved until a re-initialization completes it.
%! p = linear_problem ();
%! opts = HalyxSetOptions ("RelTol", 1e-9, "AbsTol", 1e-12);
%! HalyxInit (p.f, "BDF", "Newton", 0, p.y0, opts);
%! HalyxAdjInit (10, "Hermite");
%! Halyx (p.T);
%! msg = backward_error (@() HalyxInitB (p.fB, "BDF", "Newton", p.T, p.c, HalyxSetOptions (opts, "LinearSolver", "GMRES", "PrecModule", "BBDPre")));
%! assert (msg, "Error using ==> HalyxInitB/HalyxReInitB\nGlocalFn required for BBD preconditioner.");
%! msg = backward_error (@() HalyxB (0));
%! assert (msg, "Error using ==> HalyxB\nThe last initialization of backward problem 0 failed; call HalyxReInitB before HalyxB.");
%! assert (HalyxReInitB (0, p.T, p.c, HalyxSetOptions (opts, "LinearSolver", "Dense")), 0);
%! [status, t, g] = HalyxB (0);
%! HalyxFree ();
%! assert ([status, t], [0, 0]);
%! assert (g, p.exact, 1e-6 * norm (p.exact, Inf));

%!function p = robertson_parameters ()
%!  ## Robertson kinetics with the rate constants as parameters; G = y1(T)
%!  ## and its gradient with respect to k, which a backward quadrature of
%!  ## -fp' * yB gives (fp = df/dk).
%!  p.k = [0.04, 1e4, 3e7];
%!  p.f = @(t, y, k) [-k(1)*y(1) + k(2)*y(2)*y(3); k(1)*y(1) - k(2)*y(2)*y(3) - k(3)*y(2)^2; k(3)*y(2)^2];
%!  p.J = @(y, k) [-k(1), k(2)*y(3), k(2)*y(2); k(1), -k(2)*y(3) - 2*k(3)*y(2), -k(2)*y(2); 0, 2*k(3)*y(2), 0];
%!  p.fp = @(y) [-y(1), y(2)*y(3), 0; y(1), -y(2)*y(3), -y(2)^2; 0, 0, y(2)^2];
%!  p.y0 = [1; 0; 0];
%!  p.T = 4;
%!endfunction

%!function g = parameter_differences (p, c)
%!  ## Central differences of c' * y(T) over tight solutions, one column per c.
%!  g = zeros (3, columns (c));
%!  tight = HalyxSetOptions ("RelTol", 1e-11, "AbsTol", 1e-15, "MaxNumSteps", 1e5);
%!  for i = 1:3
%!    d = zeros (1, 3);
%!    d(i) = 1e-5 * p.k(i);
%!    HalyxInit (@(t, y) p.f (t, y, p.k + d), "BDF", "Newton", 0, p.y0, tight);
%!    [~, ~, up] = Halyx (p.T);
%!    HalyxInit (@(t, y) p.f (t, y, p.k - d), "BDF", "Newton", 0, p.y0, tight);
%!    [~, ~, down] = Halyx (p.T);
%!    g(i, :) = c' * (up - down) / (2 * d(i));
%!  endfor
%!  HalyxFree ();
%!endfunction

%!function g = parameter_sensitivities (p, c)
%!  ## c' * dy(T)/dk from forward sensitivities at tight tolerances.
%!  HalyxInit (@(t, y) p.f (t, y, p.k), "BDF", "Newton", 0, p.y0, HalyxSetOptions ("RelTol", 1e-10, "AbsTol", 1e-14, "MaxNumSteps", 1e5));
%!  HalyxSensInit (3, @(t, y, yd, yS) p.J (y, p.k) * yS + p.fp (y), zeros (3), HalyxSetFSAOptions ("ParamScales", p.k));
%!  [~, ~, ~, yS] = Halyx (p.T);
%!  HalyxFree ();
%!  g = (c' * yS)';
%!endfunction

%!function idxB = parameter_backward (p, c, optsB, qopts)
%!  idxB = HalyxInitB (@(t, y, yB) -p.J (y, p.k)' * yB, "BDF", "Newton", p.T, c, optsB);
%!  HalyxQuadInitB (idxB, @(t, y, yB) -p.fp (y)' * yB, zeros (3, 1), qopts);
%!endfunction

%!function ok = near (g, ref, rtol)
%!  ok = all (abs (g - ref) <= rtol * abs (ref) + 1e-12 * norm (ref, Inf));
%!endfunction

%!test
%! ## Gradients with respect to the rate constants from a backward
%! ## quadrature, both interpolations, dense and band backward solvers,
%! ## with and without quadrature error control.
%! p = robertson_parameters ();
%! c = [1; 0; 0];
%! fd = parameter_differences (p, c);
%! fs = parameter_sensitivities (p, c);
%! assert (near (fs, fd, 1e-4));
%! band = {"LinearSolver", "Band", "UpperBwidth", 2, "LowerBwidth", 2};
%! errcon = {"ErrControl", true, "RelTol", 1e-8, "AbsTol", 1e-12};
%! ## interpolation, Nd, backward linear solver, quadrature options
%! cases = {
%!   "Hermite", 40, {}, {}
%!   "Polynomial", 25, {}, errcon
%!   "Hermite", 30, band, errcon
%!   "Polynomial", 50, band, {}
%! };
%! opts = HalyxSetOptions ("RelTol", 1e-9, "AbsTol", 1e-13);
%! for k = 1:rows (cases)
%!   [interp, Nd, solver, qopts] = cases{k, :};
%!   HalyxInit (@(t, y) p.f (t, y, p.k), "BDF", "Newton", 0, p.y0, opts);
%!   HalyxAdjInit (Nd, interp);
%!   Halyx (p.T);
%!   idxB = parameter_backward (p, c, HalyxSetOptions (opts, solver{:}), HalyxSetQuadOptions (qopts{:}));
%!   [status, t, yB, g] = HalyxB ([p.T / 2, 0]);
%!   st = HalyxGetStatsB (idxB);
%!   HalyxFree ();
%!   assert ([status, t], [0, p.T / 2, 0]);
%!   assert (size (g), [3 2]);
%!   assert (near (g(:, 2), fd, 1e-4), "case %d: %s", k, mat2str (g(:, 2) ./ fd - 1, 3));
%!   assert (near (g(:, 2), fs, 1e-5), "case %d: %s", k, mat2str (g(:, 2) ./ fs - 1, 3));
%!   assert (st.QuadInfo.nfQe > 0 && isempty (st.QuadInfo.netfQ) == 0);
%!   assert (st.LSInfo.name, solver_name (! isempty (solver)));
%! endfor

%!test
%! ## Two backward problems with quadratures solved together: one cell
%! ## per problem; then a second pair where only the first has quadratures,
%! ## whose other cell is empty.
%! p = robertson_parameters ();
%! C = [1 0; 0 0; 0 1];
%! fd = parameter_differences (p, C);
%! opts = HalyxSetOptions ("RelTol", 1e-9, "AbsTol", 1e-13);
%! HalyxInit (@(t, y) p.f (t, y, p.k), "BDF", "Newton", 0, p.y0, opts);
%! HalyxAdjInit (30, "Polynomial");
%! Halyx (p.T);
%! i1 = parameter_backward (p, C(:, 1), opts, []);
%! i2 = parameter_backward (p, C(:, 2), HalyxSetOptions (opts, "LinearSolver", "Band", "UpperBwidth", 2, "LowerBwidth", 2), []);
%! [status, t, yB, yQB] = HalyxB ([1 0]);
%! assert ([i1, i2, status], [0, 1, 0]);
%! assert (size (yQB), [2 1]);
%! assert (size (yQB{2}), [3 2]);
%! assert (near (yQB{1}(:, 2), fd(:, 1), 1e-4));
%! assert (near (yQB{2}(:, 2), fd(:, 2), 1e-4));
%! HalyxInit (@(t, y) p.f (t, y, p.k), "BDF", "Newton", 0, p.y0, opts);
%! HalyxAdjInit (30, "Hermite");
%! Halyx (p.T);
%! parameter_backward (p, C(:, 1), opts, []);
%! HalyxInitB (@(t, y, yB) -p.J (y, p.k)' * yB, "BDF", "Newton", p.T, C(:, 2), opts);
%! [status, t, yB, yQB] = HalyxB (0);
%! HalyxFree ();
%! assert (status, 0);
%! assert (near (yQB{1}, fd(:, 1), 1e-4));
%! assert (isempty (yQB{2}) && size (yQB{2}, 1) == 0);
%! assert (near (yB{2}, yB{2}, 0) && numel (yB{2}) == 3);

%!function record_monitor (call, idxB, t, yB, yQB)
%!  global hxg_test_monitor_calls
%!  q = zeros (1, 3);
%!  q(1:numel (yQB)) = yQB;
%!  hxg_test_monitor_calls(end+1, :) = [call, idxB, t, numel(yB), q];
%!endfunction

%!test
%! ## A monitored backward problem: its monitor sees the start at tB0,
%! ## every step with falling times and the quadratures, and the end at
%! ## the release; the outputs are those of the same solve unmonitored.
%! global hxg_test_monitor_calls
%! hxg_test_monitor_calls = zeros (0, 7);
%! p = robertson_parameters ();
%! opts = HalyxSetOptions ("RelTol", 1e-8, "AbsTol", 1e-12);
%! results = cell (1, 2);
%! for monitored = [false true]
%!   HalyxInit (@(t, y) p.f (t, y, p.k), "BDF", "Newton", 0, p.y0, opts);
%!   HalyxAdjInit (30, "Hermite");
%!   Halyx (p.T);
%!   optsB = opts;
%!   if (monitored)
%!     optsB = HalyxSetOptions (opts, "MonitorFn", @record_monitor);
%!   endif
%!   idxB = parameter_backward (p, [1; 0; 0], optsB, []);
%!   [status, t, yB, yQB] = HalyxB ([2 1 0]);
%!   ## The monitored solve's last single step ends on the stop time of the
%!   ## oldest interval, which its status reports.
%!   assert (status >= 0);
%!   assert (t, [2, 1, 0]);
%!   results{1 + monitored} = {yB, yQB, HalyxGetStatsB(idxB).nst};
%!   HalyxFree ();
%! endfor
%! assert (results{2}{1}, results{1}{1}, 1e-10 * norm (results{1}{1}, Inf));
%! assert (results{2}{2}, results{1}{2}, 1e-10 * norm (results{1}{2}, Inf));
%! c = hxg_test_monitor_calls;
%! assert (c(1, 1:3), [0, 0, p.T]);
%! assert (c(end, 1:3), [2, 0, 0]);
%! steps = c(c(:, 1) == 1, :);
%! assert (rows (steps), results{1}{3});
%! assert (all (diff (steps(:, 3)) < 0) && steps(end, 3) == 0);
%! assert (all (steps(:, 4) == 3) && any (steps(:, 5) != 0));
%! assert (steps(end, 5:7)', results{1}{2}(:, end), 1e-12);
%! clear -global hxg_test_monitor_calls

%!function out = quad_fault_then (n, f, varargin)
%!  ## f, except that its n-th call raises the user's error.
%!  global hxg_test_quad_calls
%!  hxg_test_quad_calls += 1;
%!  if (hxg_test_quad_calls == n)
%!    error ("mine:fQB", "fQB stopped at call %d", n);
%!  endif
%!  out = f (varargin{:});
%!endfunction

%!function [v, flag] = unrecoverable (v)
%!  flag = -1;
%!endfunction

%!function g = quadrature_gradient (p, fQB)
%!  ## dG/dp of y' = -p y, y(0) = 1, G = y(1) by a backward quadrature fQB.
%!  opts = HalyxSetOptions ("RelTol", 1e-9, "AbsTol", 1e-12);
%!  HalyxInit (@(t, y) -p * y, "BDF", "Newton", 0, 1, opts);
%!  HalyxAdjInit (10, "Polynomial");
%!  Halyx (1);
%!  idxB = HalyxInitB (@(t, y, yB) p * yB, "BDF", "Newton", 1, 1, opts);
%!  HalyxQuadInitB (idxB, fQB, 0);
%!  [status, t, yB, g] = HalyxB (0);
%!  HalyxFree ();
%!endfunction

%!test
%! ## Faulty backward quadrature integrands: the user's error or a clear
%! ## message, the module unlocked, and the next set-up gives the gradient.
%! global hxg_test_quad_calls
%! p = 2;
%! good = @(t, y, yB) yB * y;
%! ## fQB, identifier, message pattern
%! cases = {
%!   @(t, y, yB) [1; 2], "halyxs:HalyxB", "backward quadrature function returned"
%!   @(t, y, yB) NaN, "halyxs:HalyxB", "backward quadrature function"
%!   @(t, y, yB) "x", "halyxs:HalyxB", "backward quadrature function returned"
%!   @(t, y, yB) error ("mine:fQB", "stop"), "mine:fQB", "stop"
%!   @(varargin) quad_fault_then (5, good, varargin{:}), "mine:fQB", "fQB stopped at call 5"
%!   @(t, y, yB) unrecoverable (yB * y), "halyxs:HalyxB", "quadrature right-hand side routine failed in an unrecoverable manner"
%! };
%! for k = 1:rows (cases)
%!   [fQB, id, pattern] = cases{k, :};
%!   hxg_test_quad_calls = 0;
%!   try
%!     quadrature_gradient (p, fQB);
%!     error ("no error in case %d", k);
%!   catch err
%!     assert (err.identifier, id);
%!     assert (! isempty (regexp (err.message, pattern, "once")), err.message);
%!   end_try_catch
%!   assert (! mislocked ("hxg"));
%!   assert (quadrature_gradient (p, good), -exp (-p), 1e-7);
%! endfor
%! clear -global hxg_test_quad_calls

%!function v = free_then (v)
%!  HalyxFree ();
%!endfunction

%!test
%! ## HalyxFree called from inside a backward function or a backward
%! ## quadrature integrand is refused; the solve goes on undisturbed, and
%! ## the problem is released afterwards as usual.
%! p = 2;
%! fQB = @(t, y, yB) yB * y;
%! for where = 1:2
%!   if (where == 1)
%!     fB = @(t, y, yB) free_then (p * yB);
%!     q = fQB;
%!   else
%!     fB = @(t, y, yB) p * yB;
%!     q = @(t, y, yB) free_then (yB * y);
%!   endif
%!   opts = HalyxSetOptions ("RelTol", 1e-9, "AbsTol", 1e-12);
%!   HalyxInit (@(t, y) -p * y, "BDF", "Newton", 0, 1, opts);
%!   HalyxAdjInit (10, "Hermite");
%!   Halyx (1);
%!   idxB = HalyxInitB (fB, "BDF", "Newton", 1, 1, opts);
%!   HalyxQuadInitB (idxB, q, 0);
%!   try
%!     HalyxB (0);
%!     error ("no error");
%!   catch err
%!     assert (err.message, "HALYXS - Illegal attempt to call the module from inside one of its user functions.");
%!   end_try_catch
%!   ## The module is still there and works.
%!   assert (numel (HalyxGet ("CheckPoints")) > 1);
%!   HalyxFree ();
%!   assert (! mislocked ("hxg"));
%!   assert (quadrature_gradient (p, fQB), -exp (-p), 1e-7);
%! endfor

%!test
%! ## "SensDependent" backward problems and quadratures read the forward
%! ## sensitivity s = dy/dp of y' = -p y, y(0) = 1: s = -t exp (-p t), and
%! ## with lambda = exp (p (t - T)) the adjoint of G = y(T), lambda s =
%! ## -t exp (-p T). Both mu' = lambda s from mu(T) = 0 and the quadrature
%! ## of lambda s end at T^2 / 2 exp (-p T) at t = 0, for both
%! ## interpolations; the plain quadrature of lambda y gives dG/dp, as the
%! ## forward sensitivity does.
%! p = 2;
%! T = 1;
%! opts = HalyxSetOptions ("RelTol", 1e-9, "AbsTol", 1e-12);
%! sensB = HalyxSetOptions (opts, "SensDependent", true);
%! for interp = {"Hermite", "Polynomial"}
%!   HalyxInit (@(t, y) -p * y, "BDF", "Newton", 0, 1, opts);
%!   HalyxSensInit (1, @(t, y, yd, yS) -p * yS - y, 0);
%!   HalyxAdjInit (10, interp{1});
%!   [~, ~, yT, sT] = Halyx (T);
%!   i1 = HalyxInitB (@(t, y, yS, yB) [p * yB(1); yB(1) * yS], "BDF", "Newton", T, [1; 0], sensB);
%!   HalyxQuadInitB (i1, @(t, y, yS, yB) yB(1) * yS, 0, HalyxSetQuadOptions ("SensDependent", true));
%!   i2 = HalyxInitB (@(t, y, yB) p * yB, "BDF", "Newton", T, 1, opts);
%!   HalyxQuadInitB (i2, @(t, y, yB) yB * y, 0);
%!   [status, t, yB, yQB] = HalyxB (0);
%!   HalyxFree ();
%!   want = T^2 / 2 * exp (-p * T);
%!   assert (status, 0);
%!   assert (yB{1}(2), want, 1e-7);
%!   assert (yQB{1}, want, 1e-7);
%!   assert (yQB{2}, sT, 1e-7);
%!   assert (sT, -T * exp (-p * T), 1e-7);
%! endfor
%! ## Without forward sensitivities there are none to read.
%! HalyxInit (@(t, y) -p * y, "BDF", "Newton", 0, 1, opts);
%! HalyxAdjInit (10, "Hermite");
%! Halyx (T);
%! HalyxInitB (@(t, y, yS, yB) p * yB, "BDF", "Newton", T, 1, sensB);
%! msg = backward_error (@() HalyxB (0));
%! HalyxFree ();
%! assert (msg, "Error using ==> HalyxB\nAt least one backward problem requires sensitivities, but they were not stored for interpolation.");
