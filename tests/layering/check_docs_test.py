#!/usr/bin/env python3
"""The rules of check_docs.py, each on a small page it must pass or fail."""

import json
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).parent))
import check_docs  # noqa: E402

CMAKE = """add_test(NAME lint.Docs COMMAND x)
function(add_wine_test name script)
  add_test(NAME wine.${name} COMMAND python3 ${script})
endfunction()
add_wine_test(fleet_small test_fleet.py)
gtest_discover_tests(unit_tests TEST_PREFIX "unit.")
"""

PRESETS = {"configurePresets": [{"name": "native"}],
           "buildPresets": [{"name": "native"}],
           "testPresets": [{"name": "native"}]}

OTHER_PAGE = "# Other\n\n## A heading (`/Wait`)\n\n## Twice\n\n## Twice\n"


class CheckDocsTest(unittest.TestCase):
    def run_check(self, readme):
        with tempfile.TemporaryDirectory() as directory:
            root = Path(directory)
            (root / "docs").mkdir()
            (root / "scripts").mkdir()
            (root / "scripts" / "demo").write_text("")
            (root / "kit" / "fleet").mkdir(parents=True)
            (root / "kit" / "__init__.py").write_text("")
            (root / "kit" / "fleet" / "__init__.py").write_text("")
            (root / "CMakeLists.txt").write_text(CMAKE)
            (root / "CMakePresets.json").write_text(json.dumps(PRESETS))
            (root / "docs" / "other.md").write_text(OTHER_PAGE)
            (root / "README.md").write_text(readme)
            result = subprocess.run(
                [sys.executable, str(Path(check_docs.__file__)), str(root)],
                capture_output=True, text=True)
            return result.returncode, result.stdout

    def test_links(self):
        cases = [
            ("[a](docs/other.md)", 0),
            ("[a](docs/other.md#a-heading-wait)", 0),
            ("[a](docs/other.md#twice-1)", 0),
            ("[a](#top)\n\n# Top", 0),
            ("[a](https://example.com/nowhere)", 0),
            ("`[a](docs/none.md)` in code", 0),
            ("[a](docs/none.md)", 1),
            ("[a](docs/other.md#twice-2)", 1),
            ("[a](docs/other.md#a-heading)", 1),
            ("[a](#nowhere)\n\n```sh\n# nowhere\n```", 1),
        ]
        for text, status in cases:
            with self.subTest(text=text):
                self.assertEqual(self.run_check(text + "\n")[0], status)

    def test_commands(self):
        cases = [
            ("bash scripts/demo", 0),
            ("sudo bash scripts/demo  # a comment", 0),
            ("bash scripts/test", 1),
            ("PYTHONPATH=. python3 -m kit.fleet show 1", 0),
            ("python3 -m kit.other", 1),
            ("cmake --preset native && cmake --build --preset native -j 6",
             0),
            ("cmake --build --preset windows", 1),
            ("ctest --preset native -R lint.Docs", 0),
            ("ctest --preset native -R lint.DocsAndMore", 1),
            ("ctest --preset native -R 'wine\\.fleet_small'", 0),
            ("ctest --preset native -R wine.fleet_large", 1),
            ("ctest --preset native -R '^unit\\.' -j 6", 0),
            ("ctest --preset native -R layering", 1),
            ("cmake --preset native \\\n  && rm -rf build", 1),
        ]
        for command, status in cases:
            for lang in ("sh", "bash"):
                with self.subTest(command=command, lang=lang):
                    code, out = self.run_check(
                        f"```{lang}\n{command}\n```\n")
                    self.assertEqual(code, status, out)
        # A console block's commands are its '$ ' lines; output is not.
        self.assertEqual(self.run_check(
            "```console\n$ bash scripts/demo\nrm -rf output\n```\n")[0], 0)
        self.assertEqual(self.run_check(
            "```console\n$ bash scripts/nope\n```\n")[0], 1)
        # Other blocks are not commands.
        self.assertEqual(self.run_check(
            "```powershell\nRemove-Item C:\\\n```\n")[0], 0)


if __name__ == "__main__":
    unittest.main()
