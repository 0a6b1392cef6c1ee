#!/usr/bin/env python3
"""Reads a window's accessible tree through AT-SPI, as a screen reader does, prints it, and
fails when a control a person uses has no name.

    accessible_tree.py APPLICATION WINDOW_TITLE
"""
import sys
import time

import pyatspi

# The controls a screen reader announces by name: every one must have one.
NAMED_ROLES = {
    pyatspi.ROLE_TEXT,
    pyatspi.ROLE_PASSWORD_TEXT,
    pyatspi.ROLE_ENTRY,
    pyatspi.ROLE_PUSH_BUTTON,
    pyatspi.ROLE_CHECK_BOX,
    pyatspi.ROLE_RADIO_BUTTON,
    pyatspi.ROLE_COMBO_BOX,
    pyatspi.ROLE_LIST,
    pyatspi.ROLE_LIST_BOX,
    pyatspi.ROLE_TREE,
    pyatspi.ROLE_TREE_TABLE,
    pyatspi.ROLE_TABLE,
    pyatspi.ROLE_TOOL_BAR,
    pyatspi.ROLE_MENU_BAR,
}
# Rows and cells are many; the first few show what is announced for each.
SHOWN_ITEMS = 4


def find_window(application, title):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is None or app.name != application:
            continue
        for window in app:
            if window is not None and window.name == title:
                return window
    return None


def walk(node, depth, problems, out):
    role = node.getRole()
    name = node.name or ""
    states = node.getState()
    marks = []
    if role in (pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_RADIO_BUTTON) or states.contains(
        pyatspi.STATE_CHECKABLE
    ):
        marks.append("checked" if states.contains(pyatspi.STATE_CHECKED) else "unchecked")
    if not states.contains(pyatspi.STATE_SENSITIVE):
        marks.append("unavailable")
    if states.contains(pyatspi.STATE_FOCUSED):
        marks.append("focused")
    description = node.description or ""
    line = "  " * depth + f"{node.getRoleName()}: {name!r}"
    if description:
        line += f" ({description})"
    if marks:
        line += " [" + ", ".join(marks) + "]"
    out.append(line)
    if role in NAMED_ROLES and not name.strip():
        problems.append(line.strip())
    children = list(node)
    if role in (pyatspi.ROLE_TREE, pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_TABLE, pyatspi.ROLE_LIST):
        shown = [c for c in children if c is not None][:SHOWN_ITEMS * 3]
        if len(children) > len(shown):
            out.append("  " * (depth + 1) + f"... {len(children)} children in all")
        children = shown
    for child in children:
        if child is not None:
            walk(child, depth + 1, problems, out)


def main():
    application, title = sys.argv[1], sys.argv[2]
    window = None
    for _ in range(40):
        window = find_window(application, title)
        if window is not None:
            break
        time.sleep(0.25)
    if window is None:
        print(f"accessible_tree: no window {title!r} of {application!r} on the bus", file=sys.stderr)
        return 1
    problems, out = [], []
    walk(window, 0, problems, out)
    print("\n".join(out))
    if problems:
        print("accessible_tree: controls without a name:", file=sys.stderr)
        for problem in problems:
            print("  " + problem, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
