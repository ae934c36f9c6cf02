## Gradients of g(y(T)) = c' * y(T) with respect to y0 from the adjoint
## method: yB' = -J(t, y)' * yB from yB(T) = c gives the gradient yB(0).
## They are checked against a known answer and against central
## differences of tight forward solves; then the checkpoint list, several
## backward problems at once, and the refused backward solves.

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
