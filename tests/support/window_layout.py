"""The windows' geometry for the end-to-end tests, read from the program's own layout table
(core/WindowLayout.h), so that the harnesses click where the shells put the controls."""
import os
import re

_HEADER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "core",
                       "WindowLayout.h")
_ROW = re.compile(r'\{"(\w+)", Parent::(\w+), \{(\d+), (\d+), (\d+), (\d+)\}')
_SIZE = re.compile(r"static constexpr (?:Size|Point) (\w+)\{(\d+), (\d+)\};")


def _read():
    with open(_HEADER, encoding="utf-8") as header:
        text = header.read()
    sizes = {name: (int(a), int(b)) for name, a, b in _SIZE.findall(text)}
    rows = {name: (parent, tuple(int(v) for v in rect))
            for name, parent, *rect in _ROW.findall(text)}
    if "kMainClient" not in sizes or "runp" not in rows:
        raise RuntimeError("cannot read the layout table in " + _HEADER)
    return sizes, rows


SIZES, ROWS = _read()
MAIN_CLIENT = SIZES["kMainClient"]
LIST_CLIENT = SIZES["kListClient"]


def in_window(name):
    """(left, top, width, height) of a control in its window's client area."""
    parent, (left, top, width, height) = ROWS[name]
    if parent == "Group":
        group = ROWS["group"][1]
        offset = SIZES["kGroupClientOffset"]
        left, top = left + group[0] + offset[0], top + group[1] + offset[1]
    elif parent == "Toolbar":
        toolbar = ROWS["toolbar"][1]
        left, top = left + toolbar[0], top + toolbar[1]
    return left, top, width, height


def centre(name):
    """Client-area point in the middle of a control, where a person clicks."""
    left, top, width, height = in_window(name)
    return left + width // 2, top + height // 2
