#!/usr/bin/python3
"""guide_examples.py cases GUIDE.md OUT.cases
   guide_examples.py prompts GUIDE.md OUT.bat OUT.expected
   guide_examples.py declarations GUIDE.md LISTING...
   guide_examples.py same GUIDE.md OTHER.md...

Every fenced block of the user's guide is a test, or the guide says plainly
that it is not run and why:

- ```basic blocks hold calls in the host language, one a line, each with
  its result in a comment:  Dim p As Integer = xsr_InStr("abc", "B")  ' → 2
  (a bare call such as xsr_InStrCheckType(1) runs without a result). "cases"
  turns them into a case file for hostsim --check --sjis whose line numbers
  are the guide's, so that a failure names the guide's line. Each block starts
  on a freshly loaded plugin.
- ```bat blocks show a Command Prompt session: lines "C:\\hostplugins> COMMAND"
  and the lines it prints. "prompts" writes the commands as a batch file
  (Shift_JIS, CRLF, as a Japanese Windows reads it) and what they print.
- ``` blocks without a language show method declarations; "declarations"
  checks each line against the listings of what the plugins register
  (hostsim PLUGIN, one file per plugin).
- ```program blocks are programs that hostsim cannot run (variables, loops,
  the host's classes). The paragraph just before each must open with a
  not-run mark (NOT_RUN_MARKS) that says so and why.

Any other block, a result stated in a block that is not run, or a line in a
```basic block that is not a call, stops the extraction: a guide cannot
state an untested result.

"same" holds the guides to one another: the same blocks in the same order,
with the same code and results; only the comments, which are in each
guide's language, may differ."""
import re
import sys

CALL = r'(?P<call>(?:xsr_\w+\s*\((?:[^()"]|"[^"]*")*\)|SelectFolder))'
BASIC_LINE = re.compile(
    r"^\s*(?:Dim\s+\w+\s+As\s+\w+\s*=\s*|\w+\s*=\s*)?" + CALL +
    r"\s*(?:'\s*→\s*(?P<result>-?\d+|Nil|nil)(?:\s.*)?)?\s*$")
PROMPT = "C:\\hostplugins> "
RUN = ("basic", "bat", "")
NOT_RUN = "program"
# How each guide's reader is told that the program after it is not run.
NOT_RUN_MARKS = ("**Not run by the tests:**", "**テストでは実行していません：**")


def Fail(where, message):
    sys.exit(f"{where}: {message}")


def ParagraphBefore(lines, fence):
    """The first line of the paragraph that ends just above line number fence."""
    at = fence - 2
    while at >= 0 and not lines[at].strip():
        at -= 1
    while at > 0 and lines[at - 1].strip():
        at -= 1
    return lines[at] if at >= 0 else ""


def CheckBlock(path, lines, block):
    """Stops unless the block is run, or is a program marked as not run;
    and stops at a result or a prompt in a block that does not run it."""
    language, fence, body = block
    if language not in RUN + (NOT_RUN,):
        Fail(f"{path}:{fence}", f"a ```{language} block is neither run nor marked as not run")
    if language == NOT_RUN and not ParagraphBefore(lines, fence).startswith(NOT_RUN_MARKS):
        Fail(f"{path}:{fence}", "a program without the not-run mark in the paragraph before it: "
             + " or ".join(NOT_RUN_MARKS))
    for number, line in body:
        if language not in ("basic", "bat") and "' →" in line:
            Fail(f"{path}:{number}", "a result in a block that is not run (use ```basic)")
        if language != "bat" and line.startswith(PROMPT):
            Fail(f"{path}:{number}", "a Command Prompt line outside a ```bat block")


def Blocks(path):
    """(language, fence line number, [(line number, text)]) for each fenced
    block, each checked by CheckBlock; and the number of lines."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    blocks, current = [], None
    for number, line in enumerate(lines, 1):
        fence = re.match(r"^```\s*([\w-]*)\s*$", line)
        if fence and current is None:
            current = (fence[1], number, [])
        elif line.startswith("```") and current is not None:
            CheckBlock(path, lines, current)
            blocks.append(current)
            current = None
        elif current is not None:
            current[2].append((number, line))
    if current is not None:
        Fail(f"{path}:{current[1]}", "unclosed code block")
    return blocks, len(lines)


def CaseLine(where, text):
    """The case-file form of one line of a ```basic block ('' for nothing to run)."""
    if not text.strip() or text.strip().startswith("'"):
        return ""
    match = BASIC_LINE.match(text)
    if not match:
        Fail(where, "not a call with an optional \"' → RESULT\": " + text.strip())
    call = match["call"]
    if "\\" in call:
        Fail(where, "a backslash in a call (the host's strings have no escapes)")
    # Nil outside the strings is the runner's nil.
    call = re.sub(r'("[^"]*")|\bNil\b', lambda m: m[1] or "nil", call)
    result = match["result"]
    return f"{call} => {result.lower() if result in ('Nil', 'nil') else result}" if result else call


def WriteCases(guide, target):
    blocks, count = Blocks(guide)
    out = [""] * count
    results = 0
    for language, fence, lines in blocks:
        if language != "basic":
            continue
        out[fence - 1] = "@reload"
        for number, text in lines:
            out[number - 1] = CaseLine(f"{guide}:{number}", text)
            results += "=>" in out[number - 1]
    if results == 0:
        Fail(guide, "no ```basic example with a result")
    with open(target, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(out) + "\n")


def WritePrompts(guide, batch, expected):
    blocks, _ = Blocks(guide)
    commands, printed = [], []
    for language, fence, lines in blocks:
        if language != "bat":
            continue
        for number, text in lines:
            if text.startswith(PROMPT):
                commands.append(text[len(PROMPT):])
            elif not commands:
                Fail(f"{guide}:{number}", "output before the first command of a ```bat block")
            else:
                printed.append(text)
    if not commands:
        Fail(guide, "no ```bat example")
    with open(batch, "wb") as f:
        f.write(("\r\n".join(["@echo off"] + commands) + "\r\n").encode("cp932"))
    with open(expected, "w", encoding="utf-8", newline="\n") as f:
        f.write("".join(line + "\n" for line in printed))


def CheckDeclarations(guide, listings):
    registered = set()
    for listing in listings:
        with open(listing, encoding="utf-8") as f:
            registered.update(line.rstrip("\n") for line in f)
    blocks, _ = Blocks(guide)
    for language, fence, lines in blocks:
        for number, text in lines if language == "" else []:
            if text.strip() and text not in registered:
                Fail(f"{guide}:{number}", "not a declaration that a plugin registers: " + text)


def CodeShown(language, text):
    """A block line without its comment; in a ```basic line, the call and its result."""
    if language == "basic":
        match = BASIC_LINE.match(text)
        if match:
            return f"{match['call']} => {match['result']}"
    # A ' outside double quotes opens a comment.
    return re.sub(r'^((?:[^"\']|"[^"]*")*)\'.*$', r"\1", text).rstrip()


def CheckSameExamples(first, others):
    def Shown(guide):
        blocks, _ = Blocks(guide)
        return [(language, fence, [line for line in (CodeShown(language, text) for _, text in lines) if line.strip()])
                for language, fence, lines in blocks]
    expected = Shown(first)
    for other in others:
        got = Shown(other)
        for (language, fence, code), (other_language, other_fence, other_code) in zip(expected, got):
            if (language, code) != (other_language, other_code):
                Fail(f"{other}:{other_fence}", f"the block differs from {first}:{fence}")
        if len(got) != len(expected):
            Fail(other, f"{len(got)} blocks, {first} has {len(expected)}")


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "cases":
        WriteCases(sys.argv[2], sys.argv[3])
    elif len(sys.argv) == 5 and sys.argv[1] == "prompts":
        WritePrompts(sys.argv[2], sys.argv[3], sys.argv[4])
    elif len(sys.argv) >= 4 and sys.argv[1] == "declarations":
        CheckDeclarations(sys.argv[2], sys.argv[3:])
    elif len(sys.argv) >= 4 and sys.argv[1] == "same":
        CheckSameExamples(sys.argv[2], sys.argv[3:])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
