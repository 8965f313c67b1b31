#!/usr/bin/env python3
"""scripts/check-names on a small tree of its own: each rule refuses its breach, a tidy tree passes."""
import os
import subprocess
import sys
import tempfile

CHECKER = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "check-names")

TIDY = {
    "enc/.clang-format": "BasedOnStyle: Google\nIndentWidth: 2\n",
    "qt/.clang-format": "BasedOnStyle: LLVM\nIndentWidth: 4\n",
    "scripts/fixed-names.txt": "# fixed\nRun\n",
    "enc/job.h": "constexpr int kLimit = 3;\nclass Job {\n public:\n  int count() const;\n  int Run();\n"
                 "  int open = 0;\n private:\n  int job_count_ = 0;\n};\n",
    "qt/card.h": "class Card {\npublic:\n    static constexpr int kGap = 4;\n    void paintNow();\n"
                 "private:\n    int m_gap = 0;\n};\nnamespace Paint {\nint scale();\n}\n",
}

# One breach a row: the file, its text, and what the checker must say of it.
BREACHES = [
    ("enc/a.h", "constexpr int maxCount = 3;\n", "constant not named kName: 'maxCount'"),
    ("enc/b.h", "class B {\n private:\n  int lastSeen_ = 0;\n};\n", "member not named name_: 'lastSeen_'"),
    ("qt/c.h", "class C {\nprivate:\n    int gap_ = 0;\n};\n", "member not named m_name: 'gap_'"),
    ("enc/d.h", "int ParseThing(int x);\n", "function not lowerCamelCase: 'ParseThing'"),
    ("qt/e.h", "class Helpers {\npublic:\n    static int one();\n    static int two();\n};\n",
     "class 'Helpers' has only static members"),
]


def run_on(files):
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w") as f:
                f.write(text)
        subprocess.run(["git", "init", "-q", root], check=True)
        subprocess.run(["git", "-C", root, "add", "-A"], check=True)
        r = subprocess.run([sys.executable, CHECKER, "--root", root], capture_output=True, text=True)
        return r.returncode, r.stderr


def main():
    failures = []
    code, err = run_on(TIDY)
    if code != 0:
        failures.append("a tidy tree was refused:\n" + err)
    for path, text, expected in BREACHES:
        code, err = run_on({**TIDY, path: text})
        if code == 0 or expected not in err:
            failures.append(f"{path}: expected a refusal with {expected!r}, got exit {code}:\n{err}")
    for f in failures:
        print(f, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
