"""A drawn machine laid out in a prefix: the agent's registry tree, its
service, its administration window and its install directory, with what
each axis's value adds. Returns the plan the model and the oracle read:
where the install directory is, what stands outside the program's scope,
and which entries in its scope the run must keep, and why."""

import ntpath
import os
import shutil

from .. import agent, harness, tree, wine_base

RECORDS = r"C:\records"
RELEASE = RECORDS + r"\release"  # ends every hang and hold once it exists
HOLDER_RECORD = RECORDS + r"\holder"
ADMIN_RECORD = "admin"
OTHER_WINDOW_RECORD = "other-window"
BYSTANDER_SERVICE = "Bystander Service"
OTHER_TITLE = "Bystander Admin"
OTHER_PRODUCT = ("OtherKelvarnTool", "1")
MAKER_VALUE = ("InstallRoot", r"C:\Kelvarn")
UNKNOWN_SUBKEY = agent.CURRENT_KEY + r"\parameters\custom"

SERVICE_BEHAVIOURS = {
    "at_once": agent.STOPS_AT_ONCE,
    "stop_pending": ["--stop-ms", "1500",
                     "--hint-ms", str(agent.RISING_HINT_MS),
                     "--checkpoint-ms", "250"],
    "late": agent.LATE_STOP_PENDING,
    "refuses_stop": agent.REFUSES_STOP,
    "stalled": agent.STALLED_CHECKPOINT,
    # Long enough to kill a run while it waits.
    "slow_stop": ["--stop-ms", "6000",
                  "--hint-ms", str(agent.RISING_HINT_MS),
                  "--checkpoint-ms", "250"],
    "never": agent.ENDLESS,
    # Stops at once; the test build refuses its deletion.
    "deletion_refused": agent.STOPS_AT_ONCE,
}
# How long the program may wait for each, in ms: its stop, or the wait's
# end (one hint without progress; the 120 s bound).
SERVICE_WAIT_MS = {"none": 0, "at_once": 0, "stop_pending": 1500,
                   "late": 1300, "refuses_stop": 0, "stalled": 4000,
                   "slow_stop": 6000, "never": 120000,
                   "deletion_refused": 0}

ADMIN_OPTIONS = {
    "answering": [],
    "program_in_install_dir": [],
    "hung": ["--hung", "--hang-until", RELEASE],
    "hang_on_close": ["--hang-on-close", "--hang-until", RELEASE],
}
ADMIN_WAIT_MS = {"hung": 5000, "hang_on_close": 5000}

# The install path's text, where its directory really is, and what stands
# beside it that the run must leave alone.
LONG_PATH = "C:\\" + "\\".join(["Agent-%02d-" % i + "x" * 40
                                for i in range(6)])  # 300 characters
INSTALL_PATHS = {
    "plain": (r"C:\Agent", r"C:\Agent"),
    "blanks": (r"C:\Agent Files", r"C:\Agent Files"),
    "outside_code_page": ("C:\\\u0410\u0433\u0435\u043d\u0442",
                          "C:\\\u0410\u0433\u0435\u043d\u0442"),
    # Its best fit in code page 1252 names another directory, C:\Agent.
    "best_fit": ("C:\\\u0100gent", "C:\\\u0100gent"),
    "trailing_backslash": ("C:\\Agent\\", r"C:\Agent"),
    "link_to_directory": (r"C:\AgentLink", r"C:\real agent"),
    "link_to_root": (r"C:\AgentLink", "C:\\"),
    "directory_missing": (r"C:\Agent", None),
    "value_missing": (None, r"C:\Agent Files"),
    "too_long": (LONG_PATH, LONG_PATH),
    "no_agent": (None, r"C:\Agent Files"),
    # Stored as REG_EXPAND_SZ; its directory is its expansion for a 32-bit
    # program.
    "expandable": (r"%ProgramFiles%\Brimvale Agent",
                   r"C:\Program Files (x86)\Brimvale Agent"),
    "program_data": (r"C:\ProgramData", r"C:\ProgramData"),
    "windows_dir": (r"C:\windows", r"C:\windows"),
}
EXPANDABLE = ("expandable",)
# The system folders' own entries a cleanup there would reach: they must
# stay (the snapshot outside the scope holds them).
SYSTEM_FOLDER_PATHS = ("program_data", "windows_dir")
SYSTEM_FOLDER_ENTRIES = ["LOG/system.log", "DRINFO/disk.inf", "setupact.log",
                         "PFRO.log", "update.tmp"]
# The administration program, run from the install directory.
ADMIN_IMAGE = r"Admin\agentadm.exe"
DEPENDENT_SERVICE = "Agent Helper"
DEPENDENT_RECORD = "dependent"
# The test build whose single-run bound is 3 s, started while another run
# holds the machine, from a directory of its own.
SHORT_WAIT = "UninstallAgentShortWait.exe"
HELD_DIR = r"C:\held"
HELD_PROGRAM = HELD_DIR + "\\" + harness.PROGRAM
# The switches the engine passes, axis by axis.
LOG_PATH = r"C:\logs\fleet.log"
MISSING_LOG_PATH = r"C:\nowhere\fleet.log"
SWITCHES = {
    "exit_codes": {"default": [], "standard": ["/StandardExitCodes"]},
    "log_switch": {"none": [], "log": ["/LOG=" + LOG_PATH],
                   "log_missing_dir": ["/LOG=" + MISSING_LOG_PATH]},
    "delete_at_restart": {"no": [], "yes": ["/DeleteAtRestart"],
                          "user_writable": ["/DeleteAtRestart"]},
    # What administrators pass from habit; the program ignores it.
    "other_arguments": {"none": [], "ignored": ["/S", "/qn"],
                        "usage": []},
}
IGNORED = SWITCHES["other_arguments"]["ignored"]
# The test build whose clock runs fast: /Wait=1 ends after 3 s.
FAST_CLOCK = "UninstallAgentShortUninstallerWait.exe"
DELETION_REFUSED = "UninstallAgentDeleteFails.exe"
# Programs beside the install directory and in it, each a window of its
# own title (which the program does not close): one in a directory whose
# name begins with the install directory's, one in the install directory.
BESIDE_RECORD = "beside"
BESIDE_TITLE = "Beside Tool"
SECOND_RECORD = "second-program"
SECOND_TITLE = "Agent Tool"
SECOND_IMAGE = r"bin\agenttool.exe"


# The stand-in's status under /Wait, and how long it runs (ms).
WAIT_BEHAVIOURS = {"status_0": "linger 1500 status 0",
                   "status_1603": "linger 1500 status 1603",
                   "status_3010": "linger 1500 status 3010",
                   "child": "linger 0 child 3000",
                   "never": "forever"}
# Without /Wait: long enough that a run which waited for it would show,
# short enough that the engine's retry finds it ended.
LINGER_S = 3
LINGERS = "linger %d status 0" % (LINGER_S * 1000)
# Killed during its wait: the stand-in outlives the rerun.
LINGERS_ON = "linger 90000 status 0"


def arguments(machine):
    """The switches the engine passes on this machine."""
    words = []
    for axis, values in SWITCHES.items():
        words += values[machine[axis]]
    if machine["wait"] != "none":
        fast = machine["wait"] == "never" or \
            machine["runs"] == "killed_during_wait"
        words.append("/Wait=1" if fast else "/Wait")
    return words


def program(machine):
    """The build the machine runs: the program, or a test build."""
    if machine["wait"] == "never" or machine["runs"] == "killed_during_wait":
        return FAST_CLOCK
    if machine["service"] == "deletion_refused":
        return DELETION_REFUSED
    return harness.PROGRAM
# Entries at the drive's root the link to the root would reach.
ROOT_ENTRIES = ["LOG/system.log", "DRINFO/disk.inf", "boot.log", "setup.tmp"]
# The directory the best-fit path's ANSI reading would name.
BEST_FIT_TWIN = r"C:\Agent"
TWIN_ENTRIES = ["LOG/twin.log", "twin.tmp", "DeIsL1.isu"]

TOP = ["DeIsL1.isu", "agent.exe", "keep.txt", "run.tmp", "b.LOG",
       "sub.log/x.txt", "sub/inner.tmp"]
TREES = {"LOG": ["LOG/agent.log", "LOG/2024/jan.log",
                 "LOG/2024/deep/trace.txt"],
         "DRINFO": ["DRINFO/disk.inf", "DRINFO/disks/c.inf",
                    "DRINFO/disks/more/d.inf"]}
LINK_TARGETS = {"LOG": r"C:\elsewhere\logs", "DRINFO": r"C:\elsewhere\disks"}
LINK_TARGET_ENTRIES = ["top.log", "2024/jan.log", "2024/deep/trace.txt"]
OUTSIDE_DATA = r"C:\outside-data"
OUTSIDE_ENTRIES = ["precious.txt", "more/precious.log"]
NAMES_IN_TREE = ["\u0436\u0443\u0440\u043d\u0430\u043b/\u0434\u0435\u043d"
                 "\u044c.log", "\u65e5\u5fd7.txt",
                 "\U0001d49c\U0001d4b7/\U0001f600.dat", "trail."]
NAMES_AT_TOP_REMOVED = ["\u4f5c\u696d.tmp", "\U0001f600.LOG"]
NAMES_AT_TOP_KEPT = ["x.tmp\u043b", "\u0434\u0435\u043d\u044c.tm"]
LOOKALIKES = ["agent.tmpl", "notes.logbook", "keep.tmp."]

# A directory the local Users may change, in the tree, and the file below
# it whose path, once the directory is a link to the root, names a file
# outside the scope.
WRITABLE_DIR = "a"
VICTIM_RELATIVE = "Victim/precious.txt"
WRITABLE_HOLDER_RECORD = RECORDS + r"\writable-holder"

# Why an entry the run must keep stays, as the report words it.
IN_USE, READ_ONLY, LINK, NOT_EMPTY = ("in use", "read-only", "a link",
                                      "something in it stayed")


class Plan:
    """What a machine holds that the model and the oracle need."""

    def __init__(self, machine):
        self.machine = machine
        self.install_path = None     # the value Path's text, if any
        self.install_dir = None      # its directory, a Windows path
        self.kinds = {}              # "LOG"/"DRINFO": tree/missing/file/link
        self.must_keep = {}          # relative path -> reason
        self.windows_dir = None
        self.admin_window = machine["admin"] in ADMIN_OPTIONS
        self.holder = False          # a holder holds a file open
        # A directory in scope that the local Users may change (relative),
        # the held file below it, and the file outside the scope a swap of
        # that directory for a link aims the restart at.
        self.user_writable = None
        self.victim = None
        self.admin_image = None      # the administration program's image
        self.stored_path = None      # Path as stored, when expandable
        # The programs started in the install directory: [(image, its
        # record, its process)], and whether the rehearsal ended them.
        self.programs = []
        self.programs_ended = False
        self.has_uninstall_log = False  # DeIsL1.isu in the install dir

    def must_keep_once_released(self):
        """What must stay once the holder has let go: all but the files it
        held and the directories kept only for them."""
        kept = {}
        for entry, reason in self.must_keep.items():
            if reason not in (IN_USE, NOT_EMPTY):
                kept[entry] = reason
                parts = entry.split("/")
                for depth in range(1, len(parts)):
                    kept.setdefault("/".join(parts[:depth]), NOT_EMPTY)
        return kept


def lay_out(prefix, machine):
    plan = Plan(machine)
    plan.windows_dir = prefix.windows_dir
    path, directory = INSTALL_PATHS[machine["install_path"]]
    plan.install_path = path
    plan.install_dir = directory
    if machine["install_path"] in EXPANDABLE:
        plan.stored_path, plan.install_path = path, directory
    _lay_out_disk(prefix, machine, plan)
    _lay_out_registry(prefix, machine, path)
    _lay_out_services(prefix, machine)
    _lay_out_windows(prefix, machine, plan)
    if machine["log_switch"] == "log":
        os.makedirs(prefix.unix(ntpath.dirname(LOG_PATH)))
    if machine["runs"] == "held_off":
        os.makedirs(prefix.unix(HELD_DIR))
        for name, target in ((SHORT_WAIT, harness.PROGRAM),
                             (harness.SETUP_LIBRARY, harness.SETUP_LIBRARY)):
            shutil.copy(os.path.join(wine_base.build_dir(), name),
                        prefix.unix(HELD_DIR + "\\" + target))
    if machine["uninstaller"] == "missing":
        os.remove(prefix.unix(prefix.windows_dir + r"\uninst.exe"))
    behaviour = LINGERS_ON if machine["runs"] == "killed_during_wait" \
        else WAIT_BEHAVIOURS.get(machine["wait"], LINGERS)
    if behaviour:
        with open(prefix.unix(prefix.windows_dir + r"\uninst.behaviour"),
                  "w") as file:
            file.write(behaviour)
    _lay_out_other_programs(prefix, machine, plan)
    return plan


def _start_program(prefix, plan, image, record, title=None):
    """A window stand-in copied to image and started from there; the
    process it runs as, (id, session), from its record."""
    os.makedirs(os.path.dirname(prefix.unix(image)), exist_ok=True)
    shutil.copy(prefix.unix(prefix.standin("admin_window")),
                prefix.unix(image))
    record = prefix.record_path(record)
    words = [image, "--record", record, "--record-process"]
    process = prefix.spawn(words + (["--title", title] if title else []))
    _, text = prefix.wait_for_record(record, "process ")
    _, pid, _, session = text.split()
    return process, int(pid), int(session)


def _lay_out_other_programs(prefix, machine, plan):
    if machine["other_programs"] == "none":
        return
    beside = plan.install_path.rstrip("\\") + "2\\tool.exe"
    _start_program(prefix, plan, beside, BESIDE_RECORD, BESIDE_TITLE)
    if machine["other_programs"] == "several":
        image = ntpath.join(plan.install_path.rstrip("\\"), SECOND_IMAGE)
        process, pid, session = _start_program(prefix, plan, image,
                                               SECOND_RECORD, SECOND_TITLE)
        plan.programs.append((image, SECOND_RECORD, process, pid, session))


def end_programs(plan):
    """Ends the programs started in the install directory (their user
    logged off), so that a rerun finds none."""
    for _, _, process, _, _ in plan.programs:
        process.kill()
        process.wait(timeout=30)
    plan.programs_ended = True


def _lay_out_disk(prefix, machine, plan):
    choice = machine["install_path"]
    if choice == "link_to_root":
        tree.lay_out(prefix.drive_c, ROOT_ENTRIES)
        os.symlink(".", prefix.unix(plan.install_path))
        plan.kinds = {"LOG": "root", "DRINFO": "root"}
        return
    if choice == "best_fit":
        tree.lay_out(prefix.unix(BEST_FIT_TWIN), TWIN_ENTRIES)
    if choice in SYSTEM_FOLDER_PATHS:
        tree.lay_out(prefix.unix(plan.install_dir), SYSTEM_FOLDER_ENTRIES)
        plan.kinds = {"LOG": "system", "DRINFO": "system"}
        return
    if plan.install_dir is None:
        return
    root = prefix.unix(plan.install_dir)
    if choice == "link_to_directory":
        os.makedirs(root)
        os.symlink(root, prefix.unix(plan.install_path))
    tree.lay_out(root, TOP)
    for name, kind in (("LOG", machine["log"]), ("DRINFO", machine["drinfo"])):
        plan.kinds[name] = kind
        _lay_out_subtree(prefix, root, name, kind, plan)
    target = next((name for name in ("LOG", "DRINFO")
                   if plan.kinds[name] == "tree"), None)
    if target:
        _lay_out_features(prefix, machine, root, target, plan)
    if machine["names_outside_code_page"] == "yes":
        tree.lay_out(root, NAMES_AT_TOP_REMOVED + NAMES_AT_TOP_KEPT)
    if machine["short_name_lookalikes"] == "yes":
        tree.lay_out(root, LOOKALIKES)
    if machine["read_only_scratch"] == "yes":
        tree.lay_out(root, ["locked.tmp"])
        os.chmod(os.path.join(root, "locked.tmp"), 0o444)
        plan.must_keep["locked.tmp"] = READ_ONLY


def _lay_out_subtree(prefix, root, name, kind, plan):
    if kind == "tree":
        tree.lay_out(root, TREES[name])
    elif kind == "file":
        tree.lay_out(root, [name])
        plan.must_keep[name] = "file"
    elif kind == "link":
        target = prefix.unix(LINK_TARGETS[name])
        tree.lay_out(target, LINK_TARGET_ENTRIES)
        os.symlink(target, os.path.join(root, name))
        # Wine 8 cannot remove a link to a directory that holds anything.
        plan.must_keep[name] = LINK


def _keep(plan, relative, reason):
    """An entry the run must keep, and every directory above it in its
    subtree."""
    plan.must_keep[relative] = reason
    parts = relative.split("/")
    for depth in range(1, len(parts)):
        plan.must_keep.setdefault("/".join(parts[:depth]), NOT_EMPTY)


def _lay_out_features(prefix, machine, root, target, plan):
    if machine["delete_at_restart"] == "user_writable":
        _lay_out_user_writable(prefix, root, target, plan)
    if machine["deep"] == "yes":
        chain = target + "/deep"
        while len(plan.install_dir) + len(chain) < 300:
            chain += "/" + "d" * 40
        tree.lay_out(root, [chain + "/" + "f" * 60 + ".log"])
    if machine["names_outside_code_page"] == "yes":
        tree.lay_out(root, [target + "/" + name for name in NAMES_IN_TREE])
    if machine["link_inside"] == "yes":
        outside = prefix.unix(OUTSIDE_DATA)
        tree.lay_out(outside, OUTSIDE_ENTRIES)
        os.symlink(outside, os.path.join(root, target, "outside"))
        _keep(plan, target + "/outside", LINK)
    if machine["read_only"] == "yes":
        tree.lay_out(root, [target + "/ro/locked.log"])
        os.chmod(os.path.join(root, target, "ro", "locked.log"), 0o444)
        _keep(plan, target + "/ro/locked.log", READ_ONLY)
    if machine["held_open"] == "yes":
        tree.lay_out(root, [target + "/held/open.log"])
        held = plan.install_dir.rstrip("\\") + "\\" + target + \
            r"\held\open.log"
        prefix.spawn([prefix.standin("file_holder"), "--record",
                      HOLDER_RECORD, "--until", RELEASE, held])
        prefix.wait_for_record(HOLDER_RECORD, "held 1")
        plan.holder = True
        _keep(plan, target + "/held/open.log", IN_USE)


def _lay_out_user_writable(prefix, root, target, plan):
    """A directory of the tree the local Users may write in, holding a
    file a user keeps open, named as the file outside the scope is."""
    plan.user_writable = target + "/" + WRITABLE_DIR
    entry = plan.user_writable + "/" + VICTIM_RELATIVE
    tree.lay_out(root, [entry])
    tree.lay_out(prefix.drive_c, [VICTIM_RELATIVE])
    plan.victim = "C:\\" + VICTIM_RELATIVE.replace("/", "\\")
    inside = plan.install_dir.rstrip("\\") + "\\" + entry.replace("/", "\\")
    # Anyone may change it: under Wine, the access list of a directory
    # that holds no list of its own follows its Unix mode.
    os.chmod(os.path.join(root, *plan.user_writable.split("/")), 0o777)
    prefix.spawn([prefix.standin("file_holder"), "--record",
                  WRITABLE_HOLDER_RECORD, "--until", RELEASE, inside])
    prefix.wait_for_record(WRITABLE_HOLDER_RECORD, "held 1")
    _keep(plan, entry, IN_USE)


def _lay_out_registry(prefix, machine, path):
    """The agent's tree and product entry in the view drawn, with the
    maker's other entries; through the fixture (a 32-bit program) in the
    program's own view, through the 64-bit reg.exe in the 64-bit view or
    for a value of another type."""
    view = machine["view"]
    agent_there = machine["install_path"] != "no_agent"
    path_type = "REG_EXPAND_SZ" if machine["install_path"] in EXPANDABLE \
        else "REG_SZ"
    if view == "32" and path_type == "REG_SZ":
        _lay_out_registry_32(prefix, machine, path, agent_there)
        return
    version = "HKLM\\" + agent.CURRENT_KEY
    commands = []
    if agent_there:
        commands = [[version + r"\common"], [version + r"\Compression\pkw"],
                    [version + r"\Encryption\FW"], [version + r"\parameters"],
                    ["HKLM\\" + agent.PRODUCTS_KEY, "/v", agent.PRODUCT_ENTRY,
                     "/t", "REG_SZ", "/d", "1"]]
        if path is not None:
            commands.append([version + r"\common", "/v", "Path", "/t",
                             path_type, "/d", path])
        if machine["unknown_subkey"] == "yes":
            commands.append(["HKLM\\" + UNKNOWN_SUBKEY, "/v", "Setting",
                             "/t", "REG_SZ", "/d", "on"])
    if machine["products"] == "other_product":
        commands.append(["HKLM\\" + agent.PRODUCTS_KEY, "/v",
                         OTHER_PRODUCT[0], "/t", "REG_SZ", "/d",
                         OTHER_PRODUCT[1]])
    elif machine["products"] == "maker_value":
        commands.append(["HKLM\\" + agent.MAKER_KEY, "/v", MAKER_VALUE[0],
                         "/t", "REG_SZ", "/d", MAKER_VALUE[1]])
    for command in commands:
        status, output = agent.reg_tool(prefix, "add", *command, "/f",
                                        "/reg:" + view)
        if status != 0:
            raise AssertionError("reg add %s: %s" % (command, output))


def _lay_out_registry_32(prefix, machine, path, agent_there):
    if not agent_there:
        commands = []
    else:
        commands = [["reg-create", agent.COMMON_KEY],
                    ["reg-create", agent.CURRENT_KEY + r"\Compression\pkw"],
                    ["reg-create", agent.CURRENT_KEY + r"\Encryption\FW"],
                    ["reg-create", agent.CURRENT_KEY + r"\parameters"],
                    ["reg-create", agent.PRODUCTS_KEY],
                    ["reg-set", agent.PRODUCTS_KEY, agent.PRODUCT_ENTRY, "1"]]
        if path is not None:
            commands.append(["reg-set-w", agent.COMMON_KEY, "Path", path])
    if machine["products"] == "other_product":
        commands += [["reg-create", agent.PRODUCTS_KEY],
                     ["reg-set", agent.PRODUCTS_KEY] + list(OTHER_PRODUCT)]
    elif machine["products"] == "maker_value":
        commands += [["reg-create", agent.MAKER_KEY],
                     ["reg-set", agent.MAKER_KEY] + list(MAKER_VALUE)]
    if machine["unknown_subkey"] == "yes" and agent_there:
        commands += [["reg-create", UNKNOWN_SUBKEY],
                     ["reg-set", UNKNOWN_SUBKEY, "Setting", "on"]]
    if commands:
        prefix.fixture(*commands)


def _lay_out_services(prefix, machine):
    if machine["service"] != "none":
        agent.install_service(prefix, SERVICE_BEHAVIOURS[machine["service"]])
    if machine["bystander_service"] == "running":
        binary = " ".join([prefix.standin("test_service")] +
                          agent.STOPS_AT_ONCE)
        prefix.fixture(["svc-create", BYSTANDER_SERVICE, binary],
                       ["svc-start", BYSTANDER_SERVICE])
    if machine["dependent_service"] == "running":
        binary = " ".join([prefix.standin("test_service"), "--record",
                           prefix.record_path(DEPENDENT_RECORD)] +
                          agent.STOPS_AT_ONCE)
        prefix.fixture(["svc-create-dep", DEPENDENT_SERVICE, binary,
                        agent.SERVICE_NAME], ["svc-start", DEPENDENT_SERVICE])


def _lay_out_windows(prefix, machine, plan):
    choice = machine["admin"]
    if choice == "program_in_install_dir":
        # The stand-in copied into the install directory and started from
        # there, on the user's desktop.
        image = ntpath.join(plan.install_path.rstrip("\\"), ADMIN_IMAGE)
        process, pid, session = _start_program(prefix, plan, image,
                                               ADMIN_RECORD)
        plan.admin_image = image
        plan.programs.append((image, ADMIN_RECORD, process, pid, session))
    elif choice in ADMIN_OPTIONS:
        agent.start_admin_window(prefix, *ADMIN_OPTIONS[choice],
                                 record=ADMIN_RECORD)
    elif choice == "other_title":
        agent.start_admin_window(prefix, "--title", OTHER_TITLE,
                                 record=OTHER_WINDOW_RECORD)


def release(prefix, plan):
    """Ends every hang and hold the machine was laid out with, and waits
    for the holder to let go."""
    with open(prefix.unix(RELEASE), "w") as file:
        file.write("release\n")
    if plan.holder:
        prefix.wait_for_record(HOLDER_RECORD, "released")
    if plan.user_writable:
        prefix.wait_for_record(WRITABLE_HOLDER_RECORD, "released")


def swap_for_link(prefix, plan):
    """What a local user who can change the directory does between the run
    and the restart: replaces it with a link to the drive's root, so that
    a path scheduled through it names the file outside."""
    path = prefix.unix(plan.install_dir.rstrip("\\") + "\\" +
                       plan.user_writable.replace("/", "\\"))
    if os.path.lexists(path):  # a later run may have deleted it
        shutil.rmtree(path)
    os.symlink(prefix.drive_c, path)
