"""The probe stand-in's output, read into Python values."""


def parse(output):
    """"name=value" lines in a dict; "child" and "window" lines in lists
    under "children" and "windows"."""
    fields = {"children": [], "windows": []}
    for line in output.splitlines():
        if line.startswith("child "):
            fields["children"].append(_child(line[len("child "):]))
        elif line.startswith("window "):
            fields["windows"].append(_window(line[len("window "):]))
        elif "=" in line:
            name, value = line.split("=", 1)
            fields[name] = value
    return fields


def _child(text):
    head, _, shown = text.partition(" text=")
    before, _, rect_text = head.partition(" rect=")
    child = dict(item.split("=", 1) for item in before.split(" "))
    child["rect"] = rect(rect_text)
    child["text"] = shown
    return child


def _window(text):
    head, _, shown = text.partition(" text=")
    window = dict(item.split("=", 1) for item in head.split(" "))
    window["text"] = shown
    return window


def rect(text):
    """(left, top, right, bottom) from "left top right bottom"."""
    return tuple(int(n) for n in text.split())
