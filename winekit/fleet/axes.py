"""What a machine is drawn from: a table of axes, each a list of values
with their weights, and the combinations that failed before, drawn more
often. A machine is a seed and one value per axis; the same seed always
draws the same machine.

To add an axis: a row in AXES (its values and weights), its lay-out in
layout.py and, where it changes what the run must leave or say, its rule
in model.py."""

import random

# (axis, ((value, weight), ...)): the first value is the plain case.
AXES = (
    # How the deployment engine starts the program.
    ("mode", (("desktop", 1), ("service", 1))),
    # The exit statuses the engine asks for: the program's own (1 for a
    # run that got to its end), or the engines' codes.
    ("exit_codes", (("default", 3), ("standard", 2))),
    # Where the report goes: the temporary directory; where /LOG asks, in a
    # directory that is there or is not.
    ("log_switch", (("none", 4), ("log", 1), ("log_missing_dir", 0.5))),
    # /Wait, and how the outside uninstaller's stand-in ends: with 0, 1603
    # or 3010 after a second or two; after a child it starts has ended; or
    # never within the bound (a test build whose clock runs fast, so that
    # /Wait=1 gives up after 3 s).
    ("wait", (("none", 6), ("status_0", 1), ("status_1603", 1),
              ("status_3010", 1), ("child", 1), ("never", 1))),
    # /DeleteAtRestart, and a restart (wineboot -r) after the runs; with a
    # directory in the tree the local Users may change, holding a file a
    # user keeps open, swapped for a link to the root before the restart.
    ("delete_at_restart", (("no", 4), ("yes", 1), ("user_writable", 1))),
    # Arguments the program ignores, or a run with /? before the others.
    ("other_arguments", (("none", 4), ("ignored", 1), ("usage", 1))),
    # The agent's service, as the test service plays it.
    ("service", (("at_once", 3), ("stop_pending", 2), ("late", 1),
                 ("refuses_stop", 1), ("stalled", 1), ("none", 1),
                 # Stops, and its deletion is refused (a test build whose
                 # service manager refuses every deletion).
                 ("deletion_refused", 1),
                 ("never", 0.05))),
    # An unrelated service that must stay as it is.
    ("bystander_service", (("none", 2), ("running", 1))),
    # A service of another product that depends on the agent's, running.
    ("dependent_service", (("none", 3), ("running", 1))),
    # The administration window.
    ("admin", (("answering", 3), ("none", 2), ("hung", 1),
               ("hang_on_close", 1), ("other_title", 1),
               # The administration program itself, run from the install
               # directory.
               ("program_in_install_dir", 1))),
    # Other programs: one running from a directory beside the install
    # directory whose name begins with the install directory's (C:\Agent2
    # beside C:\Agent); or that one, and a second program of another
    # window title running from the install directory.
    ("other_programs", (("none", 3), ("beside", 1), ("several", 1))),
    # The value Path and what it leads to.
    ("install_path", (("blanks", 3), ("plain", 2), ("outside_code_page", 1),
                      ("best_fit", 1), ("trailing_backslash", 1),
                      ("link_to_directory", 1), ("link_to_root", 1),
                      ("directory_missing", 0.5), ("value_missing", 0.5),
                      ("too_long", 0.5), ("no_agent", 0.5),
                      # Stored as REG_EXPAND_SZ, as installers write it.
                      ("expandable", 1),
                      # One of the system's own folders.
                      ("program_data", 0.5), ("windows_dir", 0.5))),
    # The registry view the agent's installer wrote: the program's own
    # (32-bit), or only the 64-bit one.
    ("view", (("32", 4), ("64", 1))),
    ("log", (("tree", 4), ("missing", 1), ("file", 0.5), ("link", 1))),
    ("drinfo", (("tree", 4), ("missing", 1), ("link", 1))),
    # What the trees hold besides nested directories and plain files.
    ("deep", (("no", 2), ("yes", 1))),
    ("link_inside", (("no", 3), ("yes", 1))),
    ("read_only", (("no", 3), ("yes", 1))),
    ("held_open", (("no", 3), ("yes", 1))),
    ("names_outside_code_page", (("no", 2), ("yes", 1))),
    ("short_name_lookalikes", (("no", 2), ("yes", 1))),
    ("read_only_scratch", (("no", 4), ("yes", 1))),
    # The maker's product list and the agent's registry tree.
    ("products", (("alone", 3), ("other_product", 1), ("maker_value", 1))),
    ("unknown_subkey", (("no", 4), ("yes", 1))),
    ("uninstaller", (("present", 8), ("missing", 1))),
    # Runs: one; two at once; one killed while the service stops, then
    # another; one, then once what held files open has let go, another;
    # one held off by another past its bound (a test build whose bound is
    # 3 s).
    ("runs", (("one", 5), ("two_at_once", 1), ("killed_then_rerun", 1),
              ("rerun_after_release", 1), ("held_off", 0.5),
              # One killed while it waits for the outside uninstaller
              # (/Wait), then another.
              ("killed_during_wait", 1))),
)

AXIS_NAMES = tuple(name for name, _ in AXES)

# The install paths whose directory a program can run from.
PROGRAM_PLACES = ("plain", "blanks", "outside_code_page", "best_fit",
                  "trailing_backslash", "link_to_directory", "expandable")

# Values that make a machine last minutes: left out of quick fleets.
SLOW = {("service", "never")}

# A machine nothing of whose agent stays but a service that runs on after
# its deletion.
RESTART_ONLY = {"service": "refuses_stop", "install_path": "plain",
                "log": "tree", "drinfo": "tree", "read_only": "no",
                "held_open": "no", "link_inside": "no",
                "read_only_scratch": "no", "admin": "none",
                "other_programs": "none", "unknown_subkey": "no",
                "wait": "none", "delete_at_restart": "no", "runs": "one"}

# Combinations that failed before, each with its weight: a draw takes one
# of them, its values forced and the other axes drawn as usual, with the
# chance FAILED_BEFORE_SHARE.
FAILED_BEFORE = (
    # A rerun that called a machine clean while files remained.
    ({"runs": "killed_then_rerun", "read_only": "yes"}, 2),
    ({"runs": "rerun_after_release", "held_open": "yes"}, 2),
    ({"runs": "two_at_once", "held_open": "yes"}, 1),
    # A window no one sees from a service.
    ({"mode": "service", "admin": "answering"}, 2),
    ({"mode": "service", "admin": "hung"}, 1),
    # Install paths that lead elsewhere than their text says.
    ({"install_path": "best_fit", "log": "tree"}, 1),
    ({"install_path": "link_to_root"}, 1),
    ({"install_path": "outside_code_page", "names_outside_code_page": "yes"},
     1),
    # A service that runs on after its deletion, with a tree kept.
    ({"service": "refuses_stop", "read_only": "yes"}, 1),
    # A run from a service while the administration program runs from the
    # install directory: not named, said complete.
    ({"mode": "service", "admin": "program_in_install_dir"}, 2),
    # A system folder's files deleted.
    ({"install_path": "windows_dir"}, 1),
    ({"install_path": "program_data", "log": "tree"}, 1),
    # The agent only in the 64-bit view: said nothing installed.
    ({"view": "64", "service": "at_once"}, 2),
    ({"view": "64", "runs": "rerun_after_release", "held_open": "yes"}, 1),
    # An expandable path taken as text.
    ({"install_path": "expandable"}, 1),
    # A dependent service not named.
    ({"dependent_service": "running", "service": "at_once"}, 1),
    # Every completed run exited with 1; the engines' codes.
    ({"exit_codes": "standard", "read_only": "yes"}, 1),
    ({"exit_codes": "standard", "service": "refuses_stop"}, 1),
    # The report where /LOG asked, its name taken by an earlier run.
    ({"log_switch": "log", "runs": "rerun_after_release"}, 1),
    # A run held off past the bound exited with 1460, not 1618.
    ({"exit_codes": "standard", "runs": "held_off"}, 1),
    # A service run beside the administration program running from the
    # install directory deleted the install path; the rerun said complete.
    ({"mode": "service", "admin": "program_in_install_dir",
      "runs": "rerun_after_release"}, 2),
    # The outside uninstaller started again by each rerun.
    ({"runs": "rerun_after_release", "read_only": "yes"}, 1),
    # A /Wait run killed during its wait: the rerun said complete.
    ({"runs": "killed_during_wait", "exit_codes": "standard"}, 1),
    # A failed outside uninstaller under /Wait counted as complete.
    ({"wait": "status_1603", "exit_codes": "standard", "mode": "service"},
     1),
    # A restart needed mapped to anything but 3010.
    ({"wait": "status_3010", "exit_codes": "standard"}, 1),
    ({"delete_at_restart": "yes", "held_open": "yes",
      "exit_codes": "standard"}, 2),
    # A program beside the install directory taken for one in it.
    ({"other_programs": "beside", "mode": "service"}, 1),
    # A restart-time deletion through a directory a user swapped for a
    # link deleted a file outside.
    ({"delete_at_restart": "user_writable", "log": "tree"}, 1),
    # A restart needed mapped to anything but 3010: a machine whose only
    # remains go at the restart, which random draws rarely give.
    (dict(RESTART_ONLY, exit_codes="standard"), 8),
    # /? counted a success with the engines' codes.
    ({"other_arguments": "usage", "exit_codes": "standard"}, 1),
)
FAILED_BEFORE_SHARE = 0.3


def _pick(rng, weighted):
    values = [value for value, _ in weighted]
    weights = [weight for _, weight in weighted]
    return rng.choices(values, weights)[0]


def draw(seed, quick=False):
    """The machine of this seed: {axis: value}. Quick draws leave out the
    slow values."""
    rng = random.Random(seed)
    machine = {}
    for name, values in AXES:
        if quick:
            values = [(v, w) for v, w in values if (name, v) not in SLOW]
        machine[name] = _pick(rng, values)
    if rng.random() < FAILED_BEFORE_SHARE:
        machine.update(_pick(rng, FAILED_BEFORE))
    return settle(machine)


def settle(machine):
    """The rules between axes, in one place."""
    if machine["runs"] == "killed_during_wait" and (
            machine["uninstaller"] == "missing" or
            machine["install_path"] not in PROGRAM_PLACES):
        machine["runs"] = "one"  # nothing is started to wait for
    if machine["runs"] == "killed_during_wait" and machine["wait"] in (
            "none", "never"):
        machine["wait"] = "status_0"  # it waits, for one that lingers
    if machine["runs"] == "killed_during_wait" or machine["wait"] == "never":
        # The test build with the fast clock: its other waits are fast too.
        machine["service"] = "at_once" if machine["service"] != "none" \
            else "none"
        if machine["admin"] in ("hung", "hang_on_close"):
            machine["admin"] = "answering"
        if machine["runs"] in ("two_at_once", "held_off",
                               "killed_then_rerun"):
            machine["runs"] = "one"
    if machine["other_arguments"] == "usage" or \
            machine["service"] == "deletion_refused":
        # The usage text, and a refused deletion's message, on a desktop
        # are boxes someone must answer.
        machine["mode"] = "service"
    if machine["other_programs"] != "none" and \
            machine["install_path"] not in PROGRAM_PLACES:
        machine["other_programs"] = "none"
    if machine["service"] == "none":
        machine["dependent_service"] = "none"  # it has none to depend on
    if machine["admin"] == "program_in_install_dir" and \
            machine["install_path"] not in PROGRAM_PLACES:
        machine["admin"] = "answering"  # no install directory to run from
    if machine["runs"] in ("killed_then_rerun", "held_off"):
        # Killed or held off while the service stops: the stop must last.
        machine["service"] = "slow_stop"
    return machine


def describe(machine):
    """The values that are not an axis's plain case, as one line."""
    plain = {name: values[0][0] for name, values in AXES}
    return ", ".join("%s=%s" % (name, machine[name]) for name in AXIS_NAMES
                     if machine[name] != plain[name]) or "all plain"
