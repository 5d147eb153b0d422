"""The small fleet rehearsal: machines written out by their axis values
(winekit/fleet/small.py), which between them hold every quick value of
every axis and every combination that failed before (a check without Wine
holds them to that), and a few fresh seeds, each realised in its own
prefix, the real program run on it and the oracle read from the machine
(see winekit/fleet). A failure prints the machine's name or seed and the
command that replays it. A machine that fails only on rules that wait for
the program's changes (rules.PENDING) is printed with those rules and does
not fail the test."""

import io
import random
import unittest

from winekit import harness
from winekit.fleet import rehearse, small

FRESH_SEEDS = 2
# The CI budget: two machines at a time.
WORKERS = 2


class FleetTest(unittest.TestCase):

    def test_a_small_fleet_passes_the_oracle(self):
        fresh = [str(random.SystemRandom().randrange(10 ** 9))
                 for _ in range(FRESH_SEEDS)]
        print("\nfleet: %d written-out machines, fresh seeds %s" % (
            len(small.SMALL_FLEET), " ".join(fresh)))
        table = io.StringIO()
        outcomes = rehearse.fleet(small.names() + fresh, WORKERS, quick=True,
                                  out=table)
        print(table.getvalue())
        failed = [o for o in outcomes if o.failures]
        self.assertEqual(len(outcomes), len(small.SMALL_FLEET) + FRESH_SEEDS)
        self.assertFalse(failed, "failed: %s; replay one with: %s" % (
            " ".join(o.seed for o in failed),
            rehearse.replay_command(failed[0]) if failed else ""))


if __name__ == "__main__":
    harness.main()
