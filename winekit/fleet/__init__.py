"""The fleet rehearsal: random agent machines drawn from a seed, each
realised in its own Wine prefix, the real program run on it as a
deployment engine runs it, and an oracle read from the machine afterwards.

    python3 -m winekit.fleet --build-dir BUILD replay SEED
    python3 -m winekit.fleet --build-dir BUILD fleet --machines 200

axes.py holds what a machine is drawn from, layout.py how each drawn value
is laid out, model.py what the run must leave and say, oracle.py the
checks, engine.py how the program is started, rehearse.py the fleet."""
