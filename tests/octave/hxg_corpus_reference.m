## -*- texinfo -*-
## @deftypefn  {} {@var{ref} =} hxg_corpus_reference ()
## @deftypefnx {} {@var{state} =} hxg_corpus_reference (@var{ref}, @var{raw}, @var{state}, @var{where})
## The reference solve of the robustness corpus, and the check that a good
## set-up and solve still give it after bad calls.
##
## The problem is y' = -y, y(0) = [1; 2], solved to t = 0.5 and 1 by BDF
## with Newton iteration.  Without inputs: release any problem, solve it
## directly through the module and through the front-end functions, check
## that both agree with each other and with exp(-t), and return
## @code{@{t, y, nst@}}.  With inputs: solve it again (directly when
## @var{raw} is true) and raise an error naming @var{where} unless the
## results equal @var{ref} bit for bit; returns @var{state} with a registry.
## @end deftypefn
function out = hxg_corpus_reference (ref, raw, state, where)
  if (nargin == 0)
    try, hxg (40); end_try_catch
    direct = solve (true);
    front = solve (false);
    assert (front, direct);
    assert (direct{2}, [1; 2] * exp (-direct{1}), 1e-7);
    hxg (40);
    out = direct;
    return;
  endif
  try
    got = solve (raw);
  catch err
    error ("robustness corpus, %s: a good set-up and solve failed: %s", where, err.message);
  end_try_catch
  if (! isequal (got, ref))
    error ("robustness corpus, %s: a good set-up and solve no longer gives the reference results",
           where);
  endif
  state.none = false;
  out = state;
endfunction

function r = solve (raw)
  f = @(t, y) -y;
  if (raw)
    s0 = hxg (1, f, "BDF", "Newton", 0, [1; 2], struct ("RelTol", 1e-8, "AbsTol", 1e-10));
    [s, t, y] = hxg (20, [0.5 1], "Normal");
    st = hxg (30);
  else
    s0 = HalyxInit (f, "BDF", "Newton", 0, [1; 2], HalyxSetOptions ("RelTol", 1e-8, "AbsTol", 1e-10));
    [s, t, y] = Halyx ([0.5 1]);
    st = HalyxGetStats ();
  endif
  assert ([s0, s], [0, 0]);
  r = {t, y, st.nst};
endfunction
