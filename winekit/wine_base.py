#!/usr/bin/env python3
"""The build directory the tests run from, and the one settled base Wine
prefix per test run that every test copies.

As a command it (re)makes the base prefix, or a settled prefix anywhere:

    python3 -m winekit.wine_base --build-dir BUILD make-base
    python3 -m winekit.wine_base make-prefix PATH

A run that has already made one names it in WINE_TEST_BASE_PREFIX; the
tests then copy that one and make none.
"""

import argparse
import contextlib
import fcntl
import os
import shutil
import subprocess

SETTLED_MARK = "harness-settled"

_build_dir = os.environ.get("UNINSTALL_BUILD_DIR", "")


def set_build_dir(path):
    global _build_dir
    _build_dir = os.path.abspath(path)


def build_dir():
    if not _build_dir:
        raise RuntimeError("no build directory: pass --build-dir")
    return _build_dir


def work_dir():
    return os.path.join(build_dir(), "wine-tests")


def prepared_base():
    return os.environ.get("WINE_TEST_BASE_PREFIX", "")


def base_prefix():
    return prepared_base() or os.path.join(work_dir(), "base-prefix")


def wine_env(prefix, display=None, debug="-all"):
    env = dict(os.environ)
    env.update(WINEPREFIX=prefix, WINEDEBUG=debug)
    env.pop("DISPLAY", None)
    if display:
        env["DISPLAY"] = display
    return env


def _run(args, env, timeout=120):
    return subprocess.run(args, env=env, timeout=timeout, check=True,
                          stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL)


def make_base():
    """Makes the base prefix afresh and lets it settle."""
    os.makedirs(work_dir(), exist_ok=True)
    make_settled_prefix(base_prefix())


def make_settled_prefix(path):
    """Makes a prefix at path afresh (built beside it, then moved in) and
    lets it settle."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    fresh = path + ".new"
    shutil.rmtree(fresh, ignore_errors=True)
    env = wine_env(fresh)
    # No .NET or browser engine: the program needs neither.
    env["WINEDLLOVERRIDES"] = "mscoree,mshtml="
    _run(["wineboot", "-i"], env, timeout=300)
    # Right after wineboot a second service manager may still be running.
    _run(["wineserver", "-w"], env)
    # Without a window manager, managed windows take ~2 s to hide.
    _run(["wine", "reg", "add", r"HKCU\Software\Wine\X11 Driver", "/v",
          "Managed", "/t", "REG_SZ", "/d", "N", "/f"], env)
    _run(["wineserver", "-w"], env)
    with open(os.path.join(fresh, SETTLED_MARK), "w") as mark:
        mark.write("settled\n")
    shutil.rmtree(path, ignore_errors=True)
    os.rename(fresh, path)


@contextlib.contextmanager
def _base_lock():
    os.makedirs(work_dir(), exist_ok=True)
    with open(os.path.join(work_dir(), "base-prefix.lock"), "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        yield


def ensure_base():
    if prepared_base():
        if not os.path.exists(os.path.join(prepared_base(), "system.reg")):
            raise RuntimeError("no prefix at " + prepared_base())
        return
    with _base_lock():
        if not os.path.exists(os.path.join(base_prefix(), SETTLED_MARK)):
            make_base()


if __name__ == "__main__":
    arguments = argparse.ArgumentParser()
    arguments.add_argument("--build-dir")
    arguments.add_argument("command", choices=["make-base", "make-prefix"])
    arguments.add_argument("path", nargs="?", help="for make-prefix")
    parsed = arguments.parse_args()
    if parsed.command == "make-prefix":
        make_settled_prefix(os.path.abspath(parsed.path))
        raise SystemExit(0)
    set_build_dir(parsed.build_dir)
    if prepared_base():
        ensure_base()
        print("using the prepared base prefix " + prepared_base())
    else:
        with _base_lock():
            make_base()
