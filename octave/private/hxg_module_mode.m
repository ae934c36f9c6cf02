## -*- texinfo -*-
## @deftypefn {} {@var{n} =} hxg_module_mode (@var{name})
## The number of the module's mode @var{name} (see @code{hxg_mode}), once
## the module is known to be on the path: for the mode numbers that the
## front end keeps for its most frequent calls.
## @end deftypefn
function n = hxg_module_mode (name)
  if (exist ("hxg") != 3)
    error ("HALYXS: the module hxg is not on the path (see halyxs_setup)");
  endif
  n = hxg_mode (name);
endfunction
