"""The Wine machinery shared by the whole-program tests (tests/wine), the
demonstration (scripts/demo) and the benchmarks (bench/): settled Wine
prefixes, private X displays, the agent's footprint and the stand-ins.

Callers put the project's root on PYTHONPATH (the test registrations and
the scripts do) and import from here."""
