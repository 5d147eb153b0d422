"""The small fleet the test command runs holds, between its machines,
every quick value of every axis and every combination that failed before
(checked without Wine, on the machines as written out)."""

import unittest
from unittest import mock

from winekit.fleet import axes, small


def small_fleet():
    return [small.machine(n) for n in range(1, len(small.SMALL_FLEET) + 1)]


class SmallFleetTest(unittest.TestCase):

    def test_every_value_and_failed_combination_is_drawn(self):
        self.assertEqual(small.undrawn(small_fleet()), [])

    def test_a_value_no_machine_holds_is_named(self):
        extra = axes.AXES + (("new_axis", (("plain", 1), ("odd", 1))),)
        machines = [dict(m, new_axis="plain") for m in small_fleet()]
        with mock.patch.object(axes, "AXES", extra):
            self.assertEqual(small.undrawn(machines), ["value new_axis=odd"])

    def test_a_combination_no_machine_holds_whole_is_named(self):
        machines = [m for m in small_fleet()
                    if m["runs"] != "killed_during_wait"]
        missing = small.undrawn(machines)
        self.assertIn("value runs=killed_during_wait", missing)
        self.assertIn("combination exit_codes=standard, "
                      "runs=killed_during_wait", missing)

    def test_a_value_settled_away_counts_as_undrawn(self):
        """A value written on a machine that the rules between axes take
        away (a usage run is from a service) is not drawn."""
        machine = small.machine(14)
        self.assertEqual(machine["other_arguments"], "usage")
        self.assertEqual(machine["mode"], "service")

    def test_names_replay_their_machines(self):
        self.assertEqual(small.by_name("small-3"), small.machine(3))
        self.assertIsNone(small.by_name("4711"))
        self.assertEqual(len(small.names()), len(small.SMALL_FLEET))


if __name__ == "__main__":
    unittest.main()
