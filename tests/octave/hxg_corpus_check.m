## -*- texinfo -*-
## @deftypefn {} {@var{state} =} hxg_corpus_check (@var{c}, @var{state}, @var{where})
## Make the corpus call @var{c} and check how it ended; raise an error that
## names @var{where} (the block, the seed, the number of the call), the
## call and the fault otherwise.
##
## The call must work or end with a clear error, one with an identifier
## that tells whose error it is.  A direct call of a mode
## other than 1 made while no registry exists (@var{state}.none true) must
## end with the module's report of that; a completed direct call leaves the
## module locked, a completed release leaves it unlocked.  Returns the
## state after the call.  With the environment variable HXG_CORPUS_VERBOSE
## set to 1, every call is printed before it is made.
## @end deftypefn
function state = hxg_corpus_check (c, state, where)
  if (strcmp (getenv ("HXG_CORPUS_VERBOSE"), "1"))
    printf ("%s: %s\n", where, hxg_corpus_describe (c));
    fflush (stdout);
  endif
  r = hxg_corpus_run (c);
  try
    state = check_outcome (c, r, state);
  catch err
    error ("robustness corpus, %s:\n  %s\n  %s", where, hxg_corpus_describe (c), err.message);
  end_try_catch
endfunction

function state = check_outcome (c, r, state)
  no_registry = "HALYXS - Illegal attempt to call before HalyxInit.";
  if (! r.ok && ! (clear_message (r.message, r.identifier) && clear_identifier (c, r)))
    error ("unclear message: \"%s\" (identifier \"%s\")", r.message, r.identifier);
  endif
  mode = NaN;
  if (c.raw && ! isempty (c.args))
    m = c.args{1};
    if ((isnumeric (m) || islogical (m)) && isreal (m) && isscalar (m))
      mode = fix (double (full (m)));
    endif
  endif
  releases = (c.raw && mode == 40) || (! c.raw && strcmp (c.name, "HalyxFree"));
  creates = (c.raw && mode == 1) || (! c.raw && strcmp (c.name, "HalyxInit"));
  if (c.raw && state.none && ! isnan (mode) && mode != 1
      && ! (! r.ok && strcmp (r.message, ["hxg: " no_registry])))
    error ("a call without a registry did not end with \"%s\"", no_registry);
  endif
  if (r.ok && releases && mislocked ("hxg"))
    error ("the module is still locked after its release");
  endif
  if (r.ok && c.raw && ! isnan (mode) && ! releases && ! mislocked ("hxg"))
    error ("the module is not locked after a completed call");
  endif
  if (r.ok && releases)
    state.none = true;
  elseif (creates)
    state.none = false;
  endif
  if (strcmp (c.name, "hxode"))
    if (r.ok)
      check_hxode_outputs (c, r.out);
    endif
    state.none = registry_gone (no_registry);
  endif
endfunction

## hxode releases the module's problem once it has set up its own, while a
## call refused before that leaves the registry as it was: the module
## tells which. HalyxSetB changes nothing and needs only a registry.
function none = registry_gone (no_registry)
  try
    hxg (34);
    none = false;
  catch err
    if (! strcmp (err.message, ["hxg: " no_registry]))
      error ("the registry probe after hxode failed: %s", err.message);
    endif
    none = true;
  end_try_catch
endfunction

## A completed hxode returns what it was asked for: times from tspan(1)
## in the direction of tspan with one state each, a solution structure
## whose states match its times, or one column per time evaluated.
function check_hxode_outputs (c, out)
  if (isempty (out))
    return;
  elseif (isstruct (c.args{1}))
    ti = c.args{2};
    if (! isequal (size (out{1}), [rows(c.args{1}.y), numel(ti)]))
      error ("the evaluated solution has size %s for %d times", mat2str (size (out{1})), numel (ti));
    endif
    return;
  endif
  if (numel (out) == 1)
    t = out{1}.x(:);
    y = out{1}.y.';
  else
    [t, y] = out{1:2};
  endif
  tspan = c.args{2};
  s = sign (tspan(end) - tspan(1));
  if (! isreal (t) || ! iscolumn (t) || t(1) != tspan(1) || any (s * diff (t) <= 0)
      || s * (t(end) - tspan(end)) > 0 || rows (y) != numel (t) || columns (y) != numel (c.args{3}))
    error ("hxode returned %d times from %g to %g and a %s state for tspan %s",
           numel (t), t(1), t(end), mat2str (size (y)), mat2str (tspan));
  endif
endfunction

## An error that a user can act on: a report of the module ("Error using
## ==> FUNCTION" and a message, or one of its "HALYXS - " messages), a
## check of a front-end function, the error raised by a user function (the
## corpus's own, or Octave's report of a user function or value that cannot
## be called with the arguments it got), or Octave's report of a call with
## more outputs than were produced.
function ok = clear_message (msg, id)
  patterns = {
    '^(hxg: )?Error using ==> [\w/]+\n[^\n]*\S'
    '^(hxg: )?HALYXS - Illegal attempt to call [^\n]+\.$'
    '^Invalid call to \w+'
    '^(HalyxInit|HalyxReInit|Halyx|HalyxGet|HalyxSet|HalyxSetOptions|HalyxGetStats|HalyxFree|HalyxQuadInit|HalyxQuadReInit|HalyxSetQuadOptions|HalyxSensInit|HalyxSensReInit|HalyxSensToggleOff|HalyxSetFSAOptions|HalyxAdjInit|HalyxAdjReInit|HalyxInitB|HalyxReInitB|HalyxQuadInitB|HalyxQuadReInitB|HalyxB|HalyxGetStatsB|hxode): \S'
    '^(hxg: )?(hxg_\w+|feval): \S'
    '^(hxg: )?corpus user error$'
    '^(element number \d+ undefined in return list|value on right hand side of assignment is undefined|\w+: function called with too many (inputs|outputs))$'
  };
  ok = ! isempty (msg) && any (cellfun (@(p) ! isempty (regexp (msg, p, "once")), patterns));
  ok = ok || (strncmp (id, "Octave:", 7) && ! isempty (strtrim (msg)));
endfunction

## The identifier of an error: "halyxs:hxg" for a report of the module
## called directly, "halyxs:FUNCTION" for one passed on by the front-end
## function FUNCTION and for a front-end function's own check, the
## dispatcher's for its checks, and otherwise the identifier of whoever
## raised the error (the corpus's user functions, Octave; a few reports of
## Octave itself have none). The option builder's own checks do not carry
## one yet.
function ok = clear_identifier (c, r)
  msg = r.message;
  id = r.identifier;
  if (! isempty (regexp (msg, '^(hxg: )?(Error using ==> |HALYXS - )', "once")))
    if (c.raw)
      ok = strcmp (id, "halyxs:hxg");
    else
      ok = strcmp (id, ["halyxs:" c.name]);
    endif
    return;
  endif
  name = regexp (msg, '^(?:hxg: )?(Halyx\w*|halyxs_setup|hxg_\w+|hxode): ', "tokens", "once");
  if (! isempty (name))
    ## (Octave's own report of a call with too many inputs or outputs
    ## names the function too)
    ok = strcmp (id, ["halyxs:" name{1}]) || strncmp (id, "Octave:", 7);
    return;
  endif
  octave_without_id = '^(hxg: )?(feval: |element number \d+ undefined in return list$|value on right hand side of assignment is undefined$)';
  ok = ! isempty (id) || ! isempty (regexp (msg, octave_without_id, "once"));
endfunction
