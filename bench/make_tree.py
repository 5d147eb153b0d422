#!/usr/bin/env python3
"""Generates the benchmark tree: <root>/LOG with TOP directories of 19
subdirectories each plus the TOP themselves, 50 small files in each: with
the default 20, 400 directories and 20,000 files; with 200, 4,000
directories and 200,000 files. Writes the floor's list of Windows paths
(files, then directories deepest first) to <list>."""
import os
import sys

TOP, SUB, FILES = 20, 19, 50


def build(root_unix, root_windows, list_path, top=TOP):
    files, dirs = [], []
    log_unix, log_windows = os.path.join(root_unix, "LOG"), root_windows + "\\LOG"
    os.makedirs(log_unix, exist_ok=True)
    for t in range(top):
        top_u, top_w = os.path.join(log_unix, f"d{t:02}"), f"{log_windows}\\d{t:02}"
        level = [(top_u, top_w)] + [
            (os.path.join(top_u, f"s{s:02}"), f"{top_w}\\s{s:02}") for s in range(SUB)]
        for unix, windows in level:
            os.makedirs(unix, exist_ok=True)
            dirs.append(windows)
            for f in range(FILES):
                name = f"entry{f:03}.dat"
                with open(os.path.join(unix, name), "wb") as out:
                    out.write(b"x" * 64)
                files.append(windows + "\\" + name)
    dirs.sort(key=lambda p: -p.count("\\"))
    dirs.append(log_windows)
    with open(list_path, "w") as out:
        out.writelines(f"F {p}\n" for p in files)
        out.writelines(f"D {p}\n" for p in dirs)
    return len(files), len(dirs)


if __name__ == "__main__":
    n_files, n_dirs = build(sys.argv[1], sys.argv[2], sys.argv[3],
                            *[int(a) for a in sys.argv[4:5]])
    print(f"{n_files} files, {n_dirs} directories")
