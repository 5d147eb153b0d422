"""Reads a Windows executable's resources and its imports and exports, as
the loader sees them: enough of the PE format for the program's own files."""

import struct

RT_ICON, RT_DIALOG, RT_STRING, RT_GROUP_ICON = 3, 5, 6, 14
RT_VERSION, RT_MANIFEST = 16, 24


class Image:
    def __init__(self, path):
        with open(path, "rb") as file:
            self.data = file.read()
        pe = struct.unpack_from("<I", self.data, 0x3C)[0]
        sections = struct.unpack_from("<H", self.data, pe + 6)[0]
        optional_size = struct.unpack_from("<H", self.data, pe + 20)[0]
        self.optional = pe + 24
        self.sections = []
        at = self.optional + optional_size
        for _ in range(sections):
            name, vsize, vaddr, rsize, raw = struct.unpack_from(
                "<8sIIII", self.data, at)
            self.sections.append((vaddr, max(vsize, rsize), raw))
            at += 40

    def offset(self, rva):
        for vaddr, size, raw in self.sections:
            if vaddr <= rva < vaddr + size:
                return raw + rva - vaddr
        raise ValueError("address outside the image: %#x" % rva)

    def directory(self, index):
        """The RVA and size of data directory number index (PE32)."""
        return struct.unpack_from("<II", self.data,
                                  self.optional + 96 + 8 * index)

    def resources(self, type_id):
        """{(name, language): bytes} of one resource type."""
        root, _ = self.directory(2)
        base = self.offset(root)
        found = {}
        for type_entry, types in self._entries(base, base):
            if type_entry != type_id:
                continue
            for name, names in self._entries(base, base + types):
                for language, leaf in self._entries(base, base + names):
                    rva, size = struct.unpack_from("<II", self.data,
                                                   base + leaf)
                    start = self.offset(rva)
                    found[(name, language)] = self.data[start:start + size]
        return found

    def icon_images(self, group):
        """{(width, height): [0xAARRGGBB, ...] in rows from the top} of the
        32-bit images of icon group number group, whatever its language."""
        groups = {name: data for (name, _), data in
                  self.resources(RT_GROUP_ICON).items()}
        icons = {name: data for (name, _), data in
                 self.resources(RT_ICON).items()}
        directory = groups[group]
        count = struct.unpack_from("<H", directory, 4)[0]
        images = {}
        for entry in range(count):
            icon = struct.unpack_from("<H", directory, 6 + 14 * entry + 12)[0]
            width, height, pixels = argb_image(icons[icon])
            images[(width, height)] = pixels
        return images

    def _entries(self, base, table):
        named, ids = struct.unpack_from("<HH", self.data, table + 12)
        for i in range(named + ids):
            name, target = struct.unpack_from("<II", self.data,
                                              table + 16 + 8 * i)
            yield name, target & 0x7FFFFFFF

    def imports(self):
        """{dll name: [ordinal or name, ...]}."""
        rva, _ = self.directory(1)
        at = self.offset(rva)
        result = {}
        while True:
            lookup, _, _, name, thunks = struct.unpack_from("<IIIII",
                                                            self.data, at)
            if name == 0:
                return result
            entries, table = [], self.offset(lookup or thunks)
            while True:
                thunk = struct.unpack_from("<I", self.data, table)[0]
                if thunk == 0:
                    break
                if thunk & 0x80000000:
                    entries.append(thunk & 0xFFFF)
                else:
                    entries.append(self.text(self.offset(thunk) + 2))
                table += 4
            result[self.text(self.offset(name))] = entries
            at += 20

    def exports(self):
        """(ordinal base, number of functions, number of names)."""
        rva, _ = self.directory(0)
        at = self.offset(rva)
        base, functions, names = struct.unpack_from("<III", self.data,
                                                    at + 16)
        return base, functions, names

    def text(self, at):
        end = self.data.index(b"\0", at)
        return self.data[at:end].decode("ascii")


def utf16(data, at):
    """A NUL-terminated UTF-16 text at at, and the offset after it."""
    end = at
    while data[end:end + 2] != b"\0\0":
        end += 2
    return data[at:end].decode("utf-16-le"), end + 2


def argb_image(dib):
    """(width, height, [0xAARRGGBB, ...] in rows from the top) of a 32-bit
    icon image: a BITMAPINFOHEADER, then its colour rows bottom-up as BGRA
    (the header counts the mask's rows in its height)."""
    header, width, both_heights, _, bits = struct.unpack_from("<IiiHH", dib, 0)
    if bits != 32:
        raise ValueError("not a 32-bit icon image: %d bits" % bits)
    height = both_heights // 2
    rows = []
    for row in range(height):
        at = header + 4 * width * row
        rows.append([blue | green << 8 | red << 16 | alpha << 24
                     for blue, green, red, alpha in
                     struct.iter_unpack("BBBB", dib[at:at + 4 * width])])
    return width, height, [pixel for row in reversed(rows) for pixel in row]


def name_or_ordinal(data, at):
    """A template's sz_Or_Ord field: (value, offset after it)."""
    first = struct.unpack_from("<H", data, at)[0]
    if first == 0xFFFF:
        return struct.unpack_from("<H", data, at + 2)[0], at + 4
    return utf16(data, at)


def string_table(block):
    """The 16 strings of one RT_STRING block."""
    strings, at = [], 0
    for _ in range(16):
        length = struct.unpack_from("<H", block, at)[0]
        strings.append(block[at + 2:at + 2 + 2 * length].decode("utf-16-le"))
        at += 2 + 2 * length
    return strings


def dialog_ex(data):
    """A DIALOGEX template as a dict with its controls."""
    version, signature, _, ex_style, style, count, x, y, cx, cy = \
        struct.unpack_from("<HHIIIHhhhh", data, 0)
    at = 26
    menu, at = name_or_ordinal(data, at)
    window_class, at = name_or_ordinal(data, at)
    title, at = utf16(data, at)
    points, weight, italic, charset = struct.unpack_from("<HHBB", data, at)
    face, at = utf16(data, at + 6)
    dialog = dict(version=version, signature=signature, ex_style=ex_style,
                  style=style, rect=(x, y, cx, cy), menu=menu,
                  window_class=window_class, title=title, points=points,
                  weight=weight, italic=italic, charset=charset, face=face,
                  controls=[])
    for _ in range(count):
        at = (at + 3) & ~3
        _, c_ex_style, c_style, cx_, cy_, cw, ch, control_id = \
            struct.unpack_from("<IIIhhhhi", data, at)
        at += 24
        control_class, at = name_or_ordinal(data, at)
        text, at = name_or_ordinal(data, at)
        extra = struct.unpack_from("<H", data, at)[0]
        at += 2 + extra
        dialog["controls"].append(dict(
            id=control_id, ex_style=c_ex_style, style=c_style,
            rect=(cx_, cy_, cw, ch), control_class=control_class, text=text))
    return dialog
