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
    # Out-of-line definitions of a class's static members, a test class of slots with a static helper, a
    # record of pointers, a pointer to constant text that may change: none is a breach.
    "qt/card.cpp": "int Card::scale() { return 1; }\nclass CardTest : public QObject {\n    Q_OBJECT\n"
                   "private slots:\n    void paints();\nprivate:\n    static int helper();\n};\n"
                   "struct Entry {\n    const char *const name;\n};\nconst char *current = nullptr;\n",
    "enc/job_2.cpp": "const char* const kHelp = \"x\";\nstd::string const kTitle = \"x\";\n",
}

# One breach a row: the file, its text, and what the checker must say of it.
BREACHES = [
    ("enc/a.h", "constexpr int maxCount = 3;\n", "constant not named kName: 'maxCount'"),
    ("qt/f.h", "class F {\npublic:\n    static inline const QString idle = QStringLiteral(\"x\");\n    void paint();\n};\n",
     "constant not named kName: 'idle'"),
    ("enc/b.h", "class B {\n private:\n  int lastSeen_ = 0;\n};\n", "member not named name_: 'lastSeen_'"),
    ("qt/c.h", "class C {\nprivate:\n    int gap_ = 0;\n};\n", "member not named m_name: 'gap_'"),
    ("enc/d.h", "int ParseThing(int x);\n", "function not lowerCamelCase: 'ParseThing'"),
    ("qt/e.h", "class Helpers {\npublic:\n    static int one();\n    static int two();\n};\n",
     "class 'Helpers' has only static members"),
    ("qt/g.h", "struct Sizes {\n    static int one();\n    static constexpr int kTwo = 2;\n};\n",
     "class 'Sizes' has only static members"),
    ("qt/h.cpp", "namespace {\nclass Local {\npublic:\n    static int one() { return 1; }\n};\n}\n",
     "Local' has only static members"),
    ("enc/i.cpp", "const char* const helpText = \"x\";\n", "constant not named kName: 'helpText'"),
    ("qt/k.cpp", "static QString const idleText = QStringLiteral(\"x\");\n", "constant not named kName: 'idleText'"),
    ("qt/j.h", "class J {\npublic:\n    static const char *const idle;\n    void paint();\n};\n",
     "constant not named kName: 'idle'"),
    ("enc/JobRun.cpp", "int jobs();\n", "enc/JobRun.cpp: file name not snake_case"),
    ("qt/card-text.h", "int cards();\n", "qt/card-text.h: file name not snake_case"),
]


# The environment without what would send git to the caller's repository (a hook's or a wrapper's GIT_DIR):
# the small trees are repositories of their own, and the caller's stays untouched.
LOCAL_GIT_VARS = subprocess.run(["git", "rev-parse", "--local-env-vars"], check=True, capture_output=True,
                                text=True).stdout.split()
CLEAN_ENV = {k: v for k, v in os.environ.items() if k not in LOCAL_GIT_VARS}


def make_repo(root, files):
    for path, text in files.items():
        os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
        with open(os.path.join(root, path), "w") as f:
            f.write(text)
    subprocess.run(["git", "init", "-q", root], check=True, env=CLEAN_ENV)
    subprocess.run(["git", "-C", root, "add", "-A"], check=True, env=CLEAN_ENV)


def run_on(files, env=CLEAN_ENV):
    with tempfile.TemporaryDirectory() as root:
        make_repo(root, files)
        r = subprocess.run([sys.executable, CHECKER, "--root", root], capture_output=True, text=True, env=env)
        return r.returncode, r.stderr


def breach_seen_under_another_repo():
    """Run with GIT_DIR and GIT_WORK_TREE naming another, tidy repository, the checker still reads its tree."""
    path, text, expected = BREACHES[0]
    with tempfile.TemporaryDirectory() as decoy:
        make_repo(decoy, TIDY)
        env = {**CLEAN_ENV, "GIT_DIR": os.path.join(decoy, ".git"), "GIT_WORK_TREE": decoy}
        code, err = run_on({**TIDY, path: text}, env)
        if code == 0 or expected not in err:
            return [f"under another repository's GIT_DIR: expected {expected!r}, got exit {code}:\n{err}"]
    return []


def main():
    failures = []
    code, err = run_on(TIDY)
    if code != 0:
        failures.append("a tidy tree was refused:\n" + err)
    for path, text, expected in BREACHES:
        code, err = run_on({**TIDY, path: text})
        if code == 0 or expected not in err:
            failures.append(f"{path}: expected a refusal with {expected!r}, got exit {code}:\n{err}")
    failures += breach_seen_under_another_repo()
    for f in failures:
        print(f, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
