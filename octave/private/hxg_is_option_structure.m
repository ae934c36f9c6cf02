## -*- texinfo -*-
## @deftypefn {} {@var{tf} =} hxg_is_option_structure (@var{s}, @var{names})
## True when @var{s} is a scalar structure with exactly the option names
## @var{names} as fields, in that order, as @code{HalyxSetOptions} makes
## it; such a structure needs no completion and no renaming.
## @end deftypefn
function tf = hxg_is_option_structure (s, names)
  tf = (isstruct (s) && isscalar (s) && numfields (s) == numel (names)
        && all (strcmp (fieldnames (s), names(:))));
endfunction
