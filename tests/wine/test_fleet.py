"""A small fleet rehearsal: machines drawn from a fixed list of seeds,
chosen to hold every value of every quick axis and every combination that
failed before between them, and a few fresh seeds, each realised in its
own prefix, the real program run on it and the oracle read from the
machine (see winekit/fleet). A failure prints the machine's seed and the
command that replays it."""

import io
import random
import unittest

from winekit import harness
from winekit.fleet import rehearse

# Between them: every quick value of every axis, and every combination
# that failed before (axes.FAILED_BEFORE).
FIXED_SEEDS = ["1440", "5233", "20376", "29868", "99", "3253", "8", "15",
               "28", "6", "16", "22", "23", "41", "69"]
FRESH_SEEDS = 2
# The CI budget: two machines at a time.
WORKERS = 2


class FleetTest(unittest.TestCase):

    def test_a_small_fleet_passes_the_oracle(self):
        fresh = [str(random.SystemRandom().randrange(10 ** 9))
                 for _ in range(FRESH_SEEDS)]
        print("\nfleet: fixed seeds %s, fresh seeds %s" % (
            " ".join(FIXED_SEEDS), " ".join(fresh)))
        table = io.StringIO()
        outcomes = rehearse.fleet(FIXED_SEEDS + fresh, WORKERS, quick=True,
                                  out=table)
        print(table.getvalue())
        failed = [o for o in outcomes if o.failures]
        self.assertEqual(len(outcomes), len(FIXED_SEEDS) + FRESH_SEEDS)
        self.assertFalse(failed, "failed seeds: %s; replay one with: %s" % (
            " ".join(o.seed for o in failed),
            rehearse.replay_command(failed[0]) if failed else ""))


if __name__ == "__main__":
    harness.main()
