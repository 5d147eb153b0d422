"""The demonstration's agent footprint: a realistic install laid out in a
prefix, shared by scripts/demo and the benchmarks."""

from . import agent, tree

OTHER_PRODUCT = "OtherKelvarnTool"
# The service stops through stop-pending, raising its checkpoint.
SERVICE_STOP = ["--stop-ms", "2500", "--hint-ms", "1000",
                "--checkpoint-ms", "250"]

# (relative path, what happens to it and why); "" means it is removed.
INSTALL_DIR = [
    ("LOG/", ""), ("LOG/agent.log", ""), ("LOG/2026/", ""),
    ("LOG/2026/nov.log", ""), ("LOG/2026/dec.log", ""),
    ("LOG/2026/traces/", ""), ("LOG/2026/traces/backup-01.trc", ""),
    ("DRINFO/", ""), ("DRINFO/state.dat", ""), ("DRINFO/disks/", ""),
    ("DRINFO/disks/c.inf", ""), ("DRINFO/disks/d.inf", ""),
    ("session.tmp", ""), ("upload.TMP", ""), ("install.log", ""),
    ("agent.exe", "agent program: left for the outside uninstaller"),
    ("agent.ini", "agent settings: left for the outside uninstaller"),
    ("DeIsL1.isu", "named to the outside uninstaller"),
    ("template.tmpl", "not a scratch file (matches *.tmp only by its "
                      "short 8.3 name)"),
    ("notes.logbook", "not a scratch file (matches *.log only by its "
                      "short 8.3 name)"),
    ("help/", "not part of the cleanup"),
    ("help/readme.log", "scratch files go at the top level only"),
]


def lay_out(prefix):
    install = prefix.unix(agent.INSTALL_DIR)
    tree.lay_out(install, [path for path, _ in INSTALL_DIR])
    agent.install_registry(prefix, other_products={OTHER_PRODUCT: "2"})
    agent.install_service(prefix, SERVICE_STOP)
    prefix.spawn([prefix.standin("admin_window"), "--record",
                  prefix.record_path("admin")])
    prefix.wait_for_record(prefix.record_path("admin"), "ready")
    return install
