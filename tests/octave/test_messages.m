## Every message of the option readers, the forward, quadrature and
## sensitivity set-up and the solve
## reaches the user as "Error using ==> FUNCTION\nMESSAGE"; with
## "ErrorMessages" false the same calls return status -1 with empty
## outputs, and the problem stays usable.
##
## Each case is {extra options of the set-up, the failing call, function,
## message, prefix}. The call gets the problem's options (with
## "ErrorMessages") and returns {status, outputs...}; the prefix is that of
## a direct module call, which the front-end functions remove.

%!function opts = base_options (errmsg, extra)
%!  opts = HalyxSetOptions ("RelTol", 1e-8, "AbsTol", 1e-10, "ErrorMessages", errmsg);
%!  opts = HalyxSetOptions (opts, extra{:});
%!endfunction

%!function out = reinit_with (opts, varargin)
%!  out = {HalyxReInit(0, [1; 1; 1], HalyxSetOptions (opts, varargin{:}))};
%!endfunction

%!function out = solve_outputs (varargin)
%!  [s, t, y] = Halyx (varargin{:});
%!  out = {s, t, y};
%!endfunction

%!function out = solve_after_10 (fraction)
%!  ## tout lies 'fraction' last steps back from the current time.
%!  Halyx (10);
%!  st = HalyxGetStats ();
%!  out = solve_outputs (st.tcur - fraction * st.hlast);
%!endfunction

%!function [result, flag] = fails_with (flag, result)
%!  ## A user function's failure: its result and the flag.
%!endfunction

%!function cases = option_cases ()
%!  ## Integrator options of a re-initialization; the problem has N = 3.
%!  R = @(varargin) @(opts) reinit_with (opts, varargin{:});
%!  F = "HalyxInit/HalyxReInit";
%!  ## The front end names the valid values after a report of an illegal one.
%!  SOLVERS = "\nValid values of LinearSolver (case matters): \"Dense\", \"Band\", \"Diag\", \"GMRES\", \"BiCGStab\", \"TFQMR\".";
%!  GS = "\nValid values of GramSchmidtType (case matters): \"Modified\", \"Classical\".";
%!  PT = "\nValid values of PrecType (case matters): \"None\", \"Left\", \"Right\", \"Both\".";
%!  PM = "\nValid values of PrecModule (case matters): \"BandPre\", \"BBDPre\", \"UserDefined\".";
%!  cases = {
%!    {}, R("RelTol", -1), F, "RelTol is negative.", ""
%!    {}, R("AbsTol", ones (2, 3)), F, "AbsTol is not a scalar or a vector.", ""
%!    {}, R("AbsTol", -1e-3), F, "AbsTol is negative.", ""
%!    {}, R("AbsTol", [1 2] * 1e-6), F, "AbsTol does not contain N elements.", ""
%!    {}, R("AbsTol", [1; -1; 1] * 1e-6), F, "AbsTol has a negative component.", ""
%!    {}, R("MaxNumSteps", -5), F, "MaxNumSteps is negative.", ""
%!    {}, R("MaxOrder", 0), F, "MaxOrder must be positive.", ""
%!    {}, R("MaxOrder", 6), F, "MaxOrder is too large for the Method specified.", ""
%!    {}, R("MaxStep", -Inf), F, "MaxStep is negative.", ""
%!    {}, R("MinStep", -1), F, "MinStep is negative.", ""
%!    {}, R("StabilityLimDet", 1), F, "StabilityLimDet is not a logical scalar.", ""
%!    {}, R("ErrorMessages", 1), F, "ErrorMessages is not a logical scalar.", ""
%!    {}, R("MaxErrTestFails", 0), F, "MaxErrTestFails must be positive.", ""
%!    {}, R("MaxErrTestFails", 101), F, "MaxErrTestFails is too large (more than 100).", ""
%!    {}, R("MaxConvFails", -3), F, "MaxConvFails must be positive.", ""
%!    {}, R("MaxNonlinIters", Inf), F, "MaxNonlinIters is too large (more than 100).", ""
%!    {}, R("NonlinConvCoef", 0), F, "NonlinConvCoef is not in (0, 1].", ""
%!    {}, R("NonlinConvCoef", 1.5), F, "NonlinConvCoef is not in (0, 1].", ""
%!    {}, R("NonlinConvCoef", NaN), F, "NonlinConvCoef is NaN.", ""
%!    {}, R("StepChangeThreshold", 0.9), F, "StepChangeThreshold is not in [1, 10].", ""
%!    {}, R("StepChangeThreshold", 12), F, "StepChangeThreshold is not in [1, 10].", ""
%!    {}, R("OrderChangeThreshold", -Inf), F, "OrderChangeThreshold is not in [1, 10].", ""
%!    {}, R("ErrTestFailBias", 0.5), F, "ErrTestFailBias is not in [1, 100].", ""
%!    {}, R("ErrTestFailBias", NaN), F, "ErrTestFailBias is NaN.", ""
%!    {}, R("ConvFailReduction", 1), F, "ConvFailReduction is not in (0, 1).", ""
%!    {}, R("ConvFailReduction", 0), F, "ConvFailReduction is not in (0, 1).", ""
%!    {}, R("StepDecreaseThreshold", 1.5), F, "StepDecreaseThreshold is not in [0, 1].", ""
%!    {}, R("StepDecreaseThreshold", -0.1), F, "StepDecreaseThreshold is not in [0, 1].", ""
%!    {}, R("OrderDecreaseBias", 0.9), F, "OrderDecreaseBias is not in [1, 100].", ""
%!    {}, R("NewtonSetupPeriod", 0), F, "NewtonSetupPeriod must be positive.", ""
%!    {}, R("NewtonSetupPeriod", -Inf), F, "NewtonSetupPeriod must be positive.", ""
%!    {}, R("NewtonSetupRate", 0), F, "NewtonSetupRate is not in (0, 1].", ""
%!    {}, R("NewtonSetupRate", 1.5), F, "NewtonSetupRate is not in (0, 1].", ""
%!    {}, R("NewtonSetupRate", NaN), F, "NewtonSetupRate is NaN.", ""
%!    {}, R("JacobianMaxAge", -1), F, "JacobianMaxAge is negative.", ""
%!    {}, R("LinearSolver", "Band", "JacobianMaxAge", -1), F, "JacobianMaxAge is negative.", ""
%!    {}, R("NumRoots", -1), F, "NumRoots is negative.", ""
%!    {}, R("NonNegative", 0), F, "NonNegative has an index outside 1 to N = 3.", ""
%!    {}, R("NonNegative", [1 4]), F, "NonNegative has an index outside 1 to N = 3.", ""
%!    {}, R("NonNegative", 1.5), F, "NonNegative has an index that is not an integer.", ""
%!    {}, R("NonNegative", [1 NaN]), F, "NonNegative has an index that is not an integer.", ""
%!    {}, R("NonNegative", "1"), F, "NonNegative is not a real vector of component indices.", ""
%!    {}, R("NonNegative", true), F, "NonNegative is not a real vector of component indices.", ""
%!    {}, R("NonNegative", int32 (1)), F, "NonNegative is not a real vector of component indices.", ""
%!    {}, R("NonNegative", [1 2; 3 1]), F, "NonNegative is not a real vector of component indices.", ""
%!    {}, R("NonNegative", {1}), F, "NonNegative is not a real vector of component indices.", ""
%!    {}, R("NonNegative", 1 + 1i), F, "NonNegative is not a real vector of component indices.", ""
%!    {}, @(opts) {HalyxReInit(0, [1; -1; 1], HalyxSetOptions (opts, "NonNegative", [1 2]))}, "HalyxSetNonNegative", "At t = 0, a component constrained to be non-negative is negative.", ""
%!    {}, R("NumRoots", 2), F, "RootsFn required for NumRoots > 0", ""
%!    {}, R("LinearSolver", 5), F, ["Cannot parse LinearSolver." SOLVERS], ""
%!    {}, R("LinearSolver", "dense"), F, ["LinearSolver has an illegal value." SOLVERS], ""
%!    {}, R("LinearSolver", "GMRES", "GramSchmidtType", 1), F, ["Cannot parse GramSchmidtType." GS], ""
%!    {}, R("LinearSolver", "GMRES", "GramSchmidtType", "classical"), F, ["GramSchmidtType has an illegal value." GS], ""
%!    {}, R("LinearSolver", "TFQMR", "KrylovMaxDim", -1), F, "KrylovMaxDim is negative.", ""
%!    {}, R("LinearSolver", "BiCGStab", "PrecType", {1}), F, ["Cannot parse PrecType." PT], ""
%!    {}, R("LinearSolver", "BiCGStab", "PrecType", "left"), F, ["PrecType has an illegal value." PT], ""
%!    {}, R("LinearSolver", "GMRES", "PrecModule", 2), F, ["Cannot parse PrecModule." PM], ""
%!    {}, R("LinearSolver", "GMRES", "PrecModule", "BandPrec"), F, ["PrecModule has an illegal value." PM], ""
%!    {}, R("LinearSolver", "GMRES", "PrecModule", "BBDPre"), F, "GlocalFn required for BBD preconditioner.", ""
%!    {}, @(opts) {HalyxReInit(0, [1; 1], opts)}, "HalyxReInit", "Size of y0 changed from HalyxInit call.", ""
%!  };
%!endfunction

%!function out = quad_init_with (varargin)
%!  ## Two quadratures of the problem, with these quadrature options.
%!  out = {HalyxQuadInit(@(t, y) y(1:2), [0; 0], HalyxSetQuadOptions (varargin{:}))};
%!endfunction

%!function out = quad_then (call)
%!  ## The call once two quadratures are set up.
%!  HalyxQuadInit (@(t, y) y(1:2), [0; 0]);
%!  out = call ();
%!endfunction

%!function out = quad_after_solve ()
%!  ## Quadratures set up once the integration has taken steps.
%!  Halyx (1);
%!  out = {HalyxQuadInit(@(t, y) y(1:2), [0; 0])};
%!endfunction

%!function out = quad_get (t, k)
%!  ## The status of the quadratures' derivative query.
%!  [~, status] = HalyxGet ("DerivQuadrature", t, k);
%!  out = {status};
%!endfunction

%!function cases = quad_cases ()
%!  ## Quadrature options and set-up; the solve's output counts with them.
%!  Q = @(varargin) @(opts) quad_init_with (varargin{:});
%!  F = "HalyxQuadInit/HalyxQuadReInit";
%!  C = {"ErrControl", true};
%!  cases = {
%!    {}, Q("ErrControl", 1), F, "ErrControl is not a logical scalar.", ""
%!    {}, Q(C{:}, "RelTol", -1), F, "RelTol is negative.", ""
%!    {}, Q(C{:}, "AbsTol", ones (2, 2)), F, "AbsTol is not a scalar or a vector.", ""
%!    {}, Q(C{:}, "AbsTol", -1e-3), F, "AbsTol is negative.", ""
%!    {}, Q(C{:}, "AbsTol", [1 2 3] * 1e-6), F, "AbsTol does not contain Nq elements.", ""
%!    {}, Q(C{:}, "AbsTol", [1; -1] * 1e-6), F, "AbsTol has a negative component.", ""
%!    {}, @(opts) {HalyxQuadReInit([0; 0])}, "HalyxQuadReInit", "Quadrature integration not activated.", ""
%!    {}, @(opts) quad_then (@() {HalyxQuadReInit([0; 0; 0])}), "HalyxQuadReInit", "Size of yQ0 changed from HalyxQuadInit call.", ""
%!    {}, @(opts) quad_then (@() {hxg(2, @(t, y) y, zeros (0, 1), struct ())}), "HalyxQuadInit", "yQ0 has no elements.", "hxg: "
%!    {}, @(opts) quad_then (@() {hxg(20, 1, "Normal")}), "Halyx", "Too few output arguments.", "hxg: "
%!    {}, @(opts) quad_then (@() nthargout (1:5, @hxg, 20, 1, "Normal")), "Halyx", "Too many output arguments.", "hxg: "
%!    {}, @(opts) quad_then (@() quad_get (0, 2)), "HalyxGetQuadDky", "Illegal value for k.", ""
%!    {}, @(opts) quad_after_solve (), "HalyxQuadInit", "Quadratures must be initialized before the first step; call HalyxReInit first.", ""
%!    {}, @(opts) quad_get (0, 0), "HalyxGet", "Quadrature integration not activated.", ""
%!  };
%!endfunction

%!function out = sens_init_with (fS, varargin)
%!  ## Two sensitivities of the problem, with these sensitivity options; the
%!  ## user data holds the parameters.
%!  HalyxSet ("UserData", struct ("p", [1 2]));
%!  out = {HalyxSensInit(2, fS, zeros (3, 2), HalyxSetFSAOptions (varargin{:}))};
%!endfunction

%!function out = sens_then (call)
%!  ## The call once two sensitivities are set up.
%!  HalyxSensInit (2, @(t, y, yd, yS) -yS, zeros (3, 2));
%!  out = call ();
%!endfunction

%!function out = quad_sens_then (call)
%!  ## The call once quadratures and sensitivities are set up.
%!  HalyxQuadInit (@(t, y) y(1:2), [0; 0]);
%!  out = sens_then (call);
%!endfunction

%!function out = stale_solve (opts)
%!  ## A solve after the state alone was re-initialized.
%!  HalyxReInit (0, [1; 1; 1], opts);
%!  out = cell (1, 4);
%!  [out{:}] = Halyx (1);
%!endfunction

%!function cases = sens_cases ()
%!  ## Sensitivity options and set-up; the solve's output counts with them.
%!  fS = @(t, y, yd, yS) -yS;
%!  S = @(varargin) @(opts) sens_init_with (fS, varargin{:});
%!  F = "HalyxSensInit/HalyxSensReInit";
%!  METHODS = "\nValid values of method (case matters): \"Simultaneous\", \"Staggered\".";
%!  DQTYPES = "\nValid values of DQtype (case matters): \"Centered\", \"Forward\".";
%!  T = {"RelTol", 1e-6};
%!  cases = {
%!    {}, S("method", 1), F, ["Could not parse method." METHODS], ""
%!    {}, S("method", "simultaneous"), F, ["method has an illegal value." METHODS], ""
%!    {}, S("ParamField", 2), F, "Could not parse ParamField.", ""
%!    {}, S("ParamList", [1 2; 2 1]), F, "ParamList is not a vector.", ""
%!    {}, S("ParamList", [1 2 3]), F, "ParamList does not contain Ns elements.", ""
%!    {}, S("ParamList", [1 0]), F, "ParamList must contain only positive integers.", ""
%!    {}, S("ParamScales", {1, 2}), F, "ParamScales is not a vector.", ""
%!    {}, S("ParamScales", 1), F, "ParamScales does not contain Ns elements.", ""
%!    {}, S("ParamScales", [1 NaN]), F, "ParamScales has a component that is NaN or Inf.", ""
%!    {}, S("DQtype", 1), F, ["Cannot parse DQtype." DQTYPES], ""
%!    {}, S("DQtype", "forward"), F, ["DQtype has an illegal value." DQTYPES], ""
%!    {}, S("DQparam", NaN), F, "DQparam is NaN.", ""
%!    {}, S("ErrControl", 1), F, "ErrControl is not a logical scalar.", ""
%!    {}, S("RelTol", -1), F, "RelTol is negative.", ""
%!    {}, S(T{:}, "AbsTol", [1 -1] * 1e-6), F, "AbsTol has a negative component.", ""
%!    {}, S(T{:}, "AbsTol", -ones (3, 2)), F, "AbsTol has a negative component.", ""
%!    {}, S(T{:}, "AbsTol", 1e-6), F, "AbsTol must be either a 1xNs vector or an NxNs matrix.", ""
%!    {}, S(T{:}, "AbsTol", ones (2, 2)), F, "AbsTol must be either a 1xNs vector or an NxNs matrix.", ""
%!    {}, @(opts) sens_init_with ([]), F, "pfield required but was not provided.", ""
%!    {}, @(opts) sens_init_with ([], "ParamField", "k"), F, "illegal pfield input.", ""
%!    {}, @(opts) sens_init_with ([], "ParamField", "p", "ParamList", [3 1]), F, "illegal pfield input: the field p must hold at least 3 real double values.", ""
%!    {}, @(opts) {hxg(3, 2, [], zeros (2, 2), struct ())}, "HalyxSensInit", "yS0 is not an N-by-Ns matrix.", "hxg: "
%!    {}, @(opts) {hxg(3, 0, [], zeros (3, 0), struct ())}, "HalyxSensInit", "NS <= 0 illegal.", "hxg: "
%!    {}, @(opts) {HalyxSensReInit(zeros (3, 2))}, "HalyxSensReInit", "Forward sensitivity analysis not activated.", ""
%!    {}, @(opts) sens_then (@() {HalyxSensReInit(zeros (3, 1))}), "HalyxSensReInit", "Size of yS0 changed from HalyxSensInit call.", ""
%!    {}, @(opts) sens_then (@() {hxg(20, 1, "Normal")}), "Halyx", "Too few output arguments.", "hxg: "
%!    {}, @(opts) sens_then (@() nthargout (1:5, @hxg, 20, 1, "Normal")), "Halyx", "Too many output arguments.", "hxg: "
%!    {}, @(opts) quad_sens_then (@() nthargout (1:4, @hxg, 20, 1, "Normal")), "Halyx", "Too few output arguments.", "hxg: "
%!    {}, @(opts) {nthargout(2, @HalyxGet, "DerivSensitivity", 0, 0)}, "HalyxGet", "Forward sensitivity analysis not activated.", ""
%!    {}, @(opts) sens_then (@() stale_solve (opts)), "Halyx", "The state was re-initialized; restart the sensitivities with HalyxSensReInit.", ""
%!  };
%!endfunction

%!function cases = solve_cases ()
%!  ## The solve's own checks.
%!  S = @(varargin) @(opts) solve_outputs (varargin{:});
%!  F = "Halyx";
%!  roots = {"NumRoots", 1, "RootsFn", @(t, y) y(1) - 0.5};
%!  ITASKS = "\nValid values of itask (case matters): \"Normal\", \"OneStep\".";
%!  cases = {
%!    roots, S([1 2]), F, "More than one tout value prohibited with rootfinding enabled.", ""
%!    {"StopTime", 5}, S([1 2]), F, "More than one tout value prohibited with tstop enabled.", ""
%!    {}, S(1, "onestep"), F, ["Illegal value for itask." ITASKS], ""
%!    {}, S(1, 2), F, ["Illegal value for itask." ITASKS], ""
%!    {"LinearSolver", "GMRES", "PrecType", "Left"}, S(1), "HXSpgmrInit", "pretype != PREC_NONE, but PSOLVE = NULL is illegal.", ""
%!    {"LinearSolver", "TFQMR", "PrecType", "Both", "PrecSolveFn", @(t, y, fy, r) r, "PrecSetupFn", @(t, y, fy, jok, g) fails_with (-1, [])}, S(1), "HXSptfqmrSetup", "The preconditioner setup routine failed in an unrecoverable manner.", ""
%!    {"LinearSolver", "BiCGStab", "PrecType", "Right", "PrecSolveFn", @(t, y, fy, r) fails_with (-2, r)}, S(1), "HXSpbcgSolve", "The preconditioner solve routine failed in an unrecoverable manner.", ""
%!    {}, @(opts) solve_after_10 (1.5), F, "Illegal value of tout.", ""
%!    {}, S([1 3 2]), F, "tout values are not monotonic.", ""
%!    {}, S([1 2], "OneStep"), F, "More than one tout value prohibited in ONE_STEP mode.", ""
%!    {}, S(zeros (1, 0)), F, "tout is empty.", ""
%!    {}, @(opts) {hxg(20, 1, "Normal")}, F, "Too few output arguments.", "hxg: "
%!  };
%!endfunction

%!function setup (errmsg, extra)
%!  HalyxInit (@(t, y) -y, "BDF", "Newton", 0, [1; 1; 1], base_options (errmsg, extra));
%!endfunction

%!function msg = error_of (f)
%!  msg = "";
%!  try
%!    f ();
%!  catch err
%!    msg = err.message;
%!  end_try_catch
%!endfunction

%!test
%! ## Error messages on: the call ends with the formatted report.
%! cases = [option_cases(); solve_cases(); quad_cases(); sens_cases()];
%! for k = 1:rows (cases)
%!   [extra, call, fn, msg, prefix] = cases{k, :};
%!   setup (true, extra);
%!   want = sprintf ("%sError using ==> %s\n%s", prefix, fn, msg);
%!   assert (error_of (@() call (base_options (true, extra))), want);
%! endfor
%! HalyxFree ();

%!test
%! ## Error messages off: status -1, empty outputs, and the problem works on.
%! cases = [option_cases(); solve_cases(); quad_cases(); sens_cases()];
%! for k = 1:rows (cases)
%!   [extra, call, fn, msg] = cases{k, 1:4};
%!   setup (false, extra);
%!   opts = base_options (false, extra);
%!   out = call (opts);
%!   assert (isequal (out{1}, -1), sprintf ("case %d (%s)", k, msg));
%!   for j = 2:numel (out)
%!     assert (isempty (out{j}), true);
%!   endfor
%!   ## A linear solver named before the failing field stays chosen, so the
%!   ## recovery names one.
%!   assert (HalyxReInit (0, [1; 1; 1], base_options (false, {"LinearSolver", "Dense"})), 0);
%!   ## Quadratures and sensitivities set up by the case stay, and then
%!   ## have their outputs.
%!   st = HalyxGetStats ();
%!   if (! isempty (st.FSAInfo))
%!     assert (HalyxSensReInit (zeros (3, 2)), 0);
%!   endif
%!   out = cell (1, 3 + ! isempty (st.QuadInfo) + ! isempty (st.FSAInfo));
%!   [out{:}] = Halyx (1);
%!   [s, t, y] = out{1:3};
%!   if (! isempty (st.QuadInfo))
%!     assert (rows (out{4}), 2);
%!   endif
%!   if (! isempty (st.FSAInfo))
%!     assert (size (out{end}), [3 2]);
%!   endif
%!   assert ([s, t], [0, 1]);
%!   assert (y, exp (-1) * ones (3, 1), 1e-6);
%! endfor
%! HalyxFree ();

%!test
%! ## The first initialization always reports, whatever "ErrorMessages" says.
%! opts = HalyxSetOptions ("ErrorMessages", false);
%! f = @(t, y) -y;
%! LMMS = "\nValid values of LMM (case matters): \"Adams\", \"BDF\".";
%! NLSS = "\nValid values of NLS (case matters): \"Functional\", \"Newton\".";
%! cases = {
%!   {f, 1, "Newton"}, ["Cannot parse LMM input argument." LMMS]
%!   {f, "bdf", "Newton"}, ["LMM has an illegal value." LMMS]
%!   {f, "BDF ", "Newton"}, ["LMM has an illegal value." LMMS]
%!   {f, "BDF", {}}, ["Cannot parse NLS input argument." NLSS]
%!   {f, "BDF", "newton"}, ["NLS has an illegal value." NLSS]
%! };
%! for k = 1:rows (cases)
%!   args = cases{k, 1};
%!   want = sprintf ("Error using ==> HalyxInit\n%s", cases{k, 2});
%!   assert (error_of (@() HalyxInit (args{:}, 0, 1, opts)), want);
%! endfor
%! assert (error_of (@() HalyxInit (f, "BDF", "Newton", 0, 1, HalyxSetOptions ("RelTol", -1, "ErrorMessages", false))),
%!         "Error using ==> HalyxInit/HalyxReInit\nRelTol is negative.");

%!test
%! ## Five outputs without quadratures and sensitivities are too many.
%! setup (true, {});
%! want = "hxg: Error using ==> Halyx\nToo many output arguments.";
%! assert (error_of (@() nthargout (1:5, @hxg, 20, 1, "Normal")), want);
%! HalyxFree ();

%!test
%! ## A failing integrator call reaches the user with the integrator's report.
%! setup (true, {"MaxNumSteps", 2});
%! msg = error_of (@() Halyx (100));
%! assert (regexp (msg, '^Error using ==> Halyx\nAt t = [0-9.e+-]+, mxstep steps taken before reaching tout\.$'), 1);
%! setup (false, {"MaxNumSteps", 2});
%! [s, t, y] = Halyx (100);
%! assert ({s, t, y}, {-1, [], []});

%!test
%! ## "OneStep" with a monitor warns and switches monitoring off for good.
%! opts = HalyxSetOptions ("MonitorFn", @(varargin) [], "MonitorData", 1);
%! HalyxInit (@(t, y) -y, "Adams", "Functional", 0, 1, opts);
%! lastwarn ("");
%! [s, t, y] = Halyx (1, "OneStep");
%! assert (lastwarn (), "Warning in ==> Halyx\nMonitoring disabled in ONE_STEP mode.");
%! assert (s, 0);
%! lastwarn ("");
%! [s, t, y] = Halyx (1, "OneStep");
%! assert (lastwarn (), "");
%! HalyxFree ();

%!function adjoint_ready (nb)
%!  ## The problem solved to t = 1 with checkpoints, and nb backward problems.
%!  HalyxAdjInit (10, "Hermite");
%!  Halyx (1);
%!  for k = 1:nb
%!    HalyxInitB (@(t, y, yB) yB, "BDF", "Newton", 1, [1; 1; 1]);
%!  endfor
%!endfunction

%!function out = after_ready (nb, call)
%!  adjoint_ready (nb);
%!  out = call ();
%!endfunction

%!function out = backward_solve (varargin)
%!  [s, t, yB] = HalyxB (varargin{:});
%!  out = {s, t, yB};
%!endfunction

%!function out = after_quadrature (nb, call)
%!  ## Problem 0 of nb with one backward quadrature.
%!  adjoint_ready (nb);
%!  HalyxQuadInitB (0, @(t, y, yB) yB(1), 0);
%!  out = call ();
%!endfunction

%!function out = after_monitored (nb, call)
%!  ## nb backward problems, the last with a monitor.
%!  adjoint_ready (nb - 1);
%!  HalyxInitB (@(t, y, yB) yB, "BDF", "Newton", 1, [1; 1; 1], HalyxSetOptions ("MonitorFn", @(varargin) []));
%!  out = call ();
%!endfunction

%!function out = backward_stats (idxB)
%!  [~, s] = HalyxGetStatsB (idxB);
%!  out = {s};
%!endfunction

%!function cases = adjoint_cases ()
%!  ## {call, function, message, prefix}; the problem of setup () has N = 3.
%!  fB = @(t, y, yB) yB;
%!  R = @(nb, call) @() after_ready (nb, call);
%!  B = @(varargin) {nthargout(2, @HalyxInitB, fB, "BDF", "Newton", 1, [1; 1; 1], HalyxSetOptions (varargin{:}))};
%!  FB = "HalyxInitB/HalyxReInitB";
%!  fQB = @(t, y, yB) yB(1);
%!  Q = @(nb, call) @() after_quadrature (nb, call);
%!  M = @(nb, call) @() after_monitored (nb, call);
%!  FQ = "HalyxQuadInitB/HalyxQuadReInitB";
%!  LMMS = "\nValid values of LMM (case matters): \"Adams\", \"BDF\".";
%!  NLSS = "\nValid values of NLS (case matters): \"Functional\", \"Newton\".";
%!  ITASKS = "\nValid values of itask (case matters): \"Normal\", \"OneStep\".";
%!  GS = "\nValid values of GramSchmidtType (case matters): \"Modified\", \"Classical\".";
%!  PT = "\nValid values of PrecType (case matters): \"None\", \"Left\", \"Right\", \"Both\".";
%!  PM = "\nValid values of PrecModule (case matters): \"BandPre\", \"BBDPre\", \"UserDefined\".";
%!  cases = {
%!    @() {HalyxAdjInit(10, 1)}, "HalyxAdjInit", "Could not parse InterpType.", ""
%!    @() {HalyxAdjInit(10, "hermite")}, "HalyxAdjInit", "Interp. type has an illegal value.", ""
%!    R(0, @() {nthargout(2, @HalyxInitB, fB, 1, "Newton", 1, [1; 1; 1])}), "HalyxInitB", ["Cannot parse LMM input argument." LMMS], ""
%!    R(0, @() {nthargout(2, @HalyxInitB, fB, "BDF", "newton", 1, [1; 1; 1])}), "HalyxInitB", ["NLS has an illegal value." NLSS], ""
%!    R(0, @() B("StopTime", 0.5)), FB, "StopTime is not an option of backward problems.", ""
%!    R(0, @() B("NumRoots", 1, "RootsFn", @(t, y) y(1))), FB, "NumRoots is not an option of backward problems.", ""
%!    R(0, @() B("NonNegative", 1)), FB, "NonNegative is not an option of backward problems.", ""
%!    R(0, @() {nthargout(2, @hxg, 5, fB, "BDF", "Newton", 1, [1; 1; 1], struct ("SensDependent", 1))}), FB, "SensDependent is not a logical scalar.", "hxg: "
%!    R(0, @() B("RelTol", -1)), FB, "RelTol is negative.", ""
%!    R(0, @() B("StepChangeThreshold", 0.5)), FB, "StepChangeThreshold is not in [1, 10].", ""
%!    R(0, @() B("LinearSolver", "GMRES", "GramSchmidtType", "classical")), FB, ["GramSchmidtType has an illegal value." GS], ""
%!    R(0, @() B("LinearSolver", "TFQMR", "KrylovMaxDim", -1)), FB, "KrylovMaxDim is negative.", ""
%!    R(0, @() B("LinearSolver", "BiCGStab", "PrecType", "left")), FB, ["PrecType has an illegal value." PT], ""
%!    R(0, @() B("LinearSolver", "GMRES", "PrecModule", "bandpre")), FB, ["PrecModule has an illegal value." PM], ""
%!    R(0, @() B("LinearSolver", "GMRES", "PrecType", "Left", "PrecModule", "BBDPre")), FB, "GlocalFn required for BBD preconditioner.", ""
%!    R(0, @() {HalyxInitB(fB, "BDF", "Newton", 1, [1; 1; 1], HalyxSetOptions ("LinearSolver", "GMRES", "PrecType", "Left")), backward_solve(0)}{2}), "HXSpgmrInit", "pretype != PREC_NONE, but PSOLVE = NULL is illegal.", ""
%!    R(1, @() {HalyxReInitB(7, 1, [1; 1; 1])}), "HalyxReInitB", "idxB has an illegal value.", ""
%!    R(1, @() {HalyxReInitB(0, 1, [1; 1])}), "HalyxReInitB", "Size of yB0 changed from HalyxInitB call.", ""
%!    R(2, @() backward_stats (7)), "HalyxGetStatsB", "idxB has an illegal value.", ""
%!    R(1, @() backward_solve (2)), "HalyxB", "tout value in wrong direction.", ""
%!    R(1, @() backward_solve (0, "normal")), "HalyxB", ["Illegal value for itask." ITASKS], ""
%!    R(1, @() backward_solve ([0.5 0], "OneStep")), "HalyxB", "More than one tout value prohibited in ONE_STEP mode.", ""
%!    R(1, @() backward_solve ([0.5 0.8])), "HalyxB", "tout values are not monotonic.", ""
%!    R(1, @() {HalyxB(0.5), backward_solve(0.9)}{2}), "HalyxB", "Illegal value of tout.", ""
%!    R(2, @() backward_solve ([0.5 0.8])), "HalyxB", "HalyxB:: tout values are not monotonic (pb. 2).", ""
%!    R(2, @() {HalyxB(0.5), backward_solve(0.9)}{2}), "HalyxB", "HalyxB:: illegal value of tout (pb. 2).", ""
%!    R(1, @() {hxg(21, 0, "Normal")}), "HalyxB", "Too few output arguments.", "hxg: "
%!    R(1, @() nthargout (1:5, @hxg, 21, 0, "Normal")), "HalyxB", "Too many output arguments.", "hxg: "
%!    R(1, @() {HalyxQuadInitB(7, fQB, 0)}), FQ, "idxB has an illegal value.", ""
%!    R(1, @() {HalyxQuadReInitB(0, 0)}), "HalyxQuadReInitB", "Quadrature integration not activated.", ""
%!    Q(1, @() {HalyxQuadReInitB(0, [0; 0])}), "HalyxQuadReInitB", "Size of yQB0 changed from HalyxQuadInitB call.", ""
%!    R(1, @() {hxg(6, 0, fQB, 0, struct ("SensDependent", 1))}), FQ, "SensDependent is not a logical scalar.", "hxg: "
%!    R(1, @() {HalyxQuadInitB(0, fQB, 0, HalyxSetQuadOptions ("ErrControl", true, "RelTol", -1))}), FQ, "RelTol is negative.", ""
%!    Q(1, @() nthargout (1:3, @hxg, 21, 0, "Normal")), "HalyxB", "Too few output arguments.", "hxg: "
%!    M(2, @() backward_solve (0)), "HalyxB", "Monitoring currently prohibited with more than one backward problem defined .", ""
%!  };
%!endfunction

%!test
%! ## The messages of the adjoint set-up and of backward problems, with
%! ## error messages on and off; the backward problems work on after each.
%! cases = adjoint_cases ();
%! for errmsg = [true false]
%!   for k = 1:rows (cases)
%!     [call, fn, msg, prefix] = cases{k, :};
%!     setup (errmsg, {});
%!     if (errmsg)
%!       assert (error_of (call), sprintf ("%sError using ==> %s\n%s", prefix, fn, msg));
%!     else
%!       out = call ();
%!       assert (isequal (out{1}, -1), sprintf ("case %d (%s)", k, msg));
%!       assert (all (cellfun ("isempty", out(2:end))), sprintf ("case %d (%s)", k, msg));
%!     endif
%!   endfor
%! endfor
%! HalyxFree ();

%!test
%! ## "OneStep" with two backward problems, one monitored: the warning, all
%! ## backward monitors off for good, and the solve proceeds.
%! setup (true, {});
%! after_monitored (2, @() []);
%! lastwarn ("");
%! [s, t, yB] = HalyxB (0, "OneStep");
%! assert (lastwarn (), "Warning in ==> HalyxB\nMonitoring disabled in itask=HX_ONE_STEP");
%! assert (s >= 0 && iscell (t) && t{1} < 1);
%! lastwarn ("");
%! [s, t, yB] = HalyxB (0);
%! assert (lastwarn (), "");
%! assert ([s, t{1}, t{2}], [0, 0, 0]);
%! HalyxFree ();
