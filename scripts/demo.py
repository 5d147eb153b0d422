#!/usr/bin/env python3
"""A demonstration uninstall: a fresh Wine prefix with a realistic agent
footprint, the real UninstallAgent.exe run on it under Xvfb with a
screenshot of its progress dialog, a before/after inventory, and the run
report the program wrote."""

import argparse
import os
import sys
import time

from winekit import agent, harness, run_report, screen, tree, wine_base
from winekit.demo_footprint import INSTALL_DIR, OTHER_PRODUCT, lay_out

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

def rows_before(prefix):
    rows = [("service", agent.SERVICE_NAME,
             agent.service_state(prefix).lower())]
    rows.append(("window", agent.ADMIN_TITLE, "open"))
    for key in registry_keys():
        rows.append(("key", "HKLM\\" + key, "present"))
    for key, value in registry_values():
        rows.append(("value", "HKLM\\%s : %s" % (key, value), "present"))
    return rows


def registry_keys():
    current = agent.CURRENT_KEY
    return [agent.AGENT_KEY, current, agent.COMMON_KEY,
            current + r"\Compression", current + r"\Compression\pkw",
            current + r"\Encryption", current + r"\Encryption\FW",
            current + r"\parameters", agent.PRODUCTS_KEY, agent.MAKER_KEY]


def registry_values():
    return [(agent.COMMON_KEY, "Path"),
            (agent.PRODUCTS_KEY, agent.PRODUCT_ENTRY),
            (agent.PRODUCTS_KEY, OTHER_PRODUCT)]


KEPT_KEYS = {
    agent.PRODUCTS_KEY: "still lists another product",
    agent.MAKER_KEY: "the maker's key still holds the product list",
}
KEPT_VALUES = {OTHER_PRODUCT: "another product's entry"}


def key_dump(prefix):
    lines = prefix.fixture(["reg-dump", agent.MAKER_KEY])
    keys = {line[4:].lower() for line in lines if line.startswith("key ")}
    values = {line.lower() for line in lines if line.startswith("value ")}
    return keys, values


def inventory_after(prefix, install):
    keys, values = key_dump(prefix)
    rows = []
    state = agent.service_state(prefix)
    rows.append(("service", agent.SERVICE_NAME,
                 "removed" if state == "MISSING" else "KEPT: " + state))
    closed = prefix.lines(prefix.record_path("admin"))
    rows.append(("window", agent.ADMIN_TITLE,
                 "closed (asked with SC_CLOSE)"
                 if any("sc-close" in line for line in closed)
                 else "KEPT: still open"))
    for key in registry_keys():
        present = key.lower() in keys
        rows.append(("key", "HKLM\\" + key, verdict(present,
                                                     KEPT_KEYS.get(key))))
    for key, name in registry_values():
        present = any(line.startswith(("value %s %s=" % (key, name)).lower())
                      for line in values)
        rows.append(("value", "HKLM\\%s : %s" % (key, name),
                     verdict(present, KEPT_VALUES.get(name))))
    after = tree.snapshot(install)
    for path, reason in INSTALL_DIR:
        kind = "dir" if path.endswith("/") else "file"
        present = path.rstrip("/") in after
        rows.append((kind, agent.INSTALL_DIR + "\\" +
                     path.rstrip("/").replace("/", "\\"),
                     verdict(present, reason or None)))
    return rows


def verdict(present, reason):
    if not present:
        return "removed" if reason is None else "REMOVED (should be kept)"
    return "kept: " + reason if reason else "KEPT (should be removed)"


def print_table(title, rows):
    print("\n" + title)
    width = max(len(name) for _, name, _ in rows)
    for kind, name, state in rows:
        print("  %-8s %-*s  %s" % (kind, width, name, state))


def take_screenshot(prefix, path):
    status, dialog = prefix.probe("dialog", harness.PROGRAM, "20000")
    if status != 0:
        return None, None
    time.sleep(0.8)  # long past the first painting
    screen.capture(prefix.display, path)
    return dialog, path


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build-dir", required=True)
    args = parser.parse_args()
    wine_base.set_build_dir(args.build_dir)
    shot_path = os.path.join(args.build_dir, "screenshots", "demo-dialog.png")
    print("Creating a fresh Wine prefix ...")
    os.environ.pop("WINE_TEST_BASE_PREFIX", None)
    wine_base.make_base()
    print("Installing the agent in it ...")
    with harness.Prefix("demo") as prefix:
        install = lay_out(prefix)
        print_table("Before the uninstall", rows_before(prefix) + [
            ("dir" if p.endswith("/") else "file",
             agent.INSTALL_DIR + "\\" + p.rstrip("/").replace("/", "\\"),
             "present") for p, _ in INSTALL_DIR])
        print("\nRunning C:\\UninstallAgent.exe ...")
        started, program = prefix.start_program()
        dialog, shot = take_screenshot(prefix, shot_path)
        status = program.wait(timeout=60)
        elapsed = harness.now_ms() - started
        time.sleep(0.5)  # the detached uninstaller writes its record
        rows = inventory_after(prefix, install)
        print_table("After the uninstall", rows)
        launched = [t for _, t in prefix.records(prefix.uninst_record)]
        print("\nProgress dialog:  %s" % (
            "label '%s', screenshot %s" % (dialog["label"], shot)
            if dialog else "not seen"))
        print("Exit status:      %d (1 on every completed run)" % status)
        print("Run time:         %d ms (2000 ms of it the fixed pause)"
              % elapsed)
        print("Outside uninstaller received: %s" % (
            launched[0].split(" ", 2)[2] if launched else "(not started)"))
        written = run_report.reports(prefix.drive_c)
        print("\nRun report: %s" % (
            "C:\\" + os.path.relpath(written[0], prefix.drive_c).replace(
                os.sep, "\\") if len(written) == 1 else
            "%d files found" % len(written)))
        if len(written) == 1:
            text = run_report.report_text(prefix).lstrip("\ufeff")
            for line in text.split("\r\n")[:-1]:
                print("  " + line)
        wrong = [r for r in rows if r[2].startswith(("KEPT", "REMOVED"))]
        ok = (status == 1 and dialog and launched and not wrong and
              len(written) == 1)
        print("\n%s" % ("Demonstration uninstall done: everything named was "
                        "removed, everything else kept." if ok else
                        "Demonstration uninstall FAILED: see above."))
    print("Wine prefix ended; no process left running.")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
