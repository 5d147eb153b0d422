"""The shipped files as Windows loads them: the program's imports, the
setup library's single export, and the program's resources (dialog
template, string table, version), checked byte for byte, and its manifest
read as Windows reads it."""

import os
import struct
import unittest
import xml.etree.ElementTree as ElementTree

from winekit import pe_resources, wine_base


ENGLISH_US = 0x0409
RT_ICON, RT_GROUP_ICON = pe_resources.RT_ICON, pe_resources.RT_GROUP_ICON
STATIC = 0x0082
STRINGS = {
    10002: "Failed to delete service ",
    10027: "Warning",
    10029: "Setup has detected running Zavovu Zerav ovi Rudavod OV, which "
           "must be stopped for proper operation.\n Do you wish to "
           "continue?",
    10065: "Client Agent for Brimvale",
    10066: "Zavovu Zerav ovi Rudavod OV Admin",
    10067: "uninst.exe",
    10068: "UninstallAgent.exe removes the Client Agent for Brimvale from "
           "this computer: its service, its LOG and DRINFO files, its "
           "registry configuration; then it starts the product's own "
           "uninstaller. It asks nothing and needs administrator rights."
           "\n\nUsage: UninstallAgent.exe [/StandardExitCodes] "
           "[/LOG=<file>] [/DeleteAtRestart] [/Wait[=<minutes>]]\n\n"
           "/StandardExitCodes: exit with 0 when nothing "
           "of the agent remains (or nothing was installed), 3010 when only "
           "a restart is missing, 1603 when anything else remains. Without "
           "it every run that gets to its end exits with 1.\n/LOG=<file> "
           "(or /LOG <file>): write the report to that new file, or to a "
           "new name beside it when the name is taken, instead of the "
           "temporary directory of the account that runs it; "
           "/LOG=<directory> (an existing one, or any path ending in \\) "
           "puts the report there under its usual name. A path inside the "
           "install directory's LOG or DRINFO, a *.log or *.tmp file at its "
           "top, or a device (NUL, CON, COM1, nul.log, ...) is not used: the "
           "report then goes to the temporary directory and says why.\n"
           "/DeleteAtRestart: a file kept only because another program "
           "holds it open is deleted at the next restart, and so are the LOG "
           "and DRINFO directories it leaves empty; the run then says a "
           "restart is needed (3010 with /StandardExitCodes). That deletion "
           "goes by path, with the system's rights, so it is asked for only "
           "where no account but SYSTEM, the Administrators and the account "
           "the run runs as can change the file or any directory from the "
           "install directory down to it; otherwise the file is kept and the "
           "report says who can change what. Restart before reinstalling to "
           "the same path: the restart would delete the new files of the "
           "same names.\n"
           "/Wait (or /Wait=<minutes>, at most 1440): after its last step, "
           "wait up to 30 minutes (or the minutes given) for the product's "
           "own uninstaller it started and the programs that one starts; one "
           "still running then leaves the run incomplete.\n\nA run held "
           "off by another for 10 minutes does nothing and exits with 1618. "
           "Any other argument is ignored. Each run writes one entry to the "
           "Application event log and leaves its report, UninstallAgent-*.log, "
           "in the temporary directory unless /LOG names another place.",
}

ASM_V1 = "{urn:schemas-microsoft-com:asm.v1}"
# trustInfo is read in either namespace.
TRUST_NAMESPACES = ("{urn:schemas-microsoft-com:asm.v2}",
                    "{urn:schemas-microsoft-com:asm.v3}")
COMPATIBILITY = "{urn:schemas-microsoft-com:compatibility.v1}"
# The supportedOS Ids Windows knows, by the versions that read them.
SUPPORTED_OS_IDS = {
    "{e2011457-1546-43c5-a5fe-008deee3d3f0}",  # Vista
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  # 7
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  # 8
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  # 8.1
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  # 10 and 11
}


def image(name):
    return pe_resources.Image(os.path.join(wine_base.build_dir(), name))


class BinariesTest(unittest.TestCase):

    def test_program_imports_the_setup_library_by_ordinal_101_only(self):
        imports = {name.upper(): entries
                   for name, entries in image("UninstallAgent.exe")
                   .imports().items()}
        self.assertEqual(imports["VANDREL.DLL"], [101])
        # Nothing a plain Windows lacks: its own system DLLs (the C runtime
        # included) and the setup library. NTDLL for NtCreateFile, the one
        # function that opens an entry by its name in its directory's
        # handle, which the tree removal relies on. SHELL32 for the
        # system's known folders, OLE32 to free their paths.
        self.assertEqual(set(imports), {"ADVAPI32.DLL", "KERNEL32.DLL",
                                        "MSVCRT.DLL", "NTDLL.DLL",
                                        "OLE32.DLL", "SHELL32.DLL",
                                        "USER32.DLL", "VANDREL.DLL"})
        self.assertEqual(imports["SHELL32.DLL"], ["SHGetKnownFolderPath"])
        self.assertEqual(imports["OLE32.DLL"], ["CoTaskMemFree"])
        self.assertEqual(sorted(imports["NTDLL.DLL"]),
                         ["NtCreateFile", "RtlNtStatusToDosError"])

    def test_program_asks_for_the_version_windows_really_is(self):
        """From Windows 8.1 on, GetVersion and GetVersionEx give a program
        whose manifest does not name the running Windows the version of 8
        (6.2), so the report's Windows line would say 6.2 on Windows 11;
        RtlGetVersion tells the truth. The program looks it up in ntdll by
        name at run time and imports none of the functions that lie."""
        program = image("UninstallAgent.exe")
        imported = {name for entries in program.imports().values()
                    for name in entries if isinstance(name, str)}
        self.assertEqual(imported & {"GetVersion", "GetVersionExA",
                                     "GetVersionExW"}, set())
        self.assertIn(b"RtlGetVersion\0", program.data)

    def test_program_header_asks_for_terminal_server_dep_and_aslr(self):
        program = image("UninstallAgent.exe")
        # DllCharacteristics of the PE32 optional header.
        flags = struct.unpack_from("<H", program.data, program.optional + 70)[0]
        for name, bit in (("TERMINAL_SERVER_AWARE", 0x8000),
                          ("NX_COMPAT (DEP)", 0x0100),
                          ("DYNAMIC_BASE (ASLR)", 0x0040)):
            with self.subTest(name):
                self.assertTrue(flags & bit, "%s missing from %#06x" %
                                (name, flags))

    def test_icons_are_the_dialog_and_the_program_ones(self):
        program = image("UninstallAgent.exe")
        groups = program.resources(RT_GROUP_ICON)
        self.assertEqual(sorted(name for name, _ in groups), [104, 128])
        # Each group names icon images that are there.
        icons = {name for name, _ in program.resources(RT_ICON)}
        for (name, _), group in groups.items():
            reserved, kind, count = struct.unpack_from("<HHH", group, 0)
            self.assertEqual((reserved, kind), (0, 1), name)
            self.assertGreater(count, 0, name)
            for entry in range(count):
                icon = struct.unpack_from("<H", group, 6 + 14 * entry + 12)[0]
                self.assertIn(icon, icons, name)

    def test_setup_library_exports_ordinal_101_without_a_name(self):
        self.assertEqual(image("VANDREL.dll").exports(), (101, 1, 0))

    def test_progress_dialog_template(self):
        dialogs = image("UninstallAgent.exe").resources(
            pe_resources.RT_DIALOG)
        dialog = pe_resources.dialog_ex(dialogs[(102, ENGLISH_US)])
        controls = dialog.pop("controls")
        self.assertEqual(dialog, dict(
            version=1, signature=0xFFFF, ex_style=0x00040000,
            style=0x900000C0, rect=(0, 0, 185, 49), menu="",
            window_class="", title="", points=8, weight=0, italic=0,
            charset=1, face="MS Sans Serif"))
        self.assertEqual(controls, [
            dict(id=-1, ex_style=0, style=0x50020000, rect=(39, 11, 127, 11),
                 control_class=STATIC, text="Setup is removing services:"),
            dict(id=-1, ex_style=0, style=0x50000003, rect=(12, 15, 18, 20),
                 control_class=STATIC, text=104),
            dict(id=1006, ex_style=0, style=0x50020000,
                 rect=(39, 25, 127, 11), control_class=STATIC, text=""),
        ])

    def test_string_table(self):
        blocks = image("UninstallAgent.exe").resources(
            pe_resources.RT_STRING)
        found = {}
        for (block, language), data in blocks.items():
            self.assertEqual(language, ENGLISH_US)
            for index, text in enumerate(pe_resources.string_table(data)):
                if text:
                    found[(block - 1) * 16 + index] = text
        self.assertEqual(found, STRINGS)

    def test_version(self):
        program = image("UninstallAgent.exe")
        version = program.resources(pe_resources.RT_VERSION)[(1, ENGLISH_US)]
        fixed = version.index(struct.pack("<I", 0xFEEF04BD))
        file_ms, file_ls, product_ms, product_ls = struct.unpack_from(
            "<IIII", version, fixed + 8)
        self.assertEqual((file_ms, file_ls), (0x00010000, 0x00000001))
        self.assertEqual((product_ms, product_ls), (0x00010000, 0x00000001))
        self.assertIn("040904B0".encode("utf-16-le"), version)
        self.assertIn(struct.pack("<HH", 0x0409, 1200), version)

    def test_manifest_is_one_windows_accepts(self):
        """Wine starts the program whatever its manifest holds; Windows
        refuses to start it (error 14001) unless the manifest is
        well-formed XML with the elements it reads where it reads them."""
        manifest = image("UninstallAgent.exe").resources(
            pe_resources.RT_MANIFEST)[(1, ENGLISH_US)]
        root = ElementTree.fromstring(manifest)
        self.assertEqual(root.tag, ASM_V1 + "assembly")
        self.assertEqual(root.get("manifestVersion"), "1.0")
        for identity in root.findall(ASM_V1 + "assemblyIdentity"):
            self.assertEqual(identity.get("type"), "win32")
            self.assertEqual(identity.get("version"), "1.0.0.1")
            self.assertIn(identity.get("processorArchitecture"),
                          ("x86", "*"))
            self.assertTrue(identity.get("name"))
        levels = [level for ns in TRUST_NAMESPACES for level in root.findall(
            "{0}trustInfo/{0}security/{0}requestedPrivileges/"
            "{0}requestedExecutionLevel".format(ns))]
        self.assertEqual([level.attrib for level in levels],
                         [{"level": "requireAdministrator",
                           "uiAccess": "false"}])
        for supported in root.iter(COMPATIBILITY + "supportedOS"):
            self.assertIn(supported.get("Id", "").lower(), SUPPORTED_OS_IDS)


if __name__ == "__main__":
    from winekit import harness
    harness.main()
