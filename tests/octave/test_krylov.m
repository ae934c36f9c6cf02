## The Krylov solvers from Octave on a 2-D Brusselator reaction-diffusion
## system by the method of lines (two species on an 8-by-8 grid, species
## of a grid point next to each other, half-bandwidth 16): each solver,
## without and with a block-diagonal preconditioner written in Octave,
## the band or the band-block-diagonal preconditioner, agrees with "Band" at tight tolerance; the user's Jacobian-vector
## product agrees with the difference quotient; "LSInfo" names the solver
## and counts what it did.

%!function p = brusselator ()
%!  ## Grid, rates and the initial value; the user data of every function.
%!  addpath (fullfile (fileparts (which ("HalyxInit")), "examples"));
%!  p = hxg_brusselator2d (8, 0.4);
%!endfunction

%!function yd = brusselator_rhs (t, y, p)
%!  yd = p.rhs (t, y, p);
%!endfunction

%!function Jv = brusselator_jtv (t, y, fy, w, p)
%!  u = y(1:2:end);
%!  v = y(2:2:end);
%!  wu = w(1:2:end);
%!  wv = w(2:2:end);
%!  Jv = zeros (size (y));
%!  Jv(1:2:end) = (-(p.b + 1) + 2 * u .* v) .* wu + u.^2 .* wv + p.lap * wu;
%!  Jv(2:2:end) = (p.b - 2 * u .* v) .* wu - u.^2 .* wv + p.lap * wv;
%!endfunction

%!function [jcur, flag, p] = block_pset (t, y, fy, jok, gamma, p)
%!  ## P = I - gamma (reaction Jacobian + diagonal of the diffusion), one
%!  ## 2-by-2 block per grid point, kept as its four entries.
%!  u = y(1:2:end);
%!  v = y(2:2:end);
%!  p.P = [1 - gamma * (-(p.b + 1) + 2 * u .* v + p.lapdiag), -gamma * u.^2, ...
%!         -gamma * (p.b - 2 * u .* v), 1 - gamma * (-u.^2 + p.lapdiag)];
%!  jcur = true;
%!  flag = 0;
%!endfunction

%!function z = block_psol (t, y, fy, r, p)
%!  P = p.P;
%!  det = P(:, 1) .* P(:, 4) - P(:, 2) .* P(:, 3);
%!  r1 = r(1:2:end);
%!  r2 = r(2:2:end);
%!  z = zeros (size (r));
%!  z(1:2:end) = (P(:, 4) .* r1 - P(:, 2) .* r2) ./ det;
%!  z(2:2:end) = (P(:, 1) .* r2 - P(:, 3) .* r1) ./ det;
%!endfunction

%!function [y, st] = solve_with (varargin)
%!  p = brusselator ();
%!  opts = HalyxSetOptions ("RelTol", 1e-8, "AbsTol", 1e-10, "MaxNumSteps", 20000,
%!                          "UserData", p, varargin{:});
%!  HalyxInit (@brusselator_rhs, "BDF", "Newton", 0, p.y0, opts);
%!  [s, t, y] = Halyx (2);
%!  assert ([s, t], [0, 2]);
%!  st = HalyxGetStats ();
%!  HalyxFree ();
%!endfunction

%!shared yband
%! mx = 8;
%! yband = solve_with ("LinearSolver", "Band", "UpperBwidth", 2 * mx, "LowerBwidth", 2 * mx);

%!test
%! ## Each solver, without and with the user's preconditioner, and with
%! ## the user's product, against the band solver.
%! KRYLOV = {"name", "nli", "npe", "nps", "ncfl", "njeSG", "nfeSG"};
%! pre = {"PrecSetupFn", @block_pset, "PrecSolveFn", @block_psol};
%! bandpre = @(w) {"PrecModule", "BandPre", "UpperBwidth", w, "LowerBwidth", w};
%! ## The whole grid as one block, g = f; columns grouped by dq, band w kept.
%! bbdpre = @(dq, w, varargin) {"PrecModule", "BBDPre", "UpperBwidthDQ", dq, ...
%!                              "LowerBwidthDQ", dq, "UpperBwidth", w, "LowerBwidth", w, ...
%!                              "GlocalFn", @brusselator_rhs, varargin{:}};
%! cases = {
%!   "GMRES", "None", {}, false
%!   "GMRES", "Left", pre, false
%!   "GMRES", "Right", pre, true
%!   "BiCGStab", "None", {}, true
%!   "BiCGStab", "Both", pre, false
%!   "TFQMR", "None", {}, false
%!   "TFQMR", "Left", pre, true
%!   "GMRES", "Left", bandpre(16), false
%!   "BiCGStab", "Right", bandpre(2), true
%!   "TFQMR", "Left", bandpre(2), false
%!   "GMRES", "Left", bbdpre(16, 16), false
%!   "GMRES", "Right", bbdpre(16, 1, "GcommFn", @(t, y, p) 0), false
%!   "BiCGStab", "Both", bbdpre(2, 2), true
%! };
%! for k = 1:rows (cases)
%!   [ls, ptype, extra, user_jtv] = cases{k, :};
%!   if (user_jtv)
%!     extra = [extra, {"JacobianFn", @brusselator_jtv}];
%!   endif
%!   label = sprintf ("%s %s%s", ls, ptype, repmat (" jtv", 1, user_jtv));
%!   [y, st] = solve_with ("LinearSolver", ls, "PrecType", ptype, extra{:});
%!   assert (max (abs (y - yband)) < 2e-6, "%s: %g", label, max (abs (y - yband)));
%!   info = st.LSInfo;
%!   assert (isequal (fieldnames (info)', KRYLOV), label);
%!   assert (strcmp (info.name, ls), label);
%!   assert (info.nli > 0 && info.njeSG >= info.nli, label);
%!   ## Only the difference quotient calls the right-hand side.
%!   assert (info.nfeSG == (! user_jtv) * info.njeSG, label);
%!   if (strcmp (ptype, "None"))
%!     assert (info.npe == 0 && info.nps == 0, label);
%!   else
%!     assert (info.npe > 0 && info.nps > 0, label);
%!   endif
%! endfor

%!test
%! ## The communication function runs before the local function at each
%! ## preconditioner update and may hand it data; a failure of either
%! ## stops the solve with the preconditioner's message.
%! gcom = @(t, y, p) deal (0, setfield (p, "ysaved", y));
%! gloc = @(t, y, p) brusselator_rhs (t, y, p) + 0 * p.ysaved;  # fails without it
%! [y, st] = solve_with ("LinearSolver", "GMRES", "PrecType", "Left",
%!                       "PrecModule", "BBDPre", "UpperBwidthDQ", 16, "LowerBwidthDQ", 16,
%!                       "UpperBwidth", 16, "LowerBwidth", 16, "GlocalFn", gloc,
%!                       "GcommFn", {gcom, 2});
%! assert (max (abs (y - yband)) < 2e-6);
%! assert (st.LSInfo.npe > 0);
%! p = brusselator ();
%! for bad = {{"GcommFn", @(t, y) -1}, {"GlocalFn", {@(t, y) deal (y, -2), 2}}}
%!   opts = HalyxSetOptions ("UserData", p, "LinearSolver", "GMRES", "PrecType", "Left",
%!                           "PrecModule", "BBDPre", "GlocalFn", @brusselator_rhs, bad{1}{:});
%!   HalyxInit (@brusselator_rhs, "BDF", "Newton", 0, p.y0, opts);
%!   msg = hxg_error_of (@() Halyx (1));
%!   HalyxFree ();
%!   assert (index (msg, "The gloc or cfn routine failed in an unrecoverable manner.") > 0, msg);
%! endfor

%!test
%! ## A solve function without a setup function: the solver runs with it
%! ## and never evaluates a preconditioner; a constant matrix as
%! ## "JacobianFn" is the product J * v.
%! [y, st] = solve_with ("LinearSolver", "GMRES", "PrecType", "Right",
%!                       "PrecSolveFn", @(t, y, fy, r) r);
%! assert (max (abs (y - yband)) < 2e-6);
%! assert (st.LSInfo.npe, 0);
%! assert (st.LSInfo.nps > 0);
%! A = [-1 0.1 0; 0.1 -20 0.1; 0 0.1 -300];
%! opts = HalyxSetOptions ("RelTol", 1e-8, "AbsTol", 1e-10, "LinearSolver", "TFQMR", "JacobianFn", A);
%! HalyxInit (@(t, y) A * y, "BDF", "Newton", 0, [1; 1; 1], opts);
%! [s, t, y] = Halyx (1);
%! st = HalyxGetStats ();
%! HalyxFree ();
%! assert (y, expm (A) * [1; 1; 1], 1e-7);
%! assert ([st.LSInfo.njeSG > 0, st.LSInfo.nfeSG], [true, 0]);

%!test
%! ## A preconditioning type without a solve function stops the first solve.
%! p = brusselator ();
%! HalyxInit (@brusselator_rhs, "BDF", "Newton", 0, p.y0,
%!            HalyxSetOptions ("UserData", p, "LinearSolver", "BiCGStab", "PrecType", "Left"));
%! [msg] = hxg_error_of (@() Halyx (1));
%! assert (msg, "Error using ==> HXSpbcgInit\npretype != PREC_NONE, but PSOLVE = NULL is illegal.");
%! HalyxFree ();
