"""The rehearsal's command: replay one machine by its seed, or run a
fleet in parallel and print its table."""

import argparse
import os
import random
import sys

from .. import wine_base
from . import axes, rehearse, small, table


def main():
    parser = argparse.ArgumentParser(prog="python3 -m winekit.fleet")
    parser.add_argument("--build-dir", required=True)
    commands = parser.add_subparsers(dest="command", required=True)
    replay = commands.add_parser("replay", help="one machine by its seed")
    replay.add_argument("seed", help="a seed, or small-N: the small "
                        "fleet's machine N")
    replay.add_argument("--keep", action="store_true",
                        help="keep the prefix of a failed machine")
    replay.add_argument("--quick", action="store_true",
                        help="the seed as a quick fleet draws it")
    many = commands.add_parser("fleet", help="many machines in parallel")
    many.add_argument("--machines", type=int, default=100)
    many.add_argument("--first-seed", type=int,
                      help="seeds from here on (default: random)")
    many.add_argument("--workers", type=int, default=os.cpu_count())
    many.add_argument("--quick", action="store_true",
                      help="leave out the values that take minutes")
    many.add_argument("--small", action="store_true",
                      help="the small fleet's machines, written out")
    show = commands.add_parser("show", help="the machine a seed draws")
    show.add_argument("seed")
    show.add_argument("--quick", action="store_true")
    parsed = parser.parse_args()
    wine_base.set_build_dir(parsed.build_dir)
    if parsed.command == "show":
        print(axes.describe(rehearse.machine_of(parsed.seed,
                                                parsed.quick)))
        return 0
    if parsed.command == "replay":
        outcome = rehearse.rehearse(parsed.seed, quick=parsed.quick,
                                    keep=parsed.keep)
        table.print_outcome(outcome, rehearse.replay_command(outcome))
        return 1 if outcome.failures else 0
    first = parsed.first_seed if parsed.first_seed is not None else \
        random.SystemRandom().randrange(10 ** 6) * 1000
    seeds = small.names() if parsed.small else \
        [str(first + n) for n in range(parsed.machines)]
    outcomes = rehearse.fleet(seeds, parsed.workers, quick=parsed.quick)
    return 1 if any(o.failures for o in outcomes) else 0


if __name__ == "__main__":
    sys.exit(main())
