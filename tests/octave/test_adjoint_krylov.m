## Backward problems with the Krylov solvers and the diagonal solver from
## Octave: the adjoint gradient of g = c' * y(T) with respect to y0 (yB(0)
## for yB' = -J(y)' * yB, yB(T) = c) on a 2-D Brusselator by the method
## of lines is the same with each Krylov solver, with the user's backward
## product and block-diagonal preconditioner, and with the band and the
## band-block-diagonal preconditioners, as with "Dense"; "Diag" gives it
## on a weakly coupled problem; HalyxGetStatsB reports what each did.

%!function p = brusselator ()
%!  ## Two species on a 5-by-5 grid, those of a point next to each other;
%!  ## g weights u with 1 + x.
%!  addpath (fullfile (fileparts (which ("HalyxInit")), "examples"));
%!  p = hxg_brusselator2d (5, 0.1);
%!  x = repmat (linspace (0, 1, p.mx)', p.mx, 1);
%!  p.c = reshape ([1 + x'; zeros(1, p.mx^2)], [], 1);
%!  p.T = 1;
%!endfunction

%!function J = jacobian (y, p)
%!  ## df/dy: the 2-by-2 reaction block of each point and the diffusion.
%!  u = y(1:2:end);
%!  v = y(2:2:end);
%!  n = numel (y);
%!  iu = (1:2:n)';
%!  R = sparse ([iu; iu; iu + 1; iu + 1], [iu; iu + 1; iu; iu + 1],
%!              [-(p.b + 1) + 2 * u .* v; u.^2; p.b - 2 * u .* v; -u.^2], n, n);
%!  J = R + kron (p.lap, speye (2));
%!endfunction

%!function yBd = adjoint_rhs (t, y, yB, p)
%!  yBd = -jacobian (y, p)' * yB;
%!endfunction

%!function JvB = adjoint_jtv (t, y, yB, fyB, vB, p)
%!  JvB = -jacobian (y, p)' * vB;
%!endfunction

%!function [jcur, flag, p] = block_psetB (t, y, yB, fyB, jok, gamma, p)
%!  ## P = I - gamma JB on the 2-by-2 block of each point, JB = -J':
%!  ## the transposed reaction block and the diagonal of the diffusion.
%!  u = y(1:2:end);
%!  v = y(2:2:end);
%!  p.P = [1 + gamma * (-(p.b + 1) + 2 * u .* v + p.lapdiag), gamma * (p.b - 2 * u .* v), ...
%!         gamma * u.^2, 1 + gamma * (-u.^2 + p.lapdiag)];
%!  jcur = true;
%!  flag = 0;
%!endfunction

%!function zB = block_psolB (t, y, yB, fyB, rB, p)
%!  P = p.P;
%!  det = P(:, 1) .* P(:, 4) - P(:, 2) .* P(:, 3);
%!  r1 = rB(1:2:end);
%!  r2 = rB(2:2:end);
%!  zB = zeros (size (rB));
%!  zB(1:2:end) = (P(:, 4) .* r1 - P(:, 2) .* r2) ./ det;
%!  zB(2:2:end) = (P(:, 1) .* r2 - P(:, 3) .* r1) ./ det;
%!endfunction

%!function [g, st] = gradient_with (p, fB, varargin)
%!  ## The forward pass with checkpoints, then one backward problem with
%!  ## the given options; its gradient and statistics.
%!  base = {"RelTol", 1e-8, "AbsTol", 1e-10, "MaxNumSteps", 20000, "UserData", p};
%!  HalyxInit (p.rhs, "BDF", "Newton", 0, p.y0,
%!             HalyxSetOptions (base{:}));
%!  HalyxAdjInit (25, "Hermite");
%!  Halyx (p.T);
%!  idxB = HalyxInitB (fB, "BDF", "Newton", p.T, p.c, HalyxSetOptions (base{:}, varargin{:}));
%!  [status, t, g] = HalyxB (0);
%!  assert ([status, t], [0, 0]);
%!  st = HalyxGetStatsB (idxB);
%!  HalyxFree ();
%!endfunction

%!shared p, gdense
%! p = brusselator ();
%! gdense = gradient_with (p, @adjoint_rhs);

%!test
%! ## Each backward Krylov solver, with and without the user's
%! ## preconditioner and product, and with the band and band-block-diagonal
%! ## preconditioners, gives the gradient of the dense solver.
%! KRYLOV = {"name", "nli", "npe", "nps", "ncfl", "njeSG", "nfeSG"};
%! n = numel (p.y0);
%! pre = {"PrecSetupFn", @block_psetB, "PrecSolveFn", @block_psolB};
%! bandpre = @(w) {"PrecModule", "BandPre", "UpperBwidth", w, "LowerBwidth", w};
%! bbdpre = @(dq, w, varargin) {"PrecModule", "BBDPre", "UpperBwidthDQ", dq, ...
%!                              "LowerBwidthDQ", dq, "UpperBwidth", w, "LowerBwidth", w, ...
%!                              "GlocalFn", @adjoint_rhs, varargin{:}};
%! cases = {
%!   "GMRES", "None", {}, false
%!   "GMRES", "Left", pre, false
%!   "BiCGStab", "Right", pre, true
%!   "TFQMR", "Both", pre, false
%!   "GMRES", "Left", bandpre(2 * p.mx), false
%!   "TFQMR", "Right", bandpre(2), true
%!   "BiCGStab", "Left", bbdpre(2 * p.mx, 2 * p.mx), false
%!   "GMRES", "Right", bbdpre(2 * p.mx, 1, "GcommFn", @(t, y, yB, p) 0), true
%! };
%! for k = 1:rows (cases)
%!   [ls, ptype, extra, user_jtv] = cases{k, :};
%!   if (user_jtv)
%!     extra = [extra, {"JacobianFn", @adjoint_jtv}];
%!   endif
%!   label = sprintf ("%s %s %d%s", ls, ptype, k, repmat (" jtv", 1, user_jtv));
%!   [g, st] = gradient_with (p, @adjoint_rhs, "LinearSolver", ls, "PrecType", ptype, extra{:});
%!   assert (norm (g - gdense, Inf) < 1e-5 * norm (gdense, Inf), "%s: %g", label,
%!           norm (g - gdense, Inf));
%!   info = st.LSInfo;
%!   assert (isequal (fieldnames (info)', KRYLOV) && strcmp (info.name, ls), label);
%!   assert (info.nli > 0 && info.njeSG >= info.nli, label);
%!   assert (info.nfeSG == (! user_jtv) * info.njeSG, label);
%!   assert ((info.npe > 0 && info.nps > 0) == ! strcmp (ptype, "None"), label);
%! endfor

%!test
%! ## The communication function of a backward problem runs before its
%! ## local function and may hand it data; a failure of either stops the
%! ## backward solve with the preconditioner's message.
%! gcomB = @(t, y, yB, p) deal (0, setfield (p, "ysaved", y));
%! glocB = @(t, y, yB, p) adjoint_rhs (t, y, yB, p) + 0 * p.ysaved(1);  # fails without it
%! bbd = {"LinearSolver", "GMRES", "PrecType", "Left", "PrecModule", "BBDPre", ...
%!        "UpperBwidthDQ", 2 * p.mx, "LowerBwidthDQ", 2 * p.mx, "UpperBwidth", 2 * p.mx, ...
%!        "LowerBwidth", 2 * p.mx};
%! [g, st] = gradient_with (p, @adjoint_rhs, bbd{:}, "GlocalFn", glocB, "GcommFn", {gcomB, 2});
%! assert (norm (g - gdense, Inf) < 1e-5 * norm (gdense, Inf));
%! assert (st.LSInfo.npe > 0);
%! bad_choices = {{"GlocalFn", @adjoint_rhs, "GcommFn", @(t, y, yB) -1}, ...
%!                {"GlocalFn", {@(t, y, yB) deal(yB, -2), 2}}};
%! for bad = bad_choices
%!   msg = hxg_error_of (@() gradient_with (p, @adjoint_rhs, bbd{:}, bad{1}{:}));
%!   assert (index (msg, "The gloc or cfn routine failed in an unrecoverable manner.") > 0, msg);
%!   assert (! mislocked ("hxg"));
%!   HalyxFree ();
%! endfor

%!test
%! ## A backward solve function without a setup function: the solver runs
%! ## with it and never evaluates a preconditioner; a constant matrix as
%! ## "JacobianFn" of a backward problem is the product JB * vB.
%! [g, st] = gradient_with (p, @adjoint_rhs, "LinearSolver", "GMRES", "PrecType", "Right",
%!                          "PrecSolveFn", @(t, y, yB, fyB, rB) rB);
%! assert (norm (g - gdense, Inf) < 1e-5 * norm (gdense, Inf));
%! assert ([st.LSInfo.npe, st.LSInfo.nps > 0], [0, true]);
%! A = [-1 0.1 0; 0.1 -20 0.1; 0 0.1 -300];
%! opts = HalyxSetOptions ("RelTol", 1e-8, "AbsTol", 1e-10);
%! HalyxInit (@(t, y) A * y, "BDF", "Newton", 0, [1; 1; 1], opts);
%! HalyxAdjInit (20, "Polynomial");
%! Halyx (1);
%! idxB = HalyxInitB (@(t, y, yB) -A' * yB, "BDF", "Newton", 1, [1; 0; 0],
%!                    HalyxSetOptions (opts, "LinearSolver", "TFQMR", "JacobianFn", -A'));
%! [s, t, yB] = HalyxB (0);
%! st = HalyxGetStatsB (idxB);
%! HalyxFree ();
%! assert (yB, expm (A)' * [1; 0; 0], 1e-7);
%! assert ([st.LSInfo.njeSG > 0, st.LSInfo.nfeSG], [true, 0]);

%!test
%! ## "Diag" on a weakly coupled stiff problem gives the gradient of
%! ## "Dense", with its own right-hand side evaluations in "LSInfo".
%! A = diag ([-1, -10, -100, -1000]) + 0.01 * (diag (ones (3, 1), 1) + diag (ones (3, 1), -1));
%! opts = HalyxSetOptions ("RelTol", 1e-8, "AbsTol", 1e-10);
%! g = cell (1, 2);
%! solvers = {"Dense", "Diag"};
%! for k = 1:2
%!   HalyxInit (@(t, y) A * y, "BDF", "Newton", 0, ones (4, 1), opts);
%!   HalyxAdjInit (20, "Hermite");
%!   Halyx (0.5);
%!   idxB = HalyxInitB (@(t, y, yB) -A' * yB, "BDF", "Newton", 0.5, ones (4, 1),
%!                      HalyxSetOptions (opts, "LinearSolver", solvers{k}));
%!   [s, t, g{k}] = HalyxB (0);
%!   st = HalyxGetStatsB (idxB);
%!   HalyxFree ();
%!   assert (st.LSInfo.name, solvers{k});
%! endfor
%! assert (g{2}, g{1}, 1e-6 * norm (g{1}, Inf));
%! assert (g{1}, expm (0.5 * A)' * ones (4, 1), 1e-6);
%! assert (fieldnames (st.LSInfo)', {"name", "nfeDI"});
%! assert (st.LSInfo.nfeDI > 0);

%!test
%! ## A backward problem re-initialized with another solver and
%! ## preconditioner uses only the new ones, and the forward problem keeps
%! ## its own.
%! base = {"RelTol", 1e-8, "AbsTol", 1e-10, "MaxNumSteps", 20000, "UserData", p};
%! HalyxInit (p.rhs, "BDF", "Newton", 0, p.y0,
%!            HalyxSetOptions (base{:}, "LinearSolver", "GMRES", "PrecType", "Left",
%!                             "PrecModule", "BandPre", "UpperBwidth", 2 * p.mx,
%!                             "LowerBwidth", 2 * p.mx));
%! HalyxAdjInit (25, "Hermite");
%! Halyx (p.T);
%! fwd = HalyxGetStats ().LSInfo;
%! idxB = HalyxInitB (@adjoint_rhs, "BDF", "Newton", p.T, p.c,
%!                    HalyxSetOptions (base{:}, "LinearSolver", "GMRES", "PrecType", "Left",
%!                                     "PrecSetupFn", @(varargin) error ("old:pset", "not me"),
%!                                     "PrecSolveFn", @block_psolB));
%! HalyxReInitB (idxB, p.T, p.c,
%!               HalyxSetOptions (base{:}, "LinearSolver", "BiCGStab", "PrecType", "Left",
%!                                "PrecModule", "BBDPre", "UpperBwidthDQ", 2 * p.mx,
%!                                "LowerBwidthDQ", 2 * p.mx, "UpperBwidth", 2 * p.mx,
%!                                "LowerBwidth", 2 * p.mx, "GlocalFn", @adjoint_rhs));
%! [s, t, g] = HalyxB (0);
%! st = HalyxGetStatsB (idxB);
%! assert (HalyxGetStats ().LSInfo.name, fwd.name);
%! HalyxFree ();
%! assert (norm (g - gdense, Inf) < 1e-5 * norm (gdense, Inf));
%! assert (st.LSInfo.name, "BiCGStab");
%! assert (st.LSInfo.npe > 0);
