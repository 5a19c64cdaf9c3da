#!/usr/bin/python3
"""Checks that the controls a help page names by their label exist in a window that opens the page, and
with --reverse that every labelled control of such a window is named on its page.

    help_page_controls.py [--reverse] PAGES SOURCE_FOLDER...

A control named by its label is written as "LABEL button", "LABEL check box", "LABEL pop-up",
"LABEL field" and so on, as "click LABEL", or as a sentence that starts with LABEL and says what it
does ("Cancel closes the window"); LABEL starts with a capital. The windows of a page are the classes whose
source files open its anchor; a window's labels are the texts of its .ui file (named after the class,
anywhere under resources/) and the string literals of its source file. Prints one line per label that no
window of its page has ("anchor: label") and exits 1 when there is any; prints how many labels were
checked on the last line.
"""
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../tools"))
import list_help_anchors  # noqa: E402

ROLES = r"(?:radio buttons?|buttons?|check ?box(?:es)?|pop-up(?: menus?)?|fields?|tabs?|sliders?)"
STOP = {"the", "a", "an", "and", "or", "with", "its", "their", "this", "that", "each", "every", "of", "to", "in",
        "on", "use", "click", "press", "choose", "select", "check", "uncheck", "by", "from", "as", "is", "are",
        "then", "two", "both", "other", "same", "first", "last", "next", "new", "own"}
PRONOUNS = {"It", "This", "These", "They", "That", "Each", "Every", "Nothing", "A", "An", "The"}
WORD = re.compile(r"[A-Za-z0-9][\w'./+-]*(?:\.\.\.)?")


titles = {}


def pages(path):
    out, anchor = {}, None
    with open(path, encoding="utf-8") as f:
        for line in f:
            m = re.match(r"^== ([a-z0-9_]+) \| (.*)$", line)
            if m:
                anchor = m.group(1)
                out[anchor] = ""
                titles[anchor] = m.group(2).strip()
            elif anchor and not line.startswith("#"):
                out[anchor] += line
    return out


def labels_named(text):
    found = []
    for m in re.finditer(r"\b" + ROLES + r"\b", text):
        before = text[:m.start()]
        words = []
        for w in reversed(re.findall(r"\S+", before)):
            bare = w.strip("\"'()")
            if bare.lower() in STOP or not WORD.fullmatch(bare):
                break
            words.insert(0, bare)
            if re.search(r"[,;:.!?]$", w) and not w.endswith("..."):
                words.pop(0)
                break
        if words and words[0][0].isupper():
            found.append(" ".join(words))
    # "click Search", "press Cancel": the label right after the verb.
    label = r"([A-Z][\w'-]*(?:\s+[A-Z][\w'-]*)*(?:\.\.\.)?)"
    found += re.findall(r"\b(?:[Cc]lick|[Pp]ress)\s+(?:on\s+)?" + label, text)
    # "Cancel closes the window": a sentence that starts with a label and says what it does.
    verbs = r"(?:closes|opens|shows|writes|copies|saves|stops|starts|sends|deletes|removes|adds|applies|prints|exports|asks|keeps|clears|resets|runs|moves|checks|echoes|lists)"
    found += re.findall(r"(?:^|[.!?]\s+)" + label + r"\s+" + verbs + r"\b", text, re.M)
    return found


def normal(label):
    return re.sub(r"\s+", " ", label.replace("&", "").replace("...", "").rstrip(":").strip()).lower()


# Source files by their base name, for the classes a window derives from.
sources = {}


def read(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read()


def window_classes(source):
    """The classes of a window's source file and, through their headers, those they derive from."""
    text = read(source)
    names = {os.path.splitext(os.path.basename(source))[0]}
    names.update(re.findall(r"\b(\w+)::\w+\s*\(", text))
    names.update(re.findall(r"\bclass\s+(\w+)", text))
    files = [source]
    todo = list(names)
    while todo:
        name = todo.pop()
        for path in sources.get(name, []):
            if path in files:
                continue
            files.append(path)
            for base in re.findall(r"\bclass\s+" + name + r"\b[^;{]*:\s*public\s+(\w+)", read(path)):
                if base not in names:
                    names.add(base)
                    todo.append(base)
    return names, files


def window_labels(source, ui_files):
    labels = set()
    names, files = window_classes(source)
    for path in files:
        labels.update(normal(s) for s in re.findall(r'"((?:[^"\\\n]|\\.)*)"', read(path)))
    for ui in (u for name in names for u in ui_files.get(name, [])):
        labels.update(normal(s) for s in re.findall(r"<string>([^<]*)</string>", read(ui)))
    return labels


EVERY_WINDOW = {"ok", "cancel", "help", "close", "?", ""}


def opening_classes(source, anchor):
    """The classes whose members open the anchor in the source file (the file's own name when none is
    found): a file may hold several windows, each with its own page."""
    text = read(source)
    found = set()
    for m in re.finditer('"' + re.escape(anchor) + '"', text):
        members = re.findall(r"\b(\w+)::\w+\s*\([^;]*?\)[^;{]*\{", text[:m.start()])
        if members:
            found.add(members[-1])
    return found or {os.path.splitext(os.path.basename(source))[0]}


def window_controls(source, anchor, ui_files):
    """The labels of the buttons, check boxes and radio buttons of the windows of the source file that
    open the anchor, and their header lists' segments."""
    controls = []
    names, files = set(), []
    for name in opening_classes(source, anchor):
        for path in sources.get(name, []) + [source]:
            more_names, more_files = window_classes(path)
            if path != source:
                names |= more_names
            files += more_files
        names.add(name)
        todo = [name]
        while todo:
            for path in sources.get(todo.pop(), []):
                for base in re.findall(r"\bclass\s+\w+\b[^;{]*:\s*public\s+(\w+)", read(path)):
                    if base not in names:
                        names.add(base)
                        todo.append(base)
    for ui in (u for name in names for u in ui_files.get(name, [])):
        text = read(ui)
        for m in re.finditer(r'<widget class="(?:QPushButton|QCheckBox|QRadioButton|NSButton)" name="\w+">(.*?)</widget>',
                             text, re.S):
            t = re.search(r'<property name="text"><string>([^<]*)</string>', m.group(1))
            if t and normal(t.group(1)) not in EVERY_WINDOW:
                controls.append(t.group(1))
        if 'name="tabContent"' in text:
            for path in files:
                m = re.search(r"labels\[\]\s*=\s*\{([^}]*)\}", read(path))
                if m:
                    controls += re.findall(r'"([^"]+)"', m.group(1))
    return controls


def main():
    args = sys.argv[1:]
    reverse = bool(args) and args[0] == "--reverse"
    if reverse:
        args = args[1:]
    if len(args) < 2:
        sys.exit(__doc__)
    book = pages(args[0])
    folders = args[1:]
    root = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "../.."))
    ui_files = {}
    for top, _, files in os.walk(os.path.join(root, "resources")):
        for name in files:
            if name.endswith(".ui"):
                ui_files.setdefault(name[:-3], []).append(os.path.join(top, name))
    windows = {}
    for folder in folders:
        for top, _, files in os.walk(folder):
            for name in files:
                if not name.endswith((".cpp", ".h")):
                    continue
                path = os.path.join(top, name)
                sources.setdefault(os.path.splitext(name)[0], []).append(path)
                for anchor in list_help_anchors.anchors_of_text(path):
                    windows.setdefault(anchor, []).append(path)
    missing, checked = [], 0
    if reverse:
        for anchor, files in sorted(windows.items()):
            text = book.get(anchor)
            if text is None:
                continue
            page = normal(text)
            for label in dict.fromkeys(c for cpp in files for c in window_controls(cpp, anchor, ui_files)):
                checked += 1
                if normal(label) not in page:
                    missing.append("%s: %s" % (anchor, label))
        for line in missing:
            print(line)
        print("checked %d" % checked)
        sys.exit(1 if missing else 0)
    for anchor, files in sorted(windows.items()):
        text = book.get(anchor)
        if text is None:
            continue
        known = set()
        for cpp in files:
            known |= window_labels(cpp, ui_files)
        for label in labels_named(text):
            # The page's own title is the window's name, not a control.
            if normal(label) == normal(titles.get(anchor, "")) or label in PRONOUNS:
                continue
            checked += 1
            n = normal(label)
            if not any(k == n or k.startswith(n + " ") for k in known):
                missing.append("%s: %s" % (anchor, label))
    for line in missing:
        print(line)
    print("checked %d" % checked)
    sys.exit(1 if missing else 0)


if __name__ == "__main__":
    main()
