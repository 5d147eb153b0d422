"""The rehearsal's model and oracle on machines written out by hand,
without Wine: the report a correct run writes passes, each wrong line
fails; the machine after the run is held to the rules, never to what the
report says; the rules that wait for the program's changes are told from
the rules as the program stands."""

import unittest

from winekit import agent
from winekit.fleet import layout, model, oracle, rules, small, snapshot

AGENT = snapshot.AGENT_KEY
COMMON = AGENT + model.COMMON_SUBKEY
PATH_VALUE = '"Path"="C:\\\\Agent"'
# The agent's registry as the fixture lays it out in the program's view.
KEYS_BEFORE = {
    AGENT: set(), AGENT + "\\currentversion": set(), COMMON: {PATH_VALUE},
    AGENT + "\\currentversion\\parameters": set(),
    snapshot.PRODUCTS_KEY: {'"%s"="1"' % agent.PRODUCT_ENTRY},
    snapshot.SERVICE_KEY: set(),
}
CLEANED = "/unix/C/Agent"
PLAIN_REMAINS = (
    "Remains: service no, registry tree no, product entry no, LOG 0 kept, "
    "DRINFO 0 kept, scratch files 0 kept, administration window closed, "
    "outside uninstaller started, programs running from the install "
    "directory none")
KEPT_REMAINS = (
    "Remains: service no, registry tree install path kept for the next run, "
    "product entry no, LOG 3 kept, DRINFO 0 kept, scratch files 0 kept, "
    "administration window closed, outside uninstaller started, programs "
    "running from the install directory none")


def machine(**values):
    return dict(small.plain(), **values)


def plan_of(drawn, must_keep=()):
    plan = layout.Plan(drawn)
    plan.install_path = plan.install_dir = r"C:\Agent"
    plan.windows_dir = r"C:\windows"
    plan.has_uninstall_log = True
    plan.must_keep = dict(must_keep)
    return plan


READ_ONLY = {"LOG/ro/locked.log": layout.READ_ONLY,
             "LOG/ro": layout.NOT_EMPTY, "LOG": layout.NOT_EMPTY}


def first_run(drawn, must_keep=(), facts=None, off=()):
    plan = plan_of(drawn, must_keep)
    start = model.Start(KEYS_BEFORE)
    return rules.Run(drawn, plan, rules.before(start, plan), CLEANED, False,
                     facts or rules.Facts(), off)


def after(keys, state="MISSING", marked=False):
    return model.After(keys, (state, marked), False, set())


def lines_of(remains, result):
    return ["Install directory cleanup: ...", remains, result]


class ReportLinesTest(unittest.TestCase):

    def check(self, run, remains, result, mode="desktop"):
        parts = model.remains_parts(run, after({}), mode)
        return oracle.check_last_lines(lines_of(remains, result), parts, run)

    def test_the_lines_of_a_correct_run_pass(self):
        cases = [
            (machine(), (), PLAIN_REMAINS, "Result: complete"),
            (machine(read_only="yes"), READ_ONLY, KEPT_REMAINS,
             "Result: incomplete: registry install path (kept for the next "
             "run), LOG"),
        ]
        for drawn, keep, remains, result in cases:
            with self.subTest(result=result):
                self.assertEqual(self.check(first_run(drawn, keep), remains,
                                            result), [])

    def test_each_wrong_line_fails(self):
        run = first_run(machine())
        wrong = [
            PLAIN_REMAINS.replace("registry tree no", "registry tree yes"),
            PLAIN_REMAINS.replace("product entry no", "product entry yes"),
            PLAIN_REMAINS.replace("LOG 0 kept", "LOG 1 kept"),
            PLAIN_REMAINS.replace("window closed", "window open"),
            PLAIN_REMAINS.replace("directory none", "directory 1 (\"c:\\"
                                  "agent\\x.exe\" (process 8, session 1))"),
            PLAIN_REMAINS.replace("service no", "service yes (stopped)"),
        ]
        for remains in wrong:
            with self.subTest(remains=remains):
                self.assertTrue(self.check(run, remains, "Result: complete"))
        for result in ("Result: incomplete: registry tree",
                       "Result: restart needed: service marked for deletion",
                       "Result: completed"):
            with self.subTest(result=result):
                self.assertTrue(self.check(run, PLAIN_REMAINS, result))

    def test_a_program_in_the_install_directory_is_named_by_its_process(self):
        program = (r"C:\Agent\Admin\agentadm.exe", 408, 1)
        run = first_run(machine(mode="service"),
                        facts=rules.Facts([program]))
        remains = PLAIN_REMAINS.replace(
            "registry tree no",
            "registry tree install path kept for the next run").replace(
            "administration window closed", "administration window cannot "
            "be seen from here (no interactive desktop (window station not "
            "interactive))").replace(
            "directory none", 'directory 1 ("c:\\agent\\admin\\agentadm.exe" '
            '(process 408, session 1))')
        result = "Result: incomplete: registry install path (kept for the " \
            "next run), programs running from the install directory"
        self.assertEqual(self.check(run, remains, result, "service"), [])
        self.assertTrue(self.check(run, remains.replace("408", "409"),
                                   result, "service"))


class MachineTest(unittest.TestCase):
    """The machine after the run, held to the rules."""

    def test_the_removal_is_required(self):
        run = first_run(machine())
        self.assertEqual(oracle.check_machine(run, after({}), KEYS_BEFORE),
                         [])
        left = {AGENT: set(), snapshot.PRODUCTS_KEY: {
            '"%s"="1"' % agent.PRODUCT_ENTRY}}
        failures = oracle.check_machine(run, after(left, "STOPPED"),
                                        KEYS_BEFORE)
        self.assertEqual([f.split(":", 1)[0] for f in failures],
                         ["service", "tree", "entry"], failures)

    def test_exactly_the_install_path_is_kept(self):
        run = first_run(machine(read_only="yes"), READ_ONLY)
        kept = {AGENT: set(), AGENT + "\\currentversion": set(),
                COMMON: {PATH_VALUE}}
        self.assertEqual(oracle.check_machine(run, after(kept), KEYS_BEFORE),
                         [])
        for wrong in ({}, dict(kept, **{COMMON: {PATH_VALUE, '"x"="1"'}}),
                      dict(kept, **{AGENT + "\\currentversion\\parameters":
                                    set()})):
            with self.subTest(wrong=sorted(wrong)):
                self.assertTrue(oracle.check_machine(run, after(wrong),
                                                     KEYS_BEFORE))

    def test_a_service_that_runs_on_is_marked(self):
        run = first_run(machine(service="refuses_stop"))
        self.assertEqual(oracle.check_machine(
            run, after({}, "RUNNING", marked=True), KEYS_BEFORE), [])
        self.assertTrue(oracle.check_machine(run, after({}, "RUNNING"),
                                             KEYS_BEFORE))
        self.assertEqual(run.outcome(), "restart needed")


class RulesTest(unittest.TestCase):
    """What the rules call for, and what a program without each would
    do."""

    def test_a_program_in_the_install_directory_keeps_the_path(self):
        drawn = machine(mode="service", admin="program_in_install_dir")
        facts = rules.Facts([(r"C:\Agent\Admin\agentadm.exe", 8, 1)])
        self.assertTrue(first_run(drawn, facts=facts).path_kept)
        self.assertFalse(first_run(drawn, facts=facts,
                                   off={rules.PATH_FOR_PROGRAMS}).path_kept)

    def test_the_wait_status_is_judged(self):
        cases = [("status_0", "complete", 0), ("status_3010",
                                                "restart needed", 3010),
                 ("status_1603", "incomplete", 1603)]
        for wait, outcome, status in cases:
            drawn = machine(wait=wait, exit_codes="standard")
            with self.subTest(wait=wait):
                run = first_run(drawn)
                self.assertEqual(run.outcome(), outcome)
                self.assertEqual(model.status_for(outcome, drawn), status)
                self.assertEqual(first_run(drawn, off={rules.WAIT_JUDGED})
                                 .outcome(), "complete")
        self.assertTrue(first_run(machine(wait="status_1603")).path_kept)

    def test_the_outside_uninstaller_starts_once(self):
        drawn = machine(read_only="yes", runs="rerun_after_release")
        run = first_run(drawn, READ_ONLY)
        self.assertTrue(run.launches)
        plan = plan_of(drawn, READ_ONLY)
        rerun = rules.Run(drawn, plan, run.after(), CLEANED, True,
                          rules.Facts())
        self.assertFalse(rerun.launches)
        today = rules.Run(drawn, plan, first_run(
            drawn, READ_ONLY, off={rules.LAUNCH_ONCE}).after(), CLEANED, True,
            rules.Facts(), {rules.LAUNCH_ONCE})
        self.assertTrue(today.launches)

    def test_usage_with_the_engines_codes(self):
        drawn = machine(other_arguments="usage", exit_codes="standard")
        self.assertEqual(rules.usage_status(drawn), 1639)
        self.assertEqual(rules.usage_status(drawn, {rules.USAGE_REFUSED}), 0)
        self.assertEqual(rules.usage_status(machine()), 0)


class RestartTest(unittest.TestCase):

    def test_a_held_file_and_its_emptied_directories_go_at_the_restart(self):
        keep = {"LOG/held/open.log": layout.IN_USE,
                "LOG/held": layout.NOT_EMPTY, "LOG": layout.NOT_EMPTY}
        self.assertEqual(rules.at_restart(keep), set(keep))
        keep.update(READ_ONLY)
        self.assertEqual(rules.at_restart(keep),
                         {"LOG/held/open.log", "LOG/held"})
        writable = {"LOG/a/Victim/precious.txt": layout.IN_USE,
                    "LOG/a/Victim": layout.NOT_EMPTY,
                    "LOG/a": layout.NOT_EMPTY, "LOG": layout.NOT_EMPTY}
        self.assertEqual(rules.at_restart(writable, "LOG/a"), set())
        self.assertEqual(rules.at_restart(writable), set(writable))
        run = first_run(machine(delete_at_restart="yes"), {
            "LOG/held/open.log": layout.IN_USE,
            "LOG/held": layout.NOT_EMPTY, "LOG": layout.NOT_EMPTY})
        self.assertEqual(run.outcome(), "restart needed")
        self.assertEqual(run.goes_at_restart(),
                         ["registry install path (kept for the run after "
                          "the restart)", "LOG (3 at the next restart)",
                          "deletions pending at the next restart 3"])
        self.assertEqual(run.remains_named(), [])


class NothingInstalledTest(unittest.TestCase):

    def test_a_service_without_its_tree_leaves_the_directory_unknown(self):
        cases = [({snapshot.SERVICE_KEY: set()}, machine(), "incomplete"),
                 ({snapshot.SERVICE_KEY: set()},
                  machine(service="deletion_refused"), "incomplete"),
                 ({}, machine(), "nothing installed")]
        for keys, drawn, outcome in cases:
            with self.subTest(keys=sorted(keys), service=drawn["service"]):
                plan = plan_of(drawn)
                start = model.Start(keys)
                run = rules.Run(drawn, plan, rules.before(start, plan), None,
                                False, rules.Facts())
                self.assertEqual(run.outcome(), outcome)


class StatusTest(unittest.TestCase):

    def test_a_status_in_one_form(self):
        self.assertEqual(model.shown_status(1603, "desktop"),
                         "1603 (read as 67 by a desktop parent)")
        self.assertEqual(model.shown_status(1603, "service"), "1603")
        self.assertEqual(model.shown_status(1, "desktop"), "1")


if __name__ == "__main__":
    unittest.main()
