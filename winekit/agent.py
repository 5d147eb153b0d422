"""The agent's footprint as the tests lay it out in a prefix: its registry
tree, its service (the test service stand-in) and its admin window."""

import time

MAKER_KEY = r"SOFTWARE\kelvarn"
AGENT_KEY = MAKER_KEY + r"\brimvaleagent"
CURRENT_KEY = AGENT_KEY + r"\currentversion"
COMMON_KEY = CURRENT_KEY + r"\common"
PRODUCTS_KEY = r"SOFTWARE\Kelvarn\Products"
PRODUCT_ENTRY = "RaviraZizavUV"
SERVICE_NAME = "Client Agent for Brimvale"
ADMIN_TITLE = "Zavovu Zerav ovi Rudavod OV Admin"
INSTALL_DIR = r"C:\Agent Files"

# Stop behaviours of the test service, as binary-path arguments.
# A waiter that slept a whole long hint would take 30 s.
LONG_HINT_MS = 30000
STOPS_AT_ONCE = ["--stop-ms", "0", "--hint-ms", str(LONG_HINT_MS)]
# The wait hint of every service stand-in that raises its checkpoint: far
# longer than a loaded machine's stall of several seconds. The program does
# not count a stall of its own against a hint, but cannot see one of the
# service alone, which a shorter hint would make "no progress".
RISING_HINT_MS = 10000
# Longer than one wait hint, in which it raises its checkpoint forty times:
# only following the checkpoint waits it out.
RISING_CHECKPOINTS = ["--stop-ms", "12000", "--hint-ms", str(RISING_HINT_MS),
                      "--checkpoint-ms", "250"]
LONG_HINT_QUICK_STOP = ["--stop-ms", "200", "--hint-ms", str(LONG_HINT_MS)]
# Never raises its checkpoint: a waiter gives up after one wait hint, longer
# than any process start, and long before the service stops.
STALLED_HINT_MS = 4000
STALLED_STOP_MS = 24000
STALLED_CHECKPOINT = ["--stop-ms", str(STALLED_STOP_MS),
                      "--hint-ms", str(STALLED_HINT_MS)]
SLOW_STOP = ["--stop-ms", "4000", "--hint-ms", str(RISING_HINT_MS),
             "--checkpoint-ms", "250"]
# Answers the stop request still running, reports stop-pending 300 ms later
# from its worker thread, then stops within a second.
LATE_STOP_PENDING = ["--late-ms", "300", "--stop-ms", "1000", "--hint-ms",
                     str(RISING_HINT_MS), "--checkpoint-ms", "250"]
# Does not accept the stop control: it runs on, and its deletion only marks
# it for deletion.
REFUSES_STOP = ["--refuses-stop"]
# Never stops, yet raises its checkpoint every 500 ms, well within each
# hint: only the bound on the whole stop wait, twelve hints long, ends the
# wait.
ENDLESS = ["--endless", "--hint-ms", str(RISING_HINT_MS), "--checkpoint-ms",
           "500"]


def install_registry(prefix, install_path=INSTALL_DIR, other_products=None,
                     wide_path=False):
    """The agent's tree with its install path, and the maker's product
    list holding this product's entry and any others given. The path is
    set with the ANSI function, or with the wide one when wide_path (text
    the ANSI code page cannot hold)."""
    commands = [["reg-create", COMMON_KEY],
                ["reg-set-w" if wide_path else "reg-set", COMMON_KEY, "Path",
                 install_path],
                ["reg-create", CURRENT_KEY + r"\Compression\pkw"],
                ["reg-create", CURRENT_KEY + r"\Encryption\FW"],
                ["reg-create", CURRENT_KEY + r"\parameters"],
                ["reg-create", PRODUCTS_KEY],
                ["reg-set", PRODUCTS_KEY, PRODUCT_ENTRY, "1"]]
    for name, value in (other_products or {}).items():
        commands.append(["reg-set", PRODUCTS_KEY, name, value])
    prefix.fixture(*commands)


def reg_tool(prefix, *args):
    """Runs Wine's own reg.exe (a 64-bit program in the default prefix);
    returns its status and output."""
    done = prefix.wine(["reg"] + list(args))
    return done.status, done.stdout


def install_registry_in_view(prefix, view, install_path=INSTALL_DIR,
                             path_type="REG_SZ"):
    """The agent's tree and this product's entry, written with reg.exe in
    the view given ("64" or "32", as /reg: takes it); the path stored with
    the type given, as it is (reg.exe expands nothing)."""
    version = "HKLM\\" + CURRENT_KEY
    commands = [
        [version + r"\common", "/v", "Path", "/t", path_type, "/d",
         install_path],
        [version + r"\Compression\pkw"],
        [version + r"\Encryption\FW"],
        [version + r"\parameters"],
        ["HKLM\\" + PRODUCTS_KEY, "/v", PRODUCT_ENTRY, "/t", "REG_SZ", "/d",
         "1"],
    ]
    for command in commands:
        status, output = reg_tool(prefix, "add", *command, "/f",
                                  "/reg:" + view)
        if status != 0:
            raise AssertionError("reg add %s: %s" % (command, output))


def key_in_view(prefix, key, view):
    """Whether the key (below HKLM) is there in the view ("64" or "32")."""
    status, _ = reg_tool(prefix, "query", "HKLM\\" + key, "/reg:" + view)
    return status == 0


def dump_maker_key(prefix):
    return prefix.fixture(["reg-dump", MAKER_KEY])


def install_service(prefix, behaviour):
    """Installs the test service as the agent's service and starts it."""
    binary = " ".join([prefix.standin("test_service")] + behaviour +
                      ["--record", prefix.record_path("service")])
    prefix.fixture(["svc-create", SERVICE_NAME, binary],
                   ["svc-start", SERVICE_NAME])


def service_state(prefix):
    return prefix.fixture(["svc-state", SERVICE_NAME])[0]


def wait_for_service_state(prefix, state, timeout_s=10.0):
    """The service's state once it is the one given, or at the timeout."""
    deadline = time.monotonic() + timeout_s
    while True:
        current = service_state(prefix)
        if current == state or time.monotonic() > deadline:
            return current
        time.sleep(0.2)


def service_events(prefix):
    """The times of the service's events, by name."""
    return {text: ms for ms, text in
            prefix.records(prefix.record_path("service"))}


def start_admin_window(prefix, *options, record="admin"):
    prefix.spawn([prefix.standin("admin_window"), "--record",
                  prefix.record_path(record)] + list(options))
    prefix.wait_for_record(prefix.record_path(record), "ready")


def admin_events(prefix, record="admin"):
    return prefix.records(prefix.record_path(record))


def setup_library_calls(prefix):
    return prefix.lines(prefix.record_path("vandrel"))
