#!/usr/bin/env python3
"""Fails, naming each fault, when the project's pages do not hold.

The pages are README.md and every docs/*.md. Two rules:

- Every relative link, [text](target), resolves: the file or directory it
  names exists, and a #fragment names a heading of the page it points to,
  spelt as GitHub spells a heading's anchor (lower case; letters, digits,
  '_', '-' and blanks kept, blanks made '-'; the second of two equal
  headings gets '-1'). Links in code (fenced blocks, `spans`) are not
  links; http(s) and mailto links are not checked.
- Every command of a fenced sh/bash/shell block of README.md and
  docs/development.md (a console block: its '$ ' lines) names what exists.
  A line is one command ('\\' joins lines, '#' starts a comment); leading
  'sudo' and VAR=value words are passed over, then the command must be one
  of:
    bash <file>                  the file exists
    python3 <file>               the file exists
    python3 -m <module>          the package or module exists
    cmake --preset <p>, cmake --build --preset <p>, ctest --preset <p>
                                 the preset is in CMakePresets.json
    ctest ... -R <regex>         the regex's literal start begins the name
                                 of a test the CMake files declare
  Anything else fails, so a new kind of command needs a rule here.
"""

import json
import re
import shlex
import sys
from pathlib import Path

FENCE = re.compile(r"^\s*(```|~~~)\s*([\w+-]*)")
LINK = re.compile(r"(?<!!)\[(?:[^\]\[]|\[[^\]]*\])*\]\(([^()\s]+)(?:\s+\"[^\"]*\")?\)")
HEADING = re.compile(r"^(#{1,6})\s+(.*?)\s*#*\s*$")
SHELL_LANGS = {"sh", "bash", "shell", "console"}
COMMAND_PAGES = {"README.md", "docs/development.md"}


def split_blocks(text):
    """Yields (in_fence, language, line_number, line) for each line."""
    fence = None
    lang = ""
    for number, line in enumerate(text.splitlines(), 1):
        match = FENCE.match(line)
        if fence is None and match:
            fence, lang = match.group(1), match.group(2).lower()
            yield True, lang, number, None
            continue
        if fence is not None and line.strip().startswith(fence):
            fence = None
            yield True, lang, number, None
            continue
        yield fence is not None, lang, number, line


def slug(heading):
    """The anchor GitHub gives a heading's rendered text."""
    text = re.sub(r"\[([^\]]*)\]\([^)]*\)", r"\1", heading)
    text = text.replace("`", "").replace("*", "")
    text = re.sub(r"<[^>]+>", "", text)
    text = text.strip().lower()
    text = "".join(c for c in text if c.isalnum() or c in "_- ")
    return text.replace(" ", "-")


def anchors(path):
    seen = {}
    result = set()
    for in_fence, _, _, line in split_blocks(path.read_text(encoding="utf-8")):
        if in_fence or line is None:
            continue
        match = HEADING.match(line)
        if not match:
            continue
        base = slug(match.group(2))
        count = seen.get(base, 0)
        seen[base] = count + 1
        result.add(base if count == 0 else f"{base}-{count}")
    return result


def check_links(root, page, faults):
    text = page.read_text(encoding="utf-8")
    for in_fence, _, number, line in split_blocks(text):
        if in_fence or line is None:
            continue
        prose = re.sub(r"`[^`]*`", "", line)
        for match in LINK.finditer(prose):
            target = match.group(1)
            if re.match(r"^[a-z][a-z0-9+.-]*:", target):
                continue
            where = f"{page.relative_to(root)}:{number}"
            path_part, _, fragment = target.partition("#")
            linked = (page.parent / path_part).resolve() if path_part else page
            if not linked.exists():
                faults.append(f"{where}: link to {target}: no such file")
                continue
            if fragment:
                if linked.is_dir() or linked.suffix != ".md":
                    faults.append(f"{where}: link to {target}: an anchor "
                                  "in a page that has no headings")
                elif fragment not in anchors(linked):
                    faults.append(f"{where}: link to {target}: no heading "
                                  f"with the anchor #{fragment} in "
                                  f"{linked.relative_to(root)}")


def declared_tests(root):
    """The names the CMake files give tests, as (literal start, open).

    A function that declares a test named after its first parameter
    (add_wine_test(name ...) declaring wine.${name}) gives one exact name
    per call. Any other name with a variable in it, and a discovered
    test's prefix (TEST_PREFIX "unit."), is open: any name may follow its
    start.
    """
    texts = [cmake.read_text(encoding="utf-8")
             for cmake in root.rglob("CMakeLists.txt")
             if "build" not in cmake.relative_to(root).parts]
    wrappers = {}
    for text in texts:
        for name, param, body in re.findall(
                r"function\((\w+)\s+(\w+)[^)]*\)(.*?)endfunction", text,
                re.S | re.I):
            match = re.search(r"add_test\(\s*NAME\s+(\S*)\$\{" + param +
                              r"\}(\S*)", body)
            if match:
                wrappers[name] = (match.group(1), match.group(2), body)
    names = []
    for text in texts:
        for function, (before, after, body) in wrappers.items():
            text = text.replace(body, "")
            for arg in re.findall(r"^\s*" + function + r"\(\s*([^\s)]+)",
                                  text, re.M):
                names.append((before + arg + after, False))
        for name in re.findall(r"add_test\(\s*NAME\s+([^\s)]+)", text):
            start, variable, _ = name.partition("${")
            names.append((start, bool(variable)))
        for prefix in re.findall(r'TEST_PREFIX\s+"([^"]+)"', text):
            names.append((prefix, True))
    return names


def literal_start(regex):
    out = ""
    i = 0
    while i < len(regex):
        c = regex[i]
        if c == "\\" and i + 1 < len(regex) and regex[i + 1] in ".-_/":
            out += regex[i + 1]
            i += 2
            continue
        if c in ".^$*+?()[]{}|\\":
            if c == "^" and i == 0:
                i += 1
                continue
            # A '.' between two words is read as the literal dot of a name.
            if c == "." and out and i + 1 < len(regex) and \
                    regex[i + 1].isalnum():
                out += c
                i += 1
                continue
            break
        out += c
        i += 1
    return out


def check_command(root, words, presets, tests):
    """Returns why the command names nothing that exists, or None."""
    while words and (words[0] == "sudo" or
                     re.match(r"^[A-Za-z_][A-Za-z0-9_]*=", words[0])):
        words = words[1:]
    if not words:
        return "no command"
    tool, args = words[0], words[1:]
    if tool in ("bash", "python3") and args and args[0] != "-m":
        return None if (root / args[0]).is_file() else f"{args[0]}: no such file"
    if tool == "python3" and len(args) >= 2:
        module = root.joinpath(*args[1].split("."))
        if (module / "__init__.py").is_file() or \
                module.with_suffix(".py").is_file():
            return None
        return f"module {args[1]}: not in the project"
    if tool in ("cmake", "ctest") and "--preset" in args:
        kind = {"cmake": "configurePresets", "ctest": "testPresets"}[tool]
        if tool == "cmake" and "--build" in args:
            kind = "buildPresets"
        index = args.index("--preset")
        name = args[index + 1] if index + 1 < len(args) else ""
        if name not in presets.get(kind, ()):
            return f"preset {name!r}: not among {kind} of CMakePresets.json"
        if tool == "cmake":
            return None
    if tool == "ctest":
        if "-R" not in args:
            return None if "--preset" in args or "--test-dir" in args else \
                "ctest without a preset, a build directory or -R"
        index = args.index("-R")
        regex = args[index + 1] if index + 1 < len(args) else ""
        start = literal_start(regex)
        if not start:
            return f"ctest -R {regex!r}: nothing literal to look for"
        for name, open_ in tests:
            if name.startswith(start) or (open_ and start.startswith(name)):
                return None
        return f"ctest -R {regex!r}: no declared test begins with {start!r}"
    return f"{tool}: no rule for this command"


def commands(text):
    """Yields (line_number, words) for each command of the shell blocks."""
    pending = ""
    first = None
    for in_fence, lang, number, line in split_blocks(text):
        if not in_fence or line is None or lang not in SHELL_LANGS:
            pending, first = "", None
            continue
        if lang == "console":
            if not pending and not line.startswith("$ "):
                continue
            if not pending:
                line = line[2:]
        if first is None:
            first = number
        if line.rstrip().endswith("\\"):
            pending += line.rstrip()[:-1] + " "
            continue
        whole = (pending + line).strip()
        pending, start, first = "", first, None
        if not whole or whole.startswith("#"):
            continue
        try:
            lexer = shlex.shlex(whole, posix=True, punctuation_chars=True)
            lexer.commenters = "#"
            lexer.whitespace_split = True
            words = list(lexer)
        except ValueError as error:
            yield start, None, str(error)
            continue
        command = []
        for word in words + [";"]:
            if word in ("&&", "||", ";", "|", "&"):
                if command:
                    yield start, command, None
                command = []
            else:
                command.append(word)


def main():
    root = Path(sys.argv[1]).resolve()
    pages = [root / "README.md"] + sorted((root / "docs").glob("*.md"))
    presets_json = json.loads((root / "CMakePresets.json").read_text())
    presets = {kind: {p["name"] for p in presets_json.get(kind, [])}
               for kind in ("configurePresets", "buildPresets",
                            "testPresets")}
    tests = declared_tests(root)
    faults = []
    for page in pages:
        if not page.is_file():
            faults.append(f"{page.relative_to(root)}: missing")
            continue
        check_links(root, page, faults)
        if str(page.relative_to(root)) in COMMAND_PAGES:
            text = page.read_text(encoding="utf-8")
            for number, words, error in commands(text):
                why = error or check_command(root, words, presets, tests)
                if why:
                    faults.append(f"{page.relative_to(root)}:{number}: "
                                  f"command: {why}")
    for fault in faults:
        print(fault)
    checked = ", ".join(str(p.relative_to(root)) for p in pages)
    print(f"{len(faults)} faults in {checked}")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
