"""Wine prefixes, displays and stand-ins for the whole-program tests.

Each test works in its own copy of the base prefix (see wine_base), with
its own X server, the program and the stand-ins installed. Test modules
call main(), which takes --build-dir BUILD before the usual unittest
arguments.
"""

import argparse
import os
import shutil
import signal
import subprocess
import sys
import time
import unittest

from . import probe_output
from .display import Display
from .wine_base import build_dir, wine_env, work_dir, base_prefix, \
    ensure_base, set_build_dir

PROGRAM = "UninstallAgent.exe"
SETUP_LIBRARY = "VANDREL.dll"
STANDINS = ("test_service", "admin_window", "uninst", "fixture", "probe",
            "file_holder")


class Output:
    """A finished Windows process: its exit status and its output."""

    def __init__(self, status, stdout, stderr):
        self.status = status
        self.stdout = stdout
        self.stderr = stderr


class Run:
    """The outcome of one run of the program."""

    def __init__(self, status, started, ended, stderr):
        self.status = status
        self.started_ms = started
        self.ended_ms = ended
        self.stderr = stderr

    @property
    def duration_ms(self):
        return self.ended_ms - self.started_ms


def now_ms():
    return int(time.time() * 1000)


def windows_path_to_unix(drive_c, path):
    if not path[:3].upper() == "C:\\":
        raise ValueError("not on drive C: " + path)
    return os.path.join(drive_c, *path[3:].split("\\"))


def _names_any(pid, names):
    """Whether the process's command line holds one of the names."""
    try:
        with open("/proc/%d/cmdline" % pid, "rb") as file:
            command = file.read().decode(errors="replace").lower()
    except OSError:
        return False
    return any(name.lower() in command for name in names)


class Prefix:
    """A test's own copy of the base prefix, its own display, the program
    and the stand-ins installed. Kept after a failure for a look."""

    def __init__(self, name, program=PROGRAM, work_area=None):
        """work_area: (x, y, width, height) of the screen's work area, as
        panels docked around it leave it; the whole screen by default."""
        self.root = os.path.join(work_dir(), "tests", name)
        self.path = os.path.join(self.root, "prefix")
        self.drive_c = os.path.join(self.path, "drive_c")
        self._program = program
        self._work_area = work_area
        self._children = []
        self._calls = 0

    def __enter__(self):
        ensure_base()
        shutil.rmtree(self.root, ignore_errors=True)
        os.makedirs(os.path.join(self.root, "logs"))
        subprocess.run(["cp", "-a", base_prefix(), self.path], check=True)
        self._display = Display().__enter__()
        self.display = self._display.name
        self.env = wine_env(self.path, self.display)
        try:
            if self._work_area:
                # Before the prefix's first process, which reads it.
                self._display.dock_panels(self._work_area)
            # Keeps the prefix (and so its services) alive between
            # processes.
            subprocess.run(["wineserver", "-p"], env=self.env, check=True,
                           stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
            self._install()
        except BaseException as error:
            self.__exit__(type(error), error, None)
            raise
        return self

    def __exit__(self, exc_type, *exc):
        subprocess.run(["wineserver", "-k"], env=self.env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for child in self._children:
            try:
                child.wait(timeout=10)
            except subprocess.TimeoutExpired:
                child.kill()
        self._display.__exit__()
        if exc_type is None:
            shutil.rmtree(self.root, ignore_errors=True)

    def _install(self):
        built = build_dir()
        standins = os.path.join(built, "standins")
        os.makedirs(self.unix(r"C:\standins"))
        os.makedirs(self.unix(r"C:\records"))
        for name in STANDINS:
            shutil.copy(os.path.join(standins, name + ".exe"),
                        self.unix("C:\\standins\\" + name + ".exe"))
        self.windows_dir = self.fixture(["windows-dir"])[0]
        shutil.copy(os.path.join(standins, "uninst.exe"),
                    self.unix(self.windows_dir + r"\uninst.exe"))
        shutil.copy(os.path.join(built, self._program),
                    self.unix("C:\\" + PROGRAM))
        shutil.copy(os.path.join(built, SETUP_LIBRARY),
                    self.unix("C:\\" + SETUP_LIBRARY))

    def unix(self, windows_path):
        return windows_path_to_unix(self.drive_c, windows_path)

    def _log_files(self, args):
        """Output files for one Windows process. Never pipes: the prefix's
        daemons that a process starts keep its stderr open."""
        self._calls += 1
        stem = os.path.join(self.root, "logs", "%03d-%s" % (
            self._calls, args[0].rsplit("\\", 1)[-1]))
        return (open(stem + ".out", "w+", errors="replace"),
                open(stem + ".err", "w+", errors="replace"))

    def wine(self, args, timeout=60, env=None, cwd=None):
        """Runs a Windows process to its end; returns its status and
        output. A cwd (a Unix path inside the prefix) becomes its current
        directory."""
        out, err = self._log_files(args)
        with out, err:
            status = subprocess.run(["wine"] + args, env=env or self.env,
                                    timeout=timeout, stdout=out,
                                    stderr=err, cwd=cwd).returncode
            out.seek(0)
            err.seek(0)
            return Output(status, out.read(), err.read())

    def spawn(self, args, env=None):
        """Starts a Windows process; it is ended with the prefix."""
        out, err = self._log_files(args)
        with out, err:
            child = subprocess.Popen(["wine"] + args, env=env or self.env,
                                     stdout=out, stderr=err)
        child.stderr_path = err.name  # its output, to read once it ends
        self._children.append(child)
        return child

    def standin(self, name):
        return "C:\\standins\\" + name + ".exe"

    def fixture(self, *commands):
        """Runs fixture commands (lists of words); returns output lines."""
        args = [self.standin("fixture")]
        for command in commands:
            args += list(command) + [";"]
        done = self.wine(args[:-1])
        if done.status != 0:
            raise AssertionError("fixture failed: %s\n%s" %
                                 (commands, done.stderr))
        return done.stdout.splitlines()

    def probe(self, *args, timeout=60):
        done = self.wine([self.standin("probe")] + list(args),
                         timeout=timeout)
        return done.status, probe_output.parse(done.stdout)

    def record_path(self, name):
        return "C:\\records\\" + name

    @property
    def uninst_record(self):
        """Where the outside uninstaller stand-in records its launch."""
        return self.windows_dir + "\\uninst.record"

    def lines(self, path):
        """The lines of a file in the prefix (a Windows path), read as
        UTF-8 (as the stand-ins write their records); none if it does not
        exist."""
        try:
            with open(self.unix(path), encoding="utf-8",
                      errors="replace") as file:
                return file.read().splitlines()
        except FileNotFoundError:
            return []

    def records(self, path):
        """The events of a record file (a Windows path), as (milliseconds,
        text) pairs."""
        # A line still being written has no text yet.
        return [(int(ms), text) for ms, _, text in
                (line.partition(" ") for line in self.lines(path)) if text]

    def wait_for_record(self, path, text, timeout=20.0, skip=0):
        """The first event after the first skip ones that starts with
        text, as (milliseconds, text)."""
        deadline = time.monotonic() + timeout
        while True:
            for event in self.records(path)[skip:]:
                if event[1].startswith(text):
                    return event
            if time.monotonic() > deadline:
                raise AssertionError("no %r in %s" % (text, path))
            time.sleep(0.05)

    def processes(self):
        """The ids of the processes of the prefix: every one whose
        environment names it (its wineserver, its services, its
        programs)."""
        wanted = ("WINEPREFIX=" + self.path).encode()
        found = []
        for entry in os.listdir("/proc"):
            if not entry.isdigit() or int(entry) == os.getpid():
                continue
            try:
                with open("/proc/%s/environ" % entry, "rb") as file:
                    environment = file.read().split(b"\0")
            except OSError:
                continue
            if wanted in environment:
                found.append(int(entry))
        return found

    def freeze(self, seconds, last=(), lag=0.5):
        """Stops every process of the prefix for that long, as a machine
        that stalls (a busy boot, a paused virtual machine) stops all it
        runs; those whose command line names one of last (image names) are
        continued lag seconds after the others, as a busy machine may give
        one process its turn later. Returns how many were stopped."""
        stopped = []
        try:
            for pid in self.processes():
                try:
                    os.kill(pid, signal.SIGSTOP)
                    stopped.append(pid)
                except ProcessLookupError:
                    pass
            time.sleep(seconds)
        finally:
            later = [pid for pid in stopped if _names_any(pid, last)]
            for group in ([pid for pid in stopped if pid not in later],
                          later):
                for pid in group:
                    try:
                        os.kill(pid, signal.SIGCONT)
                    except ProcessLookupError:
                        pass
                if later:
                    time.sleep(lag)
        return len(stopped)

    def set_relay_include(self, functions):
        """Limits a +relay trace to these functions."""
        done = self.wine(["reg", "add", r"HKCU\Software\Wine\Debug", "/v",
                          "RelayInclude", "/t", "REG_SZ", "/d",
                          ";".join(functions), "/f"])
        if done.status != 0:
            raise AssertionError("cannot set RelayInclude: " + done.stderr)

    def run_program(self, timeout=60, debug=None, cwd=None, zone=None,
                    arguments=()):
        """Runs the program to its end, with the setup library recording;
        in the directory cwd (a Windows path) if given; in the time zone
        zone (a Unix TZ value, which Wine follows) if given; with the
        arguments given."""
        env = dict(self.env, VANDREL_RECORD=self.record_path("vandrel"))
        if debug:
            env["WINEDEBUG"] = debug
        if zone:
            env["TZ"] = zone
        started = now_ms()
        done = self.wine(["C:\\" + PROGRAM] + list(arguments),
                         timeout=timeout, env=env,
                         cwd=self.unix(cwd) if cwd else None)
        return Run(done.status, started, now_ms(), done.stderr)

    def start_program(self, arguments=()):
        env = dict(self.env, VANDREL_RECORD=self.record_path("vandrel"))
        started = now_ms()
        return started, self.spawn(["C:\\" + PROGRAM] + list(arguments),
                                   env=env)


def main():
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--build-dir", required=True)
    known, rest = parser.parse_known_args()
    set_build_dir(known.build_dir)
    unittest.main(module="__main__", argv=[sys.argv[0]] + rest,
                  verbosity=2)
