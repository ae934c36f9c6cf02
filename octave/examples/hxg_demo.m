## HALYXS demo: load the module and walk through the life of its problem
## registry.  Run it with scripts/demo.sh, or from Octave after
## halyxs_setup ().

printf ("HALYXS module: %s\n", which ("hxg"));

## Before any problem exists, every mode but 1 is refused.
try
  hxg (20, 1, "Normal");
catch err
  printf ("Before initialization:\n  %s\n", err.message);
end_try_catch

## Mode 40 releases everything; the module is unlocked afterwards.
try
  hxg (40);
catch err
  printf ("Release without a problem:\n  %s\n", err.message);
end_try_catch
printf ("Module locked: %d\n", mislocked ("hxg"));
