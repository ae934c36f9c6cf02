## -*- texinfo -*-
## @deftypefn {} {@var{t} =} hxg_corpus_templates ()
## Well-formed calls of every mode of the module, made directly
## (@code{hxg (mode, @dots{})}) and through the front-end functions and
## @code{hxode}, from which the robustness corpus derives its bad calls.
##
## Each element is a structure with the fields "fn" (the function called),
## "name" (its name), "args" (the inputs), "nout" (the outputs requested),
## "raw" (true for a direct call of the module) and "group": "init" for the
## first initialization, "use" for the calls that work on a problem (solve,
## re-initialization, queries, changes, release), "other" for the rest.
## Some set-ups use many options at once, so that a single bad field meets
## roots, a stop time, a monitor, a user Jacobian or a band solver; the
## calls of @code{hxode} likewise meet events, an output function, a
## Jacobian, a band pattern, sensitivities and an extra parameter (which
## the right-hand side takes but does not use, so that any value works).
## @end deftypefn
function t = hxg_corpus_templates ()
  f = @(t, y) -y;
  plain = struct ("RelTol", 1e-6, "AbsTol", 1e-8, "MaxOrder", 4, "LinearSolver", "Dense");
  full = struct ("RelTol", 1e-6, "AbsTol", [1e-8; 1e-8], "NumRoots", 1,
                 "RootsFn", @(t, y) y(1) - 0.5, "StopTime", 100,
                 "MonitorFn", @(varargin) [], "MonitorData", 1, "UserData", [],
                 "JacobianFn", @(t, y, fy) -eye (2), "MaxNumSteps", 2000);
  band = struct ("LinearSolver", "Band", "UpperBwidth", 1, "LowerBwidth", 0, "MinStep", 1e-14,
                 "JacobianFn", @(t, y, fy) [0 -1; -1 -1], "NumRoots", 2,
                 "RootsFn", @(t, y) [y(1) - 0.5; y(2) - 0.1], "ErrorMessages", false);
  fe_plain = HalyxSetOptions ("RelTol", 1e-6, "AbsTol", 1e-8, "MaxOrder", 4,
                              "UserData", struct ("p", [1 2]));
  fe_full = HalyxSetOptions (full);
  ## hxode with ode45's options, every user function among them, and a
  ## solution structure to evaluate.
  ## A step limit ends the solves that a tiny MaxStep would drag out.
  ode_full = odeset ("RelTol", 1e-6, "AbsTol", [1e-8 1e-8], "InitialStep", 1e-3, "MaxStep", 0.5,
                     "MaxOrder", 4, "Jacobian", @(t, y) -eye (2),
                     "Events", @(t, y) deal (y(1) - 0.5, 0, 0), "OutputFcn", @(t, y, flag) false,
                     "OutputSel", 2, "Refine", 2, "NonNegative", 1, "Stats", "off");
  ode_full.MaxNumSteps = 2000;
  ode_band = setfield (odeset ("JPattern", sparse (eye (2)), "Jacobian", -eye (2)),
                       "MaxNumSteps", 500);
  ode_adams = odeset ("Events", @(t, y) deal ([y(1) - 0.5; y(2)], [1; 0], [-1; 0]));
  ode_adams.Method = "Adams";
  ode_adams.MaxNumSteps = 2000;
  ode_sens = struct ("RelTol", 1e-6, "Sensitivity", "on", "SensParams", 1, "MaxNumSteps", 2000);
  sol = hxode (f, [0 1], [1; 2]);
  fe_band_b = HalyxSetOptions ("LinearSolver", "Band", "UpperBwidth", 1, "LowerBwidth", 1,
                               "JacobianFn", @(t, y, yB, fyB) [0 1; -1 -1; 1 0]);
  raw = {
    "init", {1, f, "BDF", "Newton", 0, [1; 2], plain}, 1
    "init", {1, f, "BDF", "Newton", 0, [1; 2], full}, 1
    "init", {1, f, "BDF", "Newton", 0, [1; 2], band}, 1
    "init", {1, f, "Adams", "Functional", 0, [1; 2], struct()}, 1
    "use", {11, 0, [1; 2], plain}, 1
    "use", {11, 0, [1; 2], full}, 1
    "use", {11, 0, [1; 2], band}, 1
    "use", {20, [0.5 1], "Normal"}, 3
    "use", {20, 2, "Normal"}, 3
    "use", {20, 2, "OneStep"}, 3
    "use", {30}, 2
    "use", {32, 2}, 2
    "use", {32, 1, 0, 0}, 2
    "use", {32, 4}, 2
    "use", {2, @(t, y) y, [0; 0], struct("ErrControl", true, "AbsTol", [1e-8; 1e-8])}, 1
    "use", {12, [1; 1], struct("ErrControl", false)}, 1
    "use", {20, [0.5 1], "Normal"}, 4
    "use", {32, 3, 0, 0}, 2
    "use", {3, 2, @(t, y, yd, yS) -yS, zeros(2, 2), struct("method", "Simultaneous", "RelTol", 1e-6, "AbsTol", [1e-8 1e-8])}, 1
    "use", {20, [0.5 1], "Normal"}, 5
    "use", {13, ones(2, 2), struct("ErrControl", false, "ParamList", [2 1])}, 1
    "use", {32, 7, 0.5, 1}, 2
    "use", {32, 8}, 2
    "use", {18}, 1
    "use", {33, struct("UserData", [], "StopTime", 50)}, 1
    "use", {40}, 0
    "other", {2, f, 0, struct()}, 1
    "other", {3, 1, [], zeros(2, 1), struct()}, 1
    "other", {4, 10, "Hermite"}, 1
    "other", {5, f, "BDF", "Newton", 1, [1; 2], struct()}, 2
    "other", {6, 1, f, 0, struct()}, 1
    "other", {12, 0, struct()}, 1
    "other", {13, zeros(2, 1), struct()}, 1
    "other", {14}, 1
    "other", {15, 1, 1, [1; 2], struct()}, 1
    "other", {16, 1, 0, struct()}, 1
    "other", {18}, 1
    "other", {21, 0, "Normal"}, 3
    "other", {6, 0, @(t, y, yB) yB, [0; 0], struct("ErrControl", true, "AbsTol", [1e-8; 1e-8])}, 1
    "other", {16, 0, [1; 1], struct("ErrControl", false)}, 1
    "other", {21, [0.5 0], "Normal"}, 4
    "other", {31, 1}, 2
    "other", {34}, 0
    "other", {7}, 0
    "other", {99}, 0
    "other", {-3}, 0
  };
  front = {
    "init", @HalyxInit, {f, "BDF", "Newton", 0, [1; 2], fe_plain}, 1
    "init", @HalyxInit, {f, "BDF", "Newton", 0, [1; 2], fe_full}, 1
    "init", @HalyxInit, {f, "Adams", "Functional", 0, [1 2]}, 1
    "use", @HalyxReInit, {0, [1; 2], fe_plain}, 1
    "use", @HalyxReInit, {0, [1; 2], fe_full}, 1
    "use", @Halyx, {[0.5 1]}, 3
    "use", @Halyx, {2}, 3
    "use", @Halyx, {2, "OneStep"}, 3
    "use", @HalyxGetStats, {}, 1
    "use", @HalyxGet, {"ErrorWeights"}, 1
    "use", @HalyxGet, {"DerivSolution", 0, 0}, 1
    "use", @HalyxQuadInit, {@(t, y) [y; 1], [0; 0; 0], HalyxSetQuadOptions("ErrControl", true, "RelTol", 1e-6)}, 1
    "use", @HalyxQuadReInit, {[0 0 0]}, 1
    "use", @Halyx, {[0.5 1]}, 4
    "use", @HalyxGet, {"DerivQuadrature", 0, 0}, 1
    "use", @HalyxSensInit, {2, [], eye(2), HalyxSetFSAOptions("ParamField", "p", "ParamScales", [1 2], "DQtype", "Forward")}, 1
    "use", @Halyx, {[0.5 1]}, 5
    "use", @HalyxSensReInit, {zeros(2), HalyxSetFSAOptions("RelTol", 1e-5, "AbsTol", ones(2) * 1e-7)}, 1
    "use", @HalyxGet, {"DerivSensitivity", 0, 0}, 1
    "use", @HalyxGet, {"Sensitivity"}, 1
    "use", @HalyxSensToggleOff, {}, 1
    "use", @HalyxSet, {"StopTime", 50}, 1
    "use", @HalyxFree, {}, 0
    "other", @HalyxSetOptions, {"RelTol", 1e-6, "MaxStep", 1}, 1
    "other", @HalyxSetOptions, {fe_plain, "NumRoots", 1}, 1
    "other", @HalyxSetQuadOptions, {"ErrControl", true, "AbsTol", 1e-9}, 1
    "other", @HalyxSetFSAOptions, {"method", "Staggered", "ParamList", [1 2]}, 1
    "other", @HalyxSensInit, {1, @(t, y, yd, yS) -yS, [1; 0]}, 1
    "other", @HalyxAdjInit, {10, "Hermite"}, 1
    "other", @HalyxAdjReInit, {}, 1
    "other", @HalyxInitB, {@(t, y, yB) -yB, "BDF", "Newton", 1, [1; 2], fe_band_b}, 1
    "other", @HalyxInitB, {@(t, y, yB) yB, "Adams", "Functional", 0.5, [1 2]}, 1
    "other", @HalyxReInitB, {0, 1, [1; 2], fe_plain}, 1
    "other", @HalyxB, {[0.5 0]}, 3
    "other", @HalyxB, {0, "OneStep"}, 3
    "other", @HalyxQuadInitB, {0, @(t, y, yB) [yB; 1], [0; 0; 0], HalyxSetQuadOptions("ErrControl", true, "RelTol", 1e-6)}, 1
    "other", @HalyxQuadReInitB, {0, [0 0 0]}, 1
    "other", @HalyxB, {[0.5 0]}, 4
    "other", @HalyxInitB, {@(t, y, yS, yB) -yB, "BDF", "Newton", 1, [1; 2], HalyxSetOptions("SensDependent", true)}, 1
    "other", @HalyxQuadInitB, {0, @(t, y, yS, yB) yB(1), 0, HalyxSetQuadOptions("SensDependent", true)}, 1
    "other", @HalyxInitB, {@(t, y, yB) -yB, "BDF", "Newton", 1, [1; 2], HalyxSetOptions("MonitorFn", @(varargin) [])}, 1
    "other", @HalyxGetStatsB, {0}, 1
    "other", @HalyxGet, {"CheckPoints"}, 1
    "other", @hxode, {f, [0 1], [1; 2]}, 2
    "other", @hxode, {f, [0 0.5 1], [1 2], ode_full}, 5
    "other", @hxode, {@(t, y, k) -y, [1 0], [1; 2], ode_band, 2}, 2
    "other", @hxode, {f, [0 1], [1; 2], ode_adams}, 1
    "other", @hxode, {sol, [0.25 0.5]}, 1
    "other", @hxode, {@(t, y, p) -p(1) * y, [0 1], [1; 2], ode_sens, [2 3]}, 1
  };
  t = struct ("fn", {}, "name", {}, "args", {}, "nout", {}, "raw", {}, "group", {});
  for k = 1:rows (raw)
    t(end+1) = struct ("fn", @hxg, "name", "hxg", "args", {raw{k, 2}}, "nout", raw{k, 3},
                       "raw", true, "group", raw{k, 1});
  endfor
  for k = 1:rows (front)
    t(end+1) = struct ("fn", front{k, 2}, "name", func2str (front{k, 2}), "args", {front{k, 3}},
                       "nout", front{k, 4}, "raw", false, "group", front{k, 1});
  endfor
endfunction
