"""The small fleet the test command runs: machines written out as their
axis values (each one the plain case but for the values named), so that
between them they hold every quick value of every axis and every
combination that failed before, whatever is added to the table of axes.
undrawn() says what they miss; a check without Wine fails on it.

A machine is named "small-N" (its place in SMALL_FLEET, from 1): replay it
with `python3 -m winekit.fleet --build-dir BUILD replay small-N`."""

from . import axes

PREFIX = "small-"

SMALL_FLEET = (
    # 1
    {"mode": "service", "exit_codes": "standard",
     "dependent_service": "running", "install_path": "outside_code_page",
     "view": "64", "read_only": "yes", "held_open": "yes",
     "names_outside_code_page": "yes", "runs": "rerun_after_release"},
    # 2
    {"mode": "service", "admin": "program_in_install_dir",
     "runs": "rerun_after_release", "install_path": "plain",
     "other_programs": "several", "log": "link", "drinfo": "missing"},
    # 3
    {"install_path": "best_fit", "log": "tree", "held_open": "yes",
     "runs": "two_at_once", "deep": "yes", "wait": "status_0",
     "bystander_service": "running"},
    # 4
    {"runs": "killed_then_rerun", "read_only": "yes", "log": "file",
     "link_inside": "yes", "short_name_lookalikes": "yes",
     "other_arguments": "ignored", "admin": "hung"},
    # 5
    {"mode": "service", "admin": "hung", "service": "refuses_stop",
     "exit_codes": "standard", "read_only": "yes",
     "install_path": "trailing_backslash", "drinfo": "link",
     "products": "other_product", "delete_at_restart": "user_writable"},
    # 6
    {"install_path": "link_to_root", "exit_codes": "standard",
     "runs": "held_off", "uninstaller": "missing"},
    # 7
    {"install_path": "windows_dir", "service": "stalled",
     "products": "maker_value"},
    # 8
    {"install_path": "program_data", "log": "tree", "service": "late",
     "mode": "service", "log_switch": "log_missing_dir"},
    # 9
    {"install_path": "expandable", "view": "64", "service": "at_once",
     "wait": "status_1603", "exit_codes": "standard", "mode": "service",
     "unknown_subkey": "yes"},
    # 10
    {"dependent_service": "running", "service": "at_once",
     "wait": "status_3010", "exit_codes": "standard",
     "install_path": "link_to_directory", "read_only_scratch": "yes"},
    # 11
    {"runs": "killed_during_wait", "exit_codes": "standard",
     "install_path": "blanks", "admin": "other_title"},
    # 12
    {"delete_at_restart": "yes", "held_open": "yes",
     "exit_codes": "standard", "log": "missing", "admin": "none",
     "service": "stop_pending"},
    # 13
    {"other_programs": "beside", "mode": "service", "wait": "child",
     "exit_codes": "standard",
     "admin": "hang_on_close", "log_switch": "log",
     "runs": "rerun_after_release"},
    # 14
    {"other_arguments": "usage", "exit_codes": "standard",
     "install_path": "value_missing", "service": "deletion_refused"},
    # 15
    {"install_path": "plain", "wait": "never", "service": "none",
     "mode": "service", "drinfo": "missing"},
    # 16
    {"install_path": "no_agent", "exit_codes": "standard",
     "service": "refuses_stop"},
    # 17
    {"install_path": "directory_missing", "mode": "service",
     "admin": "answering", "delete_at_restart": "yes",
     "exit_codes": "standard", "service": "stalled"},
    # 18
    {"install_path": "too_long", "service": "late", "mode": "service"},
    # 19
    dict(axes.RESTART_ONLY, exit_codes="standard", mode="service",
         products="other_product", deep="yes"),
)


def plain():
    return {name: values[0][0] for name, values in axes.AXES}


def machine(index):
    """The settled machine at this place (from 1)."""
    return axes.settle(dict(plain(), **SMALL_FLEET[index - 1]))


def names():
    return [PREFIX + str(n) for n in range(1, len(SMALL_FLEET) + 1)]


def by_name(name):
    """The machine of a small fleet's name, or None for any other name."""
    if not name.startswith(PREFIX) or not name[len(PREFIX):].isdigit():
        return None
    return machine(int(name[len(PREFIX):]))


def undrawn(machines):
    """What the machines miss, as lines: each quick value of each axis no
    machine holds once settled, and each combination that failed before
    no machine holds whole."""
    missing = []
    for name, values in axes.AXES:
        for value, _ in values:
            if (name, value) in axes.SLOW:
                continue
            if not any(m[name] == value for m in machines):
                missing.append("value %s=%s" % (name, value))
    for combination, _ in axes.FAILED_BEFORE:
        if not any(all(m[k] == v for k, v in combination.items())
                   for m in machines):
            missing.append("combination " + ", ".join(
                "%s=%s" % kv for kv in sorted(combination.items())))
    return missing
