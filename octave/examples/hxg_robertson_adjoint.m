## The gradient of G(k) = integral from 0 to T of y3(t) dt for Robertson's
## kinetics with respect to its three rate constants k = (0.04, 1e4, 3e7),
## by the adjoint method:
##   forward:  y' = f(t, y, k), y(0) = (1, 0, 0), with checkpoints;
##   backward: lambda' = -J(t, y)' lambda - (0, 0, 1)', lambda(T) = 0;
##   dG/dk = integral from 0 to T of (df/dk)' lambda dt, a backward
##   quadrature of -(df/dk)' lambda from T down to 0, and dG/dy0 = lambda(0).
## One forward and one backward solve give all three components; they are
## printed next to the same gradient from forward sensitivities (of the
## state augmented by q' = y3, whose sensitivity at T is dG/dk) and from
## central finite differences of tight forward solutions (two solves per
## parameter), with the number of checkpoints and the statistics of both
## problems. Run it with scripts/demo.sh, or from Octave after
## halyxs_setup ().

1;  # a script file, not a function file

function ydot = rober (t, y, k)
  ydot = [-k(1)*y(1) + k(2)*y(2)*y(3);
           k(1)*y(1) - k(2)*y(2)*y(3) - k(3)*y(2)^2;
           k(3)*y(2)^2];
endfunction

function J = rober_jac (y, k)
  J = [-k(1),  k(2)*y(3),                 k(2)*y(2);
        k(1), -k(2)*y(3) - 2*k(3)*y(2), -k(2)*y(2);
        0,     2*k(3)*y(2),               0];
endfunction

function fk = rober_dfdk (y)
  fk = [-y(1),  y(2)*y(3),  0;
         y(1), -y(2)*y(3), -y(2)^2;
         0,     0,          y(2)^2];
endfunction

## G alone, by a forward quadrature at tight tolerances.
function G = functional (k, y0, T)
  opts = HalyxSetOptions ("RelTol", 1e-11, "AbsTol", [1e-14; 1e-18; 1e-12],
                          "MaxNumSteps", 1e5);
  HalyxInit (@(t, y) rober (t, y, k), "BDF", "Newton", 0, y0, opts);
  HalyxQuadInit (@(t, y) y(3), 0);
  [~, ~, ~, G] = Halyx (T);
  HalyxFree ();
endfunction

k = [0.04, 1e4, 3e7];
y0 = [1; 0; 0];
T = 40;
Nd = 100;   # forward steps between two checkpoints

## 1. The forward pass with checkpoints, and G by a forward quadrature.
opts = HalyxSetOptions ("RelTol", 1e-8, "AbsTol", [1e-10; 1e-14; 1e-8], "MaxNumSteps", 1e5,
                        "JacobianFn", @(t, y, fy) rober_jac (y, k));
HalyxInit (@(t, y) rober (t, y, k), "BDF", "Newton", 0, y0, opts);
HalyxQuadInit (@(t, y) y(3), 0);
HalyxAdjInit (Nd, "Hermite");
tic;
[status, t, yT, G] = Halyx (T);
checkpoints = numel (HalyxGet ("CheckPoints"));
statsF = HalyxGetStats ();

## 2. The backward problem and its quadrature, integrated from T to 0.
optsB = HalyxSetOptions ("RelTol", 1e-8, "AbsTol", 1e-6, "MaxNumSteps", 1e5,
                         "JacobianFn", @(t, y, yB, fyB) -rober_jac (y, k)');
idxB = HalyxInitB (@(t, y, yB) -rober_jac (y, k)' * yB - [0; 0; 1], "BDF", "Newton",
                   T, zeros (3, 1), optsB);
HalyxQuadInitB (idxB, @(t, y, yB) -rober_dfdk (y)' * yB, zeros (3, 1),
                HalyxSetQuadOptions ("ErrControl", true, "RelTol", 1e-8, "AbsTol", 1e-8));
[statusB, tB, dGdy0, dGdk] = HalyxB (0);
adjoint_time = toc;
statsB = HalyxGetStatsB (idxB);
HalyxFree ();

## 3. The same gradient by forward sensitivities of [y; q], q' = y3.
tic;
fa = @(t, z) [rober(t, z(1:3), k); z(3)];
Ja = @(z) [rober_jac(z(1:3), k), zeros(3, 1); 0, 0, 1, 0];
optsS = HalyxSetOptions ("RelTol", 1e-8, "AbsTol", [1e-10; 1e-14; 1e-8; 1e-8],
                         "MaxNumSteps", 1e5, "JacobianFn", @(t, z, fz) Ja (z));
HalyxInit (fa, "BDF", "Newton", 0, [y0; 0], optsS);
HalyxSensInit (3, @(t, z, zd, zS) Ja (z) * zS + [rober_dfdk(z(1:3)); 0, 0, 0], zeros (4, 3));
[~, ~, ~, zS] = Halyx (T);
statsS = HalyxGetStats ();
HalyxFree ();
sens = zS(4, :)';
sens_time = toc;

## 4. The same gradient by central differences (relative step 1e-5).
tic;
fd = zeros (3, 1);
for i = 1:3
  dk = zeros (1, 3);
  dk(i) = 1e-5 * k(i);
  fd(i) = (functional (k + dk, y0, T) - functional (k - dk, y0, T)) / (2 * dk(i));
endfor
fd_time = toc;

printf ("Robertson kinetics: gradient of G = int_0^%g y3 dt = %.10g\n\n", T, G);
printf ("%6s %20s %20s %20s %10s\n", "", "adjoint", "forward sens.", "finite diff.",
        "adj./sens.");
for i = 1:3
  printf ("dG/dk%d %20.12e %20.12e %20.12e %10.1e\n", i, dGdk(i), sens(i), fd(i),
          abs (dGdk(i) / sens(i) - 1));
endfor
printf ("\ndG/dy0 = [%s] (the backward solution at t = 0)\n", sprintf (" %.6e", dGdy0));
printf ("\nstatus forward %d, backward %d; %d checkpoints, one every %d forward steps\n",
        status, statusB, checkpoints, Nd);
printf ("forward:  %5d steps, %5d f evaluations, %4d Jacobians, %4d error test failures\n",
        statsF.nst, statsF.nfe, statsF.LSInfo.njeD, statsF.netf);
printf ("backward: %5d steps, %5d fB evaluations, %4d Jacobians, %4d fQB evaluations\n",
        statsB.nst, statsB.nfe, statsB.LSInfo.njeD, statsB.QuadInfo.nfQe);
printf ("forward sensitivities: %5d steps, %5d f evaluations, %4d sensitivity evaluations\n",
        statsS.nst, statsS.nfe, statsS.FSAInfo.nfSe);
printf ("time: adjoint %.2f s, forward sensitivities %.2f s, finite differences %.2f s\n",
        adjoint_time, sens_time, fd_time);
