#!/usr/bin/python3
"""setup_covers_test.py REPOSITORY: every program that the project's scripts
and tests run, and every module that its Python scripts import, comes from a
package that scripts/setup.sh installs, from one of their dependencies, or
from a package that every Debian system has (priority required). A fresh
machine then has all of them after the set-up.

The programs are read from the scripts' text: the first word of every
command in the shell scripts (after assignments and words such as `then`,
`exec`, `timeout 20`), absolute /usr/bin paths, argument lists handed to
subprocess, and COMMAND words in the CMake files. Each is looked up on this
machine and traced to its package through dpkg's database."""
import ast
import importlib.util
import os
import re
import shutil
import subprocess
import sys

# Words at the head of a command that hand the command on to the next word.
PREFIXES = {"then", "do", "else", "elif", "if", "while", "until", "!", "exec", "command", "time", "env",
            "xargs", "nice", "sudo", "{"}
SEPARATORS = re.compile(r"\|\||&&|[|;&(){}`]|\$\(")


def ShellCommands(text):
    """The first word of each command in a shell script, roughly: enough to
    name every program it runs, and perhaps a few words that are not."""
    functions = set(re.findall(r"^\s*([A-Za-z_][\w-]*)\s*\(\)", text, re.M))
    found = set()
    for line in text.splitlines():
        line = re.sub(r"(^|\s)#.*", "", line)
        line = re.sub(r"'[^']*'", "''", line)  # quoted text is no command,
        line = re.sub(r'"(?:[^"\\$]|\\.)*"', '""', line)  # unless a $(...) inside runs one
        for segment in SEPARATORS.split(line):
            words = segment.split()
            while words and (words[0] in PREFIXES or re.match(r"^\w+=", words[0]) or words[0].startswith("-")
                             or (words[0] == "timeout" and len(words) > 1)):
                if words[0] == "timeout":
                    words = words[1:]
                    while words and (words[0].startswith("-") or re.match(r"^\d", words[0])):
                        words = words[1:]
                    continue
                words = words[1:]
            if words and re.fullmatch(r"[A-Za-z][\w.+-]*", words[0]) and words[0] not in functions:
                found.add(words[0])
    return found


def PythonCommands(text):
    """Programs named first in a list handed to subprocess, and the modules
    the script imports."""
    programs, modules = set(), set()
    tree = ast.parse(text)
    for node in ast.walk(tree):
        if isinstance(node, ast.Call) and getattr(node.func, "attr", "") in ("run", "Popen", "check_output", "call"):
            if node.args and isinstance(node.args[0], ast.List) and node.args[0].elts:
                first = node.args[0].elts[0]
                if isinstance(first, ast.Constant) and isinstance(first.value, str):
                    programs.add(first.value)
        elif isinstance(node, ast.Import):
            modules.update(alias.name.split(".")[0] for alias in node.names)
        elif isinstance(node, ast.ImportFrom) and node.level == 0:
            modules.add(node.module.split(".")[0])
    return programs, modules


def Sources(root):
    """(name, kind, text) of each script and CMake file of the project."""
    for folder, subfolders, files in os.walk(root):
        subfolders[:] = sorted(d for d in subfolders if not d.startswith(".") and d not in ("build", "dist"))
        for file in sorted(files):
            path = os.path.join(folder, file)
            with open(path, "rb") as f:
                head = f.read(32)
            kind = ("shell" if file.endswith(".sh") or re.match(rb"#!(/usr/bin/env |/bin/)(ba)?sh\b", head)
                    else "python" if file.endswith(".py")
                    else "cmake" if file == "CMakeLists.txt" or file.endswith(".cmake") else None)
            if kind:
                with open(path, encoding="utf-8") as f:
                    yield os.path.relpath(path, root), kind, f.read()


def Builtins():
    out = subprocess.run(["bash", "-c", "compgen -b; compgen -k"], capture_output=True, text=True, check=True).stdout
    return set(out.split())


def InstalledPackages():
    """Package name -> (fields) from dpkg's status file, installed ones only."""
    packages = {}
    with open("/var/lib/dpkg/status", encoding="utf-8") as f:
        for stanza in f.read().split("\n\n"):
            fields = dict(re.findall(r"^([\w-]+): (.*)$", stanza, re.M))
            if "Package" in fields and fields.get("Status", "").endswith(" installed"):
                packages[fields["Package"]] = fields
    return packages


def Closure(roots, packages):
    """The packages a fresh machine has after the set-up: the roots and, on
    this machine, everything they depend on."""
    providers = {}
    for name, fields in packages.items():
        for provided in re.findall(r"([\w.+-]+)", re.sub(r"\([^)]*\)", "", fields.get("Provides", ""))):
            providers.setdefault(provided, set()).add(name)
    have, todo = set(), list(roots)
    while todo:
        name = todo.pop()
        if name in have:
            continue
        have.add(name)
        fields = packages.get(name, {})
        depends = ", ".join(filter(None, (fields.get("Depends"), fields.get("Pre-Depends"))))
        for word in re.findall(r"([\w.+-]+)(?::\w+)?", re.sub(r"\([^)]*\)|\[[^]]*\]", "", depends)):
            todo.extend(n for n in {word} | providers.get(word, set()) if n in packages)
    return have


def OwningPackages(paths):
    """File -> the package that installed it, for the files dpkg knows."""
    # Merged /usr: dpkg may know a file by its /bin path.
    asked = {variant: path for path in paths for variant in (path, re.sub(r"^/usr/", "/", path))}
    result = subprocess.run(["dpkg-query", "-S", *asked], capture_output=True, text=True)
    owners = {}
    for line in result.stdout.splitlines():
        package, _, file = line.partition(": ")
        if file in asked and not line.startswith("diversion "):
            owners[asked[file]] = package.split(",")[0].split(":")[0].strip()
    return owners


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: setup_covers_test.py REPOSITORY")
    root = sys.argv[1]
    listed = subprocess.run([os.path.join(root, "scripts/setup.sh"), "--list"], capture_output=True, text=True, check=True)
    packages = InstalledPackages()
    required = {name for name, fields in packages.items()
                if fields.get("Priority") == "required" or fields.get("Essential") == "yes"}
    covered = Closure({name.split(":")[0] for name in listed.stdout.split()} | required, packages)

    programs, modules = {}, {}
    for name, kind, text in Sources(root):
        if kind == "shell":
            words = ShellCommands(text)
        elif kind == "cmake":
            words = set(re.findall(r"\bCOMMAND\s+([A-Za-z][\w.+-]*)", text))
        else:
            words, imported = PythonCommands(text)
            for module in imported:
                modules.setdefault(module, name)
        words |= set(re.findall(r"/usr/bin/([\w.+-]+)", text))
        for word in words:
            programs.setdefault(word, name)

    builtins = Builtins()
    system_path = "/usr/sbin:/usr/bin:/sbin:/bin"
    found = {}  # what was found -> (its file, or None when not from the system's folders)
    for program, where in programs.items():
        path = shutil.which(program, path=system_path)
        if program not in builtins and (path or shutil.which(program)):  # else a shell word, or no program at all
            found[f"{program} (run by {where})"] = os.path.realpath(path) if path else None
    own_modules = {os.path.splitext(os.path.basename(name))[0] for name, kind, _ in Sources(root) if kind == "python"}
    for module, where in modules.items():
        if module in sys.builtin_module_names or module in own_modules:
            continue
        spec = importlib.util.find_spec(module)
        if not spec or spec.origin != "frozen":  # frozen: inside the interpreter
            found[f"Python module {module} (imported by {where})"] = spec.origin if spec else None
    owners = OwningPackages(path for path in found.values() if path)
    problems = [f"{what} comes from {owners.get(path) or 'no Debian package'}, which setup.sh does not install"
                for what, path in sorted(found.items()) if owners.get(path) not in covered]
    for problem in problems:
        print(problem)
    print(f"setup: {len(found)} programs and modules checked, {len(problems)} not installed by it")
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
