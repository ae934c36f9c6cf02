## A thousand cycles of set-up, solve and release, and a thousand of
## failing calls (hxg_leak_cycle: bad options, a user function that raises
## an error half-way through a solve, a result of the wrong size, a monitor
## that fails, a failed re-initialization, a bad input), and a thousand
## with forward sensitivities, keep Octave's
## resident memory flat. The problem is large enough (N = 100, a dense
## Jacobian of 80 kB, user data of 800 kB) that anything the module kept
## from a cycle would add up to tens of megabytes. Under the sanitizer
## build the allocator holds freed memory back on purpose, so there a
## hundred cycles of each kind run for their memory checks only. Leaks are
## traced to their allocation by scripts/valgrind_leaks.sh.

%!function kb = resident_kb ()
%!  ## VmRSS of this process, in kB.
%!  status = fileread ("/proc/self/status");
%!  kb = str2double (regexp (status, 'VmRSS:\s*(\d+)', "tokens", "once"){1});
%!endfunction

%!function growth = cycles (kind, n, warmup)
%!  ## The growth of the resident memory over n cycles, after warmup cycles
%!  ## that let Octave's own caches and the allocator settle.
%!  for k = 1:warmup
%!    hxg_leak_cycle (kind, k);
%!  endfor
%!  before = resident_kb ();
%!  for k = 1:n
%!    hxg_leak_cycle (kind, k);
%!  endfor
%!  growth = resident_kb () - before;
%!endfunction

%!test
%! sanitized = ! isempty (strfind (getenv ("LD_PRELOAD"), "asan"));
%! n = 1000;
%! if (sanitized)
%!   n = 100;
%! endif
%! good = cycles ("solve", n, 50);
%! bad = cycles ("fail", n, 50);
%! adj = cycles ("adjoint", n, 50);
%! sens = cycles ("sens", n, 50);
%! try, HalyxFree (); end_try_catch
%! printf ("resident memory growth over %d cycles: %d kB (set-up, solve, release), %d kB (failing calls), %d kB (checkpoints and two backward problems), %d kB (sensitivities)\n",
%!         n, good, bad, adj, sens);
%! if (! sanitized)
%!   ## A kept Jacobian, state or user data per cycle would add 80 MB or more.
%!   assert (good < 4096 && bad < 4096 && adj < 4096 && sens < 4096);
%! endif
%! assert (mislocked ("hxg"), false);
