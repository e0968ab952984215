#!/usr/bin/env python3
"""The documents' test: every command block of README.md and docs/*.md run as
written, and every relative link and anchor followed.

    /usr/bin/python3 testing/docs_check.py [--devices DIR] SOURCE_DIR BUILD_DIR [DOC...]
    /usr/bin/python3 testing/docs_check.py --links SOURCE_DIR
    /usr/bin/python3 testing/docs_check.py --installed DOC_DIR

With DOCs (paths relative to SOURCE_DIR, README.md or docs/NAME.md), the
blocks of those documents alone; without, of every one. --devices names
the third-party FFTs' folder (docs/devices.md; by default ../shared/devices
beside SOURCE_DIR), which the blocks reach as "$OLDPWD/../shared/devices". --links checks the
fences, the markers and the links and runs nothing; --installed checks that
the links of an installed README.md and docs/ all lead to files installed
beside them.

How a document marks its blocks is docs/README.md's "Command blocks":
```console (`$ ` commands, the lines they print below them, `...` a line
standing for any lines left out), ```sh (commands whose output is not
shown; each must succeed), any other tag for what is not run; an indented
block or a fence without a tag is refused. An HTML comment on the lines
just before a fence, `<!-- docs-test: skip REASON -->` or `<!-- docs-test:
needs WHAT... -->` (WHAT a program on PATH, `devices`: the folder
../shared/devices beside the checkout, or `python-module`: the Python
module built in BUILD_DIR), skips the block, saying so.

Each document runs in a shell of its own, the README's quick start's: the
built programs on PATH, the current folder a fresh one, $OLDPWD the
checkout (a view of it whose build/ is BUILD_DIR), its blocks in order, so
that the files one makes are there for the next. A missing program of a
`needs` fails instead of skipping where FFTDATA_REQUIRE_CONSUMERS is set
(as CI sets it); `devices` skips wherever the folder is absent (a fresh
clone has none), `python-module` in a build without the module.
"""
import glob
import os
import re
import select
import signal
import shutil
import subprocess
import sys
import tempfile
import time

RUN = ("console", "sh")
REFUSED = {"bash": "sh or console", "shell": "sh or console", "shell-session": "console",
           "sh-session": "console", "terminal": "console"}
MARKER = re.compile(r"^\s*<!--\s*docs-test:\s*(skip|needs)\b\s*(.*?)\s*-->\s*$")
FENCE = re.compile(r"^(\s*)(```+|~~~+)\s*([^`\s]*)\s*$")
ITEM = re.compile(r"^(\s*)([-*+]|\d+[.)])\s+")
TIMEOUT = 120  # seconds a command may take before the document fails
SLOW = 1.0  # a block that takes longer is named (the documents' rule: under 1 s)


class Block:
    def __init__(self, doc, line, lang, text, marker):
        self.doc, self.line, self.lang, self.text, self.marker = doc, line, lang, text, marker

    def where(self):
        return f"{self.doc}:{self.line}"


def parse(doc, text):
    """The fenced blocks of a document and the problems of its markup: a
    block without a tag or indented, a marker that marks no block to run.
    The text outside the blocks, for the links, with the blocks blanked."""
    lines = text.split("\n")
    blocks, problems, prose = [], [], []
    marker, marker_line = None, 0
    item_indent = None  # the content indent of the list item the text is in
    blank = True
    i = 0
    while i < len(lines):
        line = lines[i]
        m = FENCE.match(line)
        if m:
            indent, fence, lang = len(m.group(1)), m.group(2), m.group(3)
            body, j = [], i + 1
            while j < len(lines):
                close = FENCE.match(lines[j])
                if close and close.group(2).startswith(fence[0] * len(fence)) and not close.group(3):
                    break
                body.append(lines[j][indent:] if lines[j][:indent].strip() == "" else lines[j])
                j += 1
            if j == len(lines):
                problems.append(f"{doc}:{i + 1}: a fence that is never closed")
            if not lang:
                problems.append(f"{doc}:{i + 1}: a fence without a tag: ```console, ```sh, "
                                "```text or the language it holds (docs/README.md)")
            elif lang in REFUSED:
                problems.append(f"{doc}:{i + 1}: ```{lang}: write ```{REFUSED[lang]} "
                                "(docs/README.md)")
            if marker and lang not in RUN:
                problems.append(f"{doc}:{marker_line}: a marker on a block that is not run "
                                f"(```{lang})")
            blocks.append(Block(doc, i + 1, lang, body, marker))
            marker = None
            prose.extend([""] * (j + 1 - i))
            i, blank = j + 1, False
            continue
        prose.append(line)
        mk = MARKER.match(line)
        if mk:
            if marker:
                problems.append(f"{doc}:{marker_line}: a marker followed by no block")
            marker, marker_line = (mk.group(1), mk.group(2)), i + 1
            if mk.group(1) == "skip" and not mk.group(2):
                problems.append(f"{doc}:{i + 1}: a skip without its reason")
            i += 1
            continue
        if line.lstrip().startswith("<!--") and "docs-test" in line:
            problems.append(f"{doc}:{i + 1}: not a marker: <!-- docs-test: skip REASON --> or "
                            "<!-- docs-test: needs WHAT... -->")
        if line.strip():
            if marker and not line.lstrip().startswith("<!--"):
                problems.append(f"{doc}:{marker_line}: a marker followed by no block")
                marker = None
            indent = len(line) - len(line.lstrip())
            it = ITEM.match(line)
            if blank and indent >= (item_indent or 0) + 4 and not it:
                problems.append(f"{doc}:{i + 1}: an indented block: fence it as ```console, "
                                "```sh or ```text (docs/README.md)")
                while i + 1 < len(lines) and (not lines[i + 1].strip() or
                                              lines[i + 1].startswith(" " * 4)):
                    i += 1
                    prose.append("")
            elif it:
                item_indent = len(it.group(0))
            elif item_indent is not None and indent < item_indent and blank:
                item_indent = None
        blank = not line.strip()
        i += 1
    if marker:
        problems.append(f"{doc}:{marker_line}: a marker followed by no block")
    return blocks, problems, "\n".join(prose)


# Links and anchors.

LINK = re.compile(r"!?\[(?:[^\[\]]|\[[^\]]*\])*\]\(\s*<?([^)\s>]+)>?(?:\s+\"[^\"]*\")?\s*\)")
CODE_SPAN = re.compile(r"(`+)(?:(?!\1).)+?\1", re.S)


def slug(heading):
    """The anchor GitHub gives a heading: lower case, the punctuation but
    hyphens and underscores dropped, each space a hyphen."""
    text = re.sub(r"!?\[([^\]]*)\]\([^)]*\)", r"\1", heading.strip())
    text = text.lower()
    text = "".join(c for c in text if c.isalnum() or c in " -_")
    return text.replace(" ", "-")


def anchors(text):
    """The anchors of a document's headings, GitHub's way: a repeated one
    numbered -1, -2, ..."""
    seen, out = {}, set()
    _, _, prose = parse("", text)
    for line in prose.split("\n"):
        m = re.match(r"^#{1,6}\s+(.*?)\s*#*\s*$", line)
        if not m:
            continue
        s = slug(m.group(1))
        n = seen.get(s, 0)
        seen[s] = n + 1
        out.add(s if n == 0 else f"{s}-{n}")
    return out


def check_links(root, doc, prose, inside=None):
    """The relative links of a document whose text outside its blocks is
    prose: each to a file that exists (within inside, where given), each
    anchor to a heading of the document it names."""
    problems = []
    base = os.path.dirname(os.path.join(root, doc))
    cache = {}
    text = CODE_SPAN.sub(lambda s: re.sub(r"[^\n]", " ", s.group(0)), prose)
    for m in LINK.finditer(text):
        n = text.count("\n", 0, m.start()) + 1
        target = m.group(1)
        if re.match(r"^[a-z][a-z0-9+.-]*:", target):
            continue
        path, _, frag = target.partition("#")
        full = os.path.normpath(os.path.join(base, path)) if path else \
            os.path.join(root, doc)
        if not os.path.exists(full):
            problems.append(f"{doc}:{n}: {target}: no such file")
            continue
        if inside and not os.path.realpath(full).startswith(os.path.realpath(inside) + os.sep):
            problems.append(f"{doc}:{n}: {target}: not installed beside the documents")
            continue
        if frag:
            if not full.endswith(".md"):
                problems.append(f"{doc}:{n}: {target}: an anchor in a file that is no document")
                continue
            if full not in cache:
                with open(full, encoding="utf-8") as f:
                    cache[full] = anchors(f.read())
            if frag not in cache[full]:
                problems.append(f"{doc}:{n}: {target}: no heading of that anchor")
    return problems


def documents(root):
    docs = ["README.md"] if os.path.exists(os.path.join(root, "README.md")) else []
    folder = os.path.join(root, "docs")
    if os.path.isdir(folder):
        docs += sorted("docs/" + f for f in os.listdir(folder) if f.endswith(".md"))
    return docs


# Running the blocks.

def console_steps(block):
    """A console block as (command, expected lines): each `$ ` line a
    command, continued by a trailing backslash and by the lines of a here
    document, the lines after it until the next `$ ` what it prints."""
    steps, i, text = [], 0, block.text
    while i < len(text):
        line = text[i]
        if not line.startswith("$ "):
            if steps:
                steps[-1][1].append(line)
                i += 1
                continue
            if not line.strip():
                i += 1
                continue
            raise ValueError(f"{block.where()}: a console block's first line is no `$ ` command")
        command = [line[2:]]
        ends = re.findall(r"<<-?\s*['\"]?(\w+)['\"]?", line)
        while command[-1].endswith("\\") and i + 1 < len(text):
            i += 1
            command.append(text[i][2:] if text[i].startswith("> ") else text[i])
            ends += re.findall(r"<<-?\s*['\"]?(\w+)['\"]?", text[i])
        for end in ends:
            while i + 1 < len(text):
                i += 1
                command.append(text[i])
                if text[i].strip() == end:
                    break
        steps.append(["\n".join(command), []])
        i += 1
    for step in steps:
        while step[1] and not step[1][-1].strip():
            step[1].pop()
    return steps


def matches(expected, got):
    """Whether the printed lines are the expected ones, a line `...` standing
    for any number of lines; trailing blanks and CRs aside."""
    want = [w.rstrip() for w in expected]
    have = [g.rstrip() for g in got]
    memo = {}

    def at(i, j):
        if (i, j) in memo:
            return memo[(i, j)]
        if i == len(want):
            r = j == len(have)
        elif want[i].strip() == "...":
            r = any(at(i + 1, k) for k in range(j, len(have) + 1))
        else:
            r = j < len(have) and want[i] == have[j] and at(i + 1, j + 1)
        memo[(i, j)] = r
        return r

    return at(0, 0)


class Shell:
    """One bash for a document, reading commands from a pipe; each command
    sourced from a file, its output (standard output and error together, as
    a terminal shows them) to a file, its status noted."""

    def __init__(self, work, cwd, env):
        self.work, self.n = work, 0
        self.proc = subprocess.Popen(["bash", "--norc", "--noprofile"], cwd=cwd, env=env,
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.STDOUT, start_new_session=True)

    def run(self, text, strict):
        """Runs text; its output, status and, strict, the first command that
        failed (the block returns there, as under set -e)."""
        self.n += 1
        base = os.path.join(self.work, f"step{self.n}")
        with open(base + ".sh", "w", encoding="utf-8") as f:
            if strict:
                f.write(f"__docs_check_failed={q(base + '.failed')}\n"
                        "trap 'printf \"%s\\n\" \"$BASH_COMMAND\" > \"$__docs_check_failed\"; "
                        "trap - ERR; return 1' ERR\n")
            f.write(text + "\n")
            if strict:
                f.write("trap - ERR\n")
        # The status is set again last, for a following `echo $?` to show.
        line = (f". {q(base)}.sh > {q(base)}.out 2>&1 < /dev/null; __docs_check_status=$?; "
                f"echo $__docs_check_status > {q(base)}.status; echo __docs_check_done__; "
                "(exit $__docs_check_status)\n")
        self.proc.stdin.write(line.encode())
        self.proc.stdin.flush()
        out, end = b"", time.time() + TIMEOUT
        while b"__docs_check_done__\n" not in out:
            left = end - time.time()
            if left <= 0 or not select.select([self.proc.stdout], [], [], left)[0]:
                self.close(grace=0)
                raise TimeoutError(f"still running after {TIMEOUT} s")
            chunk = os.read(self.proc.stdout.fileno(), 65536)
            if not chunk:
                raise RuntimeError("the shell ended (an exit in the block?)")
            out += chunk
        with open(base + ".out", encoding="utf-8", errors="replace") as f:
            printed = f.read()
        with open(base + ".status") as f:
            status = int(f.read())
        failed = None
        if os.path.exists(base + ".failed"):
            with open(base + ".failed", encoding="utf-8", errors="replace") as f:
                failed = f.read().strip()
        return printed, status, failed

    def close(self, grace=5.0):
        """Ends the shell: its input closed, then what is left of its process
        group (a block's background job, or a command that hangs) killed
        while the shell, exited or not, is not yet reaped, so that the group
        is still its own."""
        try:
            self.proc.stdin.close()
        except OSError:
            pass
        end = time.time() + grace
        try:
            while time.time() < end and not os.waitid(os.P_PID, self.proc.pid,
                                                      os.WEXITED | os.WNOHANG | os.WNOWAIT):
                time.sleep(0.01)
        except ChildProcessError:
            return
        try:
            os.killpg(self.proc.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        self.proc.wait()


def q(path):
    return "'" + path.replace("'", "'\\''") + "'"


def view(root, build, devices, folder):
    """A view of the checkout in folder: every entry of root linked, build/
    the build folder; ../shared/devices beside it, the folder devices, where
    that exists."""
    checkout = os.path.join(folder, "checkout")
    os.makedirs(checkout)
    for name in os.listdir(root):
        if name != "build":
            os.symlink(os.path.join(root, name), os.path.join(checkout, name))
    os.symlink(os.path.abspath(build), os.path.join(checkout, "build"))
    if os.path.isdir(devices):
        os.makedirs(os.path.join(folder, "shared"))
        os.symlink(os.path.realpath(devices), os.path.join(folder, "shared", "devices"))
    return checkout


def unmet(needs, checkout, devices):
    """What of a `needs` marker this machine lacks, and whether that may be
    skipped (a missing program is a failure under FFTDATA_REQUIRE_CONSUMERS)."""
    missing, fatal = [], False
    for what in needs.split():
        if what == "devices":
            if not os.access(os.path.join(checkout, "..", "shared", "devices", "build"), os.X_OK):
                missing.append(f"needs devices: {devices} does not exist (a fresh clone has none)")
        elif what == "python-module":
            if not glob.glob(os.path.join(checkout, "build", "python", "fftdata*.so")):
                missing.append("needs python-module: this build has no Python module")
        elif not shutil.which(what):
            missing.append(f"needs {what}: it is not installed")
            fatal = fatal or bool(os.environ.get("FFTDATA_REQUIRE_CONSUMERS"))
    return missing, fatal


def show(lines):
    return "".join(f"    | {line}\n" for line in lines) or "    (nothing)\n"


def run_document(root, build, devices, doc, blocks):
    """Runs a document's blocks in one shell; the count of failures."""
    failures, skipped, ran, t0 = 0, 0, 0, time.time()
    with tempfile.TemporaryDirectory(prefix="docs-") as top:
        checkout = view(root, build, devices, top)
        work = os.path.join(top, "steps")
        home = os.path.join(top, "home")
        folder = os.path.join(top, "work")
        for d in (work, home, folder):
            os.makedirs(d)
        env = dict(os.environ)
        with open(os.path.join(build, "PROGRAMS")) as f:
            programs = f.read().split()
        env["PATH"] = ":".join(os.path.join(checkout, "build", p) for p in programs) + \
            ":" + env.get("PATH", "/usr/bin:/bin")
        env.update(HOME=home, TMPDIR=top, LC_ALL="C.UTF-8", PWD=checkout)
        for name in ("CDPATH", "BASH_ENV", "ENV", "OLDPWD"):
            env.pop(name, None)
        shell = Shell(work, checkout, env)
        try:
            shell.run(f"cd {q(folder)}", False)
            for block in blocks:
                if block.lang not in RUN:
                    continue
                if block.marker and block.marker[0] == "skip":
                    print(f"{block.where()}: skipped: {block.marker[1]}")
                    skipped += 1
                    continue
                if block.marker and block.marker[0] == "needs":
                    missing, fatal = unmet(block.marker[1], checkout, devices)
                    if missing:
                        if fatal:
                            print(f"{block.where()}: FAIL: {'; '.join(missing)} "
                                  "(FFTDATA_REQUIRE_CONSUMERS is set)")
                            failures += 1
                        else:
                            print(f"{block.where()}: skipped: {'; '.join(missing)}")
                            skipped += 1
                        continue
                ran += 1
                tb = time.time()
                failures += run_block(shell, block)
                took = time.time() - tb
                if took > SLOW:
                    print(f"{block.where()}: note: took {took:.1f} s")
        except (TimeoutError, RuntimeError) as e:
            print(f"{doc}: FAIL: {e}")
            failures += 1
        finally:
            shell.close()
    print(f"{doc}: {ran} blocks run, {skipped} skipped, {failures} failed "
          f"({time.time() - t0:.1f} s)")
    return failures


def run_block(shell, block):
    if block.lang == "sh":
        printed, status, failed = shell.run("\n".join(block.text), True)
        if status != 0 or failed:
            print(f"{block.where()}: FAIL: `{failed or 'the block'}` exited {status}; it printed\n"
                  + show(printed.splitlines()))
            return 1
        return 0
    try:
        steps = console_steps(block)
    except ValueError as e:
        print(f"FAIL: {e}")
        return 1
    bad = 0
    for command, expected in steps:
        printed, status, _ = shell.run(command, False)
        got = printed.splitlines()
        if not matches(expected, got):
            print(f"{block.where()}: FAIL: $ {command}\n  (exit status {status}) printed\n"
                  + show(got) + "  where the document shows\n" + show(expected))
            bad += 1
    return bad


def main(argv):
    if len(argv) >= 2 and argv[0] == "--installed":
        root = argv[1]
        problems = []
        for doc in documents(root):
            with open(os.path.join(root, doc), encoding="utf-8") as f:
                _, bad, prose = parse(doc, f.read())
            problems += bad + check_links(root, doc, prose, inside=root)
        print("\n".join(problems) if problems else
              f"docs_check: the links of {len(documents(root))} installed documents hold")
        return 1 if problems else 0
    links_only = argv[:1] == ["--links"]
    if links_only:
        argv = argv[1:]
    devices = None
    if argv[:1] == ["--devices"] and len(argv) > 1:
        devices, argv = os.path.abspath(argv[1]), argv[2:]
    if not argv or (not links_only and len(argv) < 2):
        print(__doc__.split("\n\n")[1], file=sys.stderr)
        return 2
    root = os.path.abspath(argv[0])
    build = None if links_only else os.path.abspath(argv[1])
    names = argv[1:] if links_only else argv[2:]
    docs = names or documents(root)
    devices = devices or os.path.join(root, "..", "shared", "devices")
    problems, parsed = [], {}
    for doc in docs:
        with open(os.path.join(root, doc), encoding="utf-8") as f:
            blocks, bad, prose = parse(doc, f.read())
        parsed[doc] = blocks
        problems += bad + (check_links(root, doc, prose) if links_only else [])
    for p in problems:
        print(p)
    if links_only:
        if not problems:
            print(f"docs_check: the fences, markers and links of {len(docs)} documents hold")
        return 1 if problems else 0
    failures = len(problems)
    for doc in docs:
        if any(b.lang in RUN for b in parsed[doc]):
            failures += run_document(root, build, devices, doc, parsed[doc])
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
