#!/usr/bin/env python3
"""Checks the layering of the kits (docs/layout.md).

Every include of a kit's source that names a kit (<Kit/...>) must name the kit itself
or a kit it may use; a kit names its headers by their path from the source root, never
by a quoted relative name; a detail/ folder is included only from its own kit; Qt
Widgets is included and linked only where the table allows it. Each offence is printed
as "file:line: message"; the exit status is 1 when there is one.

    python3 scripts/check-layering.py [source root]
"""

import os
import re
import sys

PLATFORM = ["Platform/Core", "Platform/Graphics", "Platform/Text", "Platform/GL"]
GRAPHICS = ["ZVFoundation", "ZVGraphicsKit"] + PLATFORM[:3]
BELOW_APPKIT = PLATFORM + ["ZVFoundation", "ZVGraphicsKit", "ZVGraphicsKit/ZVGPUKit",
                           "ZVGraphicsKit/ZVInstantAlphaProcessor"]
UI = BELOW_APPKIT + ["Platform/UI"]

# kit -> (the kits it may include besides itself, whether it may use Qt Widgets)
KITS = {
    "Platform/Core": ([], False),
    "Platform/Graphics": (["Platform/Core"], False),
    "Platform/Text": (["Platform/Core", "Platform/Graphics"], False),
    "Platform/GL": (["Platform/Core"], False),
    "ZVFoundation": (["Platform/Core"], False),
    "ZVGraphicsKit": (["ZVFoundation", "Platform/Core", "Platform/Graphics", "Platform/Text"], False),
    "ZVGraphicsKit/ZVGPUKit": (GRAPHICS + ["Platform/GL"], False),
    "ZVGraphicsKit/ZVInstantAlphaProcessor": (GRAPHICS + ["Platform/GL", "ZVGraphicsKit/ZVGPUKit"], False),
    "Platform/UI": (BELOW_APPKIT, True),
    "ZVAppKit": (UI, True),
    "ZVDodudKit/Model": (BELOW_APPKIT, False),
    "ZVDodudKit/Subsystems": (BELOW_APPKIT + ["ZVDodudKit/Model"], False),
    "ZVDodudKit/Logic": (BELOW_APPKIT + ["ZVDodudKit/Model", "ZVDodudKit/Subsystems"], False),
    "ZVDodudKit": (UI + ["ZVAppKit", "ZVDodudKit/Model", "ZVDodudKit/Subsystems", "ZVDodudKit/Logic"], True),
    "crash-reporter": (PLATFORM + ["Platform/UI"], True),
    "Application": (UI + ["ZVAppKit", "ZVDodudKit", "ZVDodudKit/Model", "ZVDodudKit/Subsystems", "ZVDodudKit/Logic",
                          "crash-reporter", "Application/UI"], False),
    "Application/UI": (UI + ["ZVAppKit", "ZVDodudKit", "ZVDodudKit/Model", "ZVDodudKit/Subsystems", "ZVDodudKit/Logic",
                             "crash-reporter", "Application"], True),
}

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".mm")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
# Qt Widgets: its module header, its folder, and its classes' headers (read from the
# installed module when it is there, so that every class counts).
WIDGETS_FALLBACK = {"QWidget", "QApplication", "QMainWindow", "QDialog", "QLabel", "QPushButton",
                    "QLayout", "QBoxLayout", "QVBoxLayout", "QHBoxLayout", "QGridLayout", "QMenu",
                    "QMenuBar", "QToolBar", "QAction", "QScrollArea", "QGraphicsView", "QStyle",
                    "QAbstractButton", "QLineEdit", "QTextEdit", "QFileDialog", "QMessageBox"}
LINKS_WIDGETS = re.compile(r"\bQt6?::Widgets\b|\bCOMPONENTS\b[^)]*\bWidgets\b")


def widgets_headers():
    names = set(WIDGETS_FALLBACK)
    for base in ("/usr/include/x86_64-linux-gnu/qt6/QtWidgets", "/usr/include/qt6/QtWidgets",
                 "/usr/include/aarch64-linux-gnu/qt6/QtWidgets"):
        if os.path.isdir(base):
            names |= {n for n in os.listdir(base) if n.startswith("Q") and "." not in n}
    names.discard("QAction")  # QAction lives in Qt Gui since Qt 6
    return names


def kit_of(path):
    """The kit a path below the root belongs to (the longest kit folder that holds it)."""
    best = None
    for kit in KITS:
        if path == kit or path.startswith(kit + "/"):
            if best is None or len(kit) > len(best):
                best = kit
    return best


def group_of_detail(path):
    """For a path inside a detail/ folder, the folder that holds that detail/ folder."""
    parts = path.split("/")
    if "detail" not in parts[:-1]:
        return None
    return "/".join(parts[:parts.index("detail")])


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    widgets = widgets_headers()
    offences = []

    for kit in sorted(KITS):
        top = os.path.join(root, kit)
        if not os.path.isdir(top):
            continue
        for folder, dirs, files in os.walk(top):
            dirs.sort()
            for name in sorted(files):
                full = os.path.join(folder, name)
                rel = os.path.relpath(full, root)
                owner = kit_of(rel)
                if owner != kit:
                    continue  # a nested kit's file, checked under its own kit
                allowed, may_use_widgets = KITS[owner]
                if name == "CMakeLists.txt":
                    check_links(rel, full, owner, may_use_widgets, offences)
                elif name.endswith(SOURCE_SUFFIXES):
                    check_includes(rel, full, owner, allowed, may_use_widgets, widgets, offences)

    for offence in offences:
        print(offence)
    if offences:
        print(f"check-layering: {len(offences)} offence(s); the kits and their order are in docs/layout.md",
              file=sys.stderr)
        return 1
    return 0


def check_includes(rel, full, owner, allowed, may_use_widgets, widgets, offences):
    with open(full, encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            quote, target = m.groups()
            where = f"{rel}:{number}"
            if quote == '"':
                offences.append(f'{where}: "{target}": include kit headers by their path from the source '
                                f'root, as <{owner}/...>')
                continue
            target_kit = kit_of(target)
            if target_kit is not None and target_kit != owner and target_kit not in allowed:
                offences.append(f"{where}: <{target}>: {owner} may not include {target_kit} "
                                f"(it may use: {', '.join([owner] + allowed)})")
                continue
            group = group_of_detail(target)
            if group is not None and target_kit is not None and target_kit != owner:
                offences.append(f"{where}: <{target}>: the internals in {group}/detail are {target_kit}'s own")
                continue
            first = target.split("/")[0]
            if not may_use_widgets and (first == "QtWidgets" or (target_kit is None and target in widgets)):
                offences.append(f"{where}: <{target}>: {owner} may not use Qt Widgets")


def check_links(rel, full, owner, may_use_widgets, offences):
    if may_use_widgets:
        return
    with open(full, encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            code = line.split("#", 1)[0]
            if LINKS_WIDGETS.search(code):
                offences.append(f"{rel}:{number}: {owner} may not link Qt Widgets")


if __name__ == "__main__":
    sys.exit(main())
