## Forward sensitivities as users drive them: dy/dp against independent
## references (the closed form of y' = -p y, central differences of tight
## lsode solves of the Robertson kinetics) for each corrector, user
## sensitivity function and difference quotients, error control on and
## off, scaled parameters and a subset of them; the output shapes, the
## monitor's yS, re-initialization and the switch that turns them off,
## and the parameter array of the difference quotients while user
## functions replace the user data.

%!function yd = rober (t, y, d)
%!  p = d.p;
%!  yd = [-p(1) * y(1) + p(2) * y(2) * y(3)
%!        p(1) * y(1) - p(2) * y(2) * y(3) - p(3) * y(2)^2
%!        p(3) * y(2)^2];
%!endfunction

%!function ySd = rober_sens (t, y, yd, yS, d, plist)
%!  ## df/dy * yS + df/dp for the parameters plist.
%!  p = d.p;
%!  J = [-p(1), p(2) * y(3), p(2) * y(2)
%!       p(1), -p(2) * y(3) - 2 * p(3) * y(2), -p(2) * y(2)
%!       0, 2 * p(3) * y(2), 0];
%!  fp = [-y(1), y(2) * y(3), 0
%!        y(1), -y(2) * y(3), -y(2)^2
%!        0, 0, y(2)^2];
%!  ySd = J * yS + fp(:, plist);
%!endfunction

%!function S = rober_reference (p, tout)
%!  ## Central differences of lsode solves at tight tolerances: S(:, j, k)
%!  ## is dy/dp_j at tout(k).
%!  lsode_options ("relative tolerance", 1e-12);
%!  lsode_options ("absolute tolerance", 1e-16);
%!  lsode_options ("integration method", "stiff");
%!  solve = @(q) lsode (@(y, t) rober (t, y, struct ("p", q)), [1; 0; 0], [0 tout])(2:end, :)';
%!  S = zeros (3, 3, numel (tout));
%!  for j = 1:3
%!    h = 1e-4 * p(j);
%!    e = zeros (1, 3);
%!    e(j) = h;
%!    S(:, j, :) = reshape ((solve (p + e) - solve (p - e)) / (2 * h), 3, 1, []);
%!  endfor
%!  lsode_options ("relative tolerance", sqrt (eps));
%!  lsode_options ("absolute tolerance", sqrt (eps));
%!endfunction

%!function [yS, st, y] = sens_solve (f, y0, p, Ns, fS, tout, fsaopts)
%!  opts = HalyxSetOptions ("UserData", struct ("p", p), "RelTol", 1e-7,
%!                          "AbsTol", 1e-12 * max (1, abs (y0)));
%!  HalyxInit (f, "BDF", "Newton", 0, y0, opts);
%!  HalyxSensInit (Ns, fS, zeros (numel (y0), Ns), fsaopts);
%!  [s, t, y, yS] = Halyx (tout);
%!  assert (s, 0);
%!  st = HalyxGetStats ();
%!  HalyxFree ();
%!endfunction

%!test
%! ## One table of cases: problem, corrector, sensitivity right-hand side
%! ## (user function, centered or forward difference quotients), error
%! ## control, the parameters taken (ParamList) and whether they are
%! ## scaled (ParamScales). The scaled sensitivities p_j dy/dp_j are
%! ## compared with the reference relative to their largest value.
%! p = [0.04 1e4 3e7];
%! tout = [0.4 4 40];
%! ref = rober_reference (p, tout);
%! decay_p = [1 2 3];
%! decay = @(t, y, d) -d.p(:) .* y;
%! decay_sens = @(t, y, yd, yS, d, plist) -d.p(:) .* yS - (y .* (plist == (1:3)'));
%! cases = {};
%! for method = {"Simultaneous", "Staggered"}
%!   for rhs = {"user", "Centered", "Forward"}
%!     for errcon = [true false]
%!       cases(end+1, :) = {"rober", method{1}, rhs{1}, errcon, 1:3, true};
%!     endfor
%!   endfor
%! endfor
%! cases(end+1, :) = {"rober", "Staggered", "Centered", true, [3 1], true};
%! cases(end+1, :) = {"rober", "Simultaneous", "user", true, [2 3], false};
%! cases(end+1, :) = {"decay", "Staggered", "Centered", true, [3 1], false};
%! cases(end+1, :) = {"decay", "Simultaneous", "Forward", false, [3 1], true};
%! cases(end+1, :) = {"decay", "Staggered", "user", true, [2 3 1], false};
%! for k = 1:rows (cases)
%!   [prob, method, rhs, errcon, plist, scaled] = cases{k, :};
%!   label = sprintf ("case %d: %s %s %s %d [%s] %d", k, prob, method, rhs, errcon, num2str (plist), scaled);
%!   Ns = numel (plist);
%!   if (strcmp (prob, "rober"))
%!     [f, fsens, y0, q, want] = deal (@rober, @rober_sens, [1; 0; 0], p, ref(:, plist, :));
%!   else
%!     [f, fsens, y0, q] = deal (decay, decay_sens, [1; 1; 1], decay_p);
%!     want = zeros (3, Ns, numel (tout));
%!     for j = 1:Ns
%!       want(plist(j), j, :) = -tout .* exp (-decay_p(plist(j)) * tout);
%!     endfor
%!   endif
%!   fsa = {"method", method, "ErrControl", errcon, "ParamList", plist};
%!   if (scaled)
%!     fsa(end+1:end+2) = {"ParamScales", q(plist)};
%!   endif
%!   fS = [];
%!   if (strcmp (rhs, "user"))
%!     fS = @(t, y, yd, yS, d) fsens (t, y, yd, yS, d, plist);
%!   else
%!     fsa(end+1:end+4) = {"ParamField", "p", "DQtype", rhs};
%!   endif
%!   [yS, st] = sens_solve (f, y0, q, Ns, fS, tout, HalyxSetFSAOptions (fsa{:}));
%!   assert (isequal (size (yS), [3, Ns, numel(tout)]), label);
%!   scale = reshape (q(plist), 1, Ns);
%!   got = yS .* scale;
%!   ref_scaled = want .* scale;
%!   err = max (abs (got(:) - ref_scaled(:))) / max (abs (ref_scaled(:)));
%!   assert (err < 1e-4, "%s: relative error %g", label, err);
%!   ## Difference quotients call f, a user function fS.
%!   assert (strcmp (rhs, "user") == (st.FSAInfo.nfeS == 0 && st.FSAInfo.nfSe > 0), label);
%! endfor

%!test
%! ## Forward differences cost one evaluation of f per sensitivity and call,
%! ## centered two, with the same steps otherwise.
%! d = struct ("p", [1 2 3]);
%! f = @(t, y, d) -d.p(:) .* y;
%! for dq = {"Forward", "Centered"}
%!   [~, st] = sens_solve (f, [1; 1; 1], d.p, 3, [], 1,
%!                         HalyxSetFSAOptions ("ParamField", "p", "DQtype", dq{1}, "ErrControl", false));
%!   calls.(dq{1}) = st.FSAInfo.nfeS / st.FSAInfo.nfSe;
%! endfor
%! assert ([calls.Forward, calls.Centered], [3, 6]);

%!test
%! ## Output shapes with quadratures and sensitivities: yQ Nq-by-Ntout,
%! ## yS N-by-Ns-by-Ntout; and the counts of outputs that the solve takes.
%! HalyxInit (@(t, y) -y, "BDF", "Newton", 0, [1; 2; 3], HalyxSetOptions ("RelTol", 1e-6));
%! HalyxQuadInit (@(t, y) y(1:2), [0; 0]);
%! HalyxSensInit (2, @(t, y, yd, yS) -yS, [eye(2); 0 0]);
%! [s, t, y, yQ, yS] = Halyx ([0.5 1 1.5 2]);
%! assert ({size(t), size(y), size(yQ), size(yS)}, {[1 4], [3 4], [2 4], [3 2 4]});
%! assert (squeeze (yS(1, 1, :))', exp (-t), 1e-3);
%! assert (nnz (yS(3, :, :)), 0);
%! assert (hxg_error_of (@() nthargout (1:4, @Halyx, 3)), "Error using ==> Halyx\nToo few output arguments.");
%! HalyxSensToggleOff ();
%! [s, t, y, yQ] = Halyx (3);
%! assert ([s, t, size(yQ)], [0, 3, 2, 1]);
%! assert (hxg_error_of (@() nthargout (1:5, @Halyx, 4)), "Error using ==> Halyx\nToo many output arguments.");
%! HalyxFree ();

%!function d = sens_monitor (call, t, y, yQ, yS, d)
%!  ## Collects t and yS(:)' of every step.
%!  if (call == 1)
%!    assert (size (yS), [2 2]);
%!    d(end+1, :) = [t, yS(:)'];
%!  endif
%!endfunction

%!test
%! ## The monitor gets yS as an N-by-Ns matrix after every step, equal to
%! ## the closed form at the step's time.
%! opts = HalyxSetOptions ("RelTol", 1e-8, "AbsTol", 1e-10, "MonitorFn", @sens_monitor,
%!                         "MonitorData", NaN (1, 5));
%! HalyxInit (@(t, y) -2 * y, "BDF", "Newton", 0, [1; 3], opts);
%! HalyxSensInit (2, @(t, y, yd, yS) -2 * yS + [-y, [0; 0]], [0 1; 0 0]);
%! [s, t, y, yS] = Halyx (1);
%! d = HalyxGet ("MonitorData")(2:end, :);
%! st = HalyxGetStats ();
%! HalyxFree ();
%! tm = d(:, 1);
%! assert (rows (d), st.nst);
%! want = [-tm .* exp(-2 * tm), -3 * tm .* exp(-2 * tm), exp(-2 * tm), zeros(size (tm))];
%! assert (d(:, 2:5), want, 1e-6);
%! assert (yS, [-exp(-2), exp(-2); -3 * exp(-2), 0], 1e-6);

%!test
%! ## Switched off half-way and restarted from the values reached, the
%! ## sensitivities go on as in a run without the switch; a restart needs
%! ## yS0 of the set-up's shape.
%! opts = HalyxSetOptions ("RelTol", 1e-9, "AbsTol", 1e-12);
%! fS = @(t, y, yd, yS) -yS - y;
%! HalyxInit (@(t, y) -y, "BDF", "Newton", 0, 1, opts);
%! HalyxSensInit (1, fS, 0);
%! [~, ~, ~, want] = Halyx (2);
%! HalyxInit (@(t, y) -y, "BDF", "Newton", 0, 1, opts);
%! HalyxSensInit (1, fS, 0);
%! [~, ~, ~, yS1] = Halyx (1);
%! HalyxSensToggleOff ();
%! [s, t, y] = Halyx (1.5);
%! assert (hxg_error_of (@() HalyxSensReInit ([1 2])),
%!         "Error using ==> HalyxSensReInit\nSize of yS0 changed from HalyxSensInit call.");
%! HalyxReInit (t, y, opts);
%! HalyxSensReInit (-1.5 * exp (-1.5));
%! [s, t, y, got] = Halyx (2);
%! HalyxFree ();
%! assert (s, 0);
%! assert (got, want, 1e-6);
%! assert (want, -2 * exp (-2), 1e-6);

%!function [yd, flag, d] = counting_rhs (t, y, d)
%!  ## y' = -p y, counting its calls in new user data.
%!  yd = -d.p * y;
%!  flag = 0;
%!  d.calls += 1;
%!endfunction

%!test
%! ## The difference quotients perturb the parameter field of the user data
%! ## while the right-hand side replaces that data at every call: dy/dp
%! ## stays right, the parameter ends where it started, and the caller's own
%! ## value is never touched.
%! data = struct ("p", 1.5, "calls", 0);
%! opts = HalyxSetOptions ("UserData", data, "RelTol", 1e-8, "AbsTol", 1e-10);
%! HalyxInit (@counting_rhs, "BDF", "Newton", 0, 2, opts);
%! for dq = {"Centered", "Forward"}
%!   HalyxReInit (0, 2, opts);
%!   HalyxSensInit (1, [], 0, HalyxSetFSAOptions ("ParamField", "p", "DQtype", dq{1}));
%!   [s, t, y, yS] = Halyx ([1 2]);
%!   d = HalyxGet ("UserData");
%!   st = HalyxGetStats ();
%!   assert (yS(:)', -2 * t .* exp (-1.5 * t), 1e-5);
%!   assert (d.p, 1.5);
%!   assert (d.calls, st.nfe + st.LSInfo.nfeD + st.FSAInfo.nfeS);
%!   assert (data, struct ("p", 1.5, "calls", 0));
%!   HalyxInit (@counting_rhs, "BDF", "Newton", 0, 2, opts);
%! endfor
%! HalyxFree ();

%!test
%! ## New user data without the parameter field is refused wherever it
%! ## comes from, and the problem goes on with the data it had.
%! opts = HalyxSetOptions ("UserData", struct ("p", 1), "RelTol", 1e-8, "AbsTol", 1e-10);
%! drop = @(t, y, d) deal (-d.p * y, 0, merge (t > 0.4, struct ("q", 1), d));
%! HalyxInit ({drop, 3}, "BDF", "Newton", 0, 1, opts);
%! HalyxSensInit (1, [], 0, HalyxSetFSAOptions ("ParamField", "p"));
%! msg = hxg_error_of (@() nthargout (1:4, @Halyx, 1));
%! assert (msg, "Error using ==> Halyx\nThe new user data returned by a user function was refused: illegal pfield input.");
%! assert (HalyxGet ("UserData"), struct ("p", 1));
%! assert (hxg_error_of (@() HalyxSet ("UserData", struct ("p", "x"))),
%!         "Error using ==> HalyxSet\nillegal pfield input: the field p must hold at least 1 real double values.");
%! assert (hxg_error_of (@() HalyxReInit (0, 1, HalyxSetOptions (opts, "UserData", 3))),
%!         "Error using ==> HalyxInit/HalyxReInit\nillegal pfield input.");
%! HalyxReInit (0, 1, HalyxSetOptions (opts, "UserData", struct ("p", 2)));
%! HalyxSensReInit (0, HalyxSetFSAOptions ("ParamField", "p"));
%! HalyxSet ("UserData", struct ("p", 3));
%! [s, t, y, yS] = Halyx (0.3);
%! HalyxFree ();
%! assert (s, 0);
%! assert (yS, -0.3 * exp (-0.9), 1e-6);
