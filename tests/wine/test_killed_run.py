"""A run killed part-way is finished by the next one: killed in the middle
of a 20,000-file LOG tree, the next run leaves the tree gone, and the
outside uninstaller is started once, by the run that got to the launch."""

import os
import time
import unittest

from winekit import agent, harness, tree
from winekit.run_report import file_text, reports, split_lines

DIRECTORIES = 100
FILES_PER_DIRECTORY = 200  # 20,000 files in all


def lay_out_big_log(install_dir):
    log = os.path.join(install_dir, "LOG")
    for d in range(DIRECTORIES):
        directory = os.path.join(log, "d%03d" % d)
        os.makedirs(directory)
        for f in range(FILES_PER_DIRECTORY):
            with open(os.path.join(directory, "f%03d.log" % f), "w") as file:
                file.write("x")
    tree.lay_out(install_dir, ["DRINFO/disk.inf", "run.tmp", "DeIsL1.isu"])
    return log


def files_below(root):
    return sum(len(names) for _, _, names in os.walk(root))


class KilledRunTest(unittest.TestCase):

    def test_a_run_killed_in_the_middle_of_a_tree_is_finished_by_the_next(self):
        with harness.Prefix("killed-in-tree") as prefix:
            install_dir = prefix.unix(agent.INSTALL_DIR)
            log = lay_out_big_log(install_dir)
            agent.install_registry(prefix)
            total = files_below(log)
            self.assertEqual(total, DIRECTORIES * FILES_PER_DIRECTORY)

            _, killed = prefix.start_program()
            # Killed once the walk has begun and before it is done.
            deadline = time.monotonic() + 120
            while True:
                left = files_below(log)
                if 0 < left < total * 0.9:
                    break
                self.assertGreater(left, 0, "the walk ended before the kill")
                self.assertLess(time.monotonic(), deadline, "no walk began")
                time.sleep(0.01)
            killed.kill()
            killed.wait(timeout=30)
            left = files_below(log)
            print("\nkilled run: %d of %d files left in LOG" % (left, total))
            self.assertGreater(left, 0)
            (first_report,) = reports(prefix.drive_c)
            first_lines = split_lines(file_text(first_report))[0]
            self.assertFalse([line for line in first_lines
                              if line.startswith("Finished: ")])
            self.assertEqual(prefix.records(prefix.uninst_record), [])

            run = prefix.run_program(timeout=180)
            self.assertEqual(run.status, 1, run.stderr)
            self.assertEqual(list(tree.snapshot(install_dir)), ["DeIsL1.isu"])
            self.assertEqual(agent.dump_maker_key(prefix), ["MISSING"])
            prefix.wait_for_record(prefix.uninst_record, "launched")
            launches = [text for _, text in prefix.records(
                prefix.uninst_record) if text.startswith("launched")]
            self.assertEqual(len(launches), 1, launches)
            (second_report,) = [path for path in reports(prefix.drive_c)
                                if path != first_report]
            lines = split_lines(file_text(second_report))[0]
            self.assertIn("Result: complete", lines)


if __name__ == "__main__":
    harness.main()
