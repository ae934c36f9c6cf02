## -*- texinfo -*-
## @deftypefn {} {@var{c} =} hxode_counters (@var{st})
## The counters of Octave's solvers from the HALYXS statistics @var{st}:
## steps, failed attempts (error test and convergence failures), right-hand
## side calls (with those of difference-quotient Jacobians), Jacobian
## evaluations, LU decompositions and linear solves (one per Newton
## iteration).
## @end deftypefn
function c = hxode_counters (st)
  ls = st.LSInfo;
  nfe_jac = 0;
  njac = 0;
  newton = isstruct (ls) && ! isempty (ls) && isfield (ls, "name");
  if (newton)
    suffix = {"D", "B"}{1 + strcmp (ls.name, "Band")};
    nfe_jac = ls.(["nfe", suffix]);
    njac = ls.(["nje", suffix]);
  endif
  c = struct ("nsteps", st.nst, "nfailed", st.netf + st.ncfn,
              "nfevals", st.nfe + nfe_jac, "npds", njac,
              "ndecomps", st.nsetups, "nlinsols", newton * st.nni);
endfunction
