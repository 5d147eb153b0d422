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
    # The switches the engine passes: none; the engines' exit codes; the
    # report where /LOG asks, in a directory that is there or is not.
    ("switches", (("none", 3), ("standard_exit_codes", 2), ("log", 1),
                  ("log_missing_dir", 0.5))),
    # The agent's service, as the test service plays it.
    ("service", (("at_once", 3), ("stop_pending", 2), ("late", 1),
                 ("refuses_stop", 1), ("stalled", 1), ("none", 1),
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
              ("rerun_after_release", 1), ("held_off", 0.5))),
)

AXIS_NAMES = tuple(name for name, _ in AXES)

# The install paths whose directory a program can run from.
PROGRAM_PLACES = ("plain", "blanks", "outside_code_page", "best_fit",
                  "trailing_backslash", "link_to_directory", "expandable")

# Values that make a machine last minutes: left out of quick fleets.
SLOW = {("service", "never")}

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
    ({"switches": "standard_exit_codes", "read_only": "yes"}, 1),
    ({"switches": "standard_exit_codes", "service": "refuses_stop"}, 1),
    # The report where /LOG asked, its name taken by an earlier run.
    ({"switches": "log", "runs": "rerun_after_release"}, 1),
    # A run held off past the bound exited with 1460, not 1618.
    ({"switches": "standard_exit_codes", "runs": "held_off"}, 1),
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
