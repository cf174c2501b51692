"""Reads the built Quendrel.exe back: PE header, imports and every resource."""

import os
import struct
import unittest

import pefile

EXE = os.environ["QUENDREL_EXE"]
ARCH = os.environ["QUENDREL_ARCH"]  # x86 or amd64
VERSION = os.environ["QUENDREL_VERSION"]  # project(VERSION): four numbers

RT_BITMAP, RT_ICON, RT_DIALOG, RT_STRING, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 2, 3, 5, 6, 14, 16, 24

WS_POPUP, WS_CHILD, WS_VISIBLE = 0x80000000, 0x40000000, 0x10000000
WS_CAPTION, WS_BORDER, WS_SYSMENU, WS_THICKFRAME = 0x00C00000, 0x00800000, 0x00080000, 0x00040000
WS_GROUP, WS_TABSTOP = 0x00020000, 0x00010000
DS_MODALFRAME, DS_SETFONT, DS_FIXEDSYS = 0x80, 0x40, 0x08
SS_ICON, SS_BITMAP, SS_NOPREFIX = 0x03, 0x0E, 0x80
BS_DEFPUSHBUTTON = 0x01
WS_EX_APPWINDOW = 0x00040000
BUTTON, STATIC = 0x80, 0x82


class Reader:
    def __init__(self, data):
        self.data, self.at = data, 0

    def take(self, fmt):
        values = struct.unpack_from("<" + fmt, self.data, self.at)
        self.at += struct.calcsize("<" + fmt)
        return values if len(values) > 1 else values[0]

    def text(self):
        end = self.at
        while self.data[end:end + 2] != b"\0\0":
            end += 2
        value = self.data[self.at:end].decode("utf-16-le")
        self.at = end + 2
        return value

    def name_or_ordinal(self):
        if self.data[self.at:self.at + 2] == b"\xff\xff":
            self.at += 2
            return self.take("H")
        return self.text()

    def align(self):
        self.at = (self.at + 3) & ~3


def parse_dialog(data):
    """A DLGTEMPLATEEX and its items."""
    r = Reader(data)
    version, signature, _help, ex_style, style, count, x, y, cx, cy = r.take("HHIIIHhhhh")
    assert (version, signature) == (1, 0xFFFF), "not an extended dialog template"
    menu, window_class, caption = r.name_or_ordinal(), r.name_or_ordinal(), r.text()
    points, weight, italic, charset = r.take("HHBB")
    font = r.text()
    items = []
    for _ in range(count):
        r.align()
        _help, item_ex_style, item_style, ix, iy, icx, icy, item_id = r.take("IIIhhhhI")
        item_class, title = r.name_or_ordinal(), r.name_or_ordinal()
        # A class given by name means the same as its ordinal; names ignore case.
        if isinstance(item_class, str):
            item_class = {"button": BUTTON, "static": STATIC}.get(item_class.lower(), item_class.lower())
        extra = r.take("H")
        r.at += extra
        items.append(dict(id=item_id, cls=item_class, title=title, rect=(ix, iy, icx, icy), style=item_style,
                          ex_style=item_ex_style))
    return dict(style=style, ex_style=ex_style, rect=(x, y, cx, cy), menu=menu, cls=window_class,
                caption=caption, font=(points, font, weight, italic, charset), items=items)


class ResourceTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.pe = pefile.PE(EXE)
        cls.resources = {}
        for kind in cls.pe.DIRECTORY_ENTRY_RESOURCE.entries:
            for name in kind.directory.entries:
                for language in name.directory.entries:
                    entry = language.data.struct
                    key = (kind.id if kind.id is not None else str(kind.name),
                           name.id if name.id is not None else str(name.name))
                    cls.resources[key] = (language.id, cls.pe.get_data(entry.OffsetToData, entry.Size))

    def resource(self, kind, name):
        self.assertIn((kind, name), self.resources)
        return self.resources[(kind, name)][1]

    def test_pe_header_and_imports(self):
        machine = {"x86": 0x14C, "amd64": 0x8664}[ARCH]
        self.assertEqual(self.pe.FILE_HEADER.Machine, machine)
        self.assertEqual(self.pe.OPTIONAL_HEADER.Subsystem, 2)  # Windows GUI
        imported = {entry.dll.decode().lower() for entry in self.pe.DIRECTORY_ENTRY_IMPORT}
        for dll in imported:
            self.assertFalse(dll.startswith(("libgcc", "libstdc++", "libwinpthread")), dll)
        self.assertLessEqual(imported, {"kernel32.dll", "user32.dll", "gdi32.dll", "comctl32.dll", "ole32.dll",
                                        "msvcrt.dll", "shell32.dll", "advapi32.dll", "oleaut32.dll",
                                        "comdlg32.dll"})

    def test_every_resource_is_us_english(self):
        for key, (language, _) in self.resources.items():
            self.assertEqual(language, 0x0409, key)

    def test_version_block(self):
        major, minor, patch, tweak = (int(n) for n in VERSION.split("."))
        fixed = self.pe.VS_FIXEDFILEINFO[0]
        self.assertEqual((fixed.FileVersionMS, fixed.FileVersionLS), (major << 16 | minor, patch << 16 | tweak))
        self.assertEqual((fixed.ProductVersionMS, fixed.ProductVersionLS), (major << 16 | minor, patch << 16 | tweak))
        self.assertEqual((fixed.FileFlagsMask, fixed.FileFlags, fixed.FileOS, fixed.FileType, fixed.FileSubtype),
                         (0x3F, 0, 0x40004, 1, 0))
        strings, translations = {}, []
        for info in self.pe.FileInfo[0]:
            if info.Key == b"StringFileInfo":
                for table in info.StringTable:
                    self.assertEqual(table.LangID, b"040904B0")
                    strings.update({k.decode(): v.decode() for k, v in table.entries.items()})
            if info.Key == b"VarFileInfo":
                translations = [var.entry for var in info.Var]
        for key, value in {"FileVersion": VERSION, "ProductVersion": VERSION, "FileDescription": "Quendrel",
                           "InternalName": "Quendrel.exe", "OriginalFilename": "Quendrel.exe"}.items():
            self.assertEqual(strings.get(key), value, key)
        for key in ("CompanyName", "ProductName", "LegalCopyright"):
            self.assertTrue(strings.get(key), key)
        self.assertEqual(translations, [{b"Translation": "0x0409 0x04b0"}])

    def test_manifest(self):
        manifest = self.resource(RT_MANIFEST, 1).decode("utf-8")
        self.assertIn('name="Microsoft.Windows.Common-Controls" version="6.0.0.0"', " ".join(manifest.split()))
        self.assertEqual(manifest.count('processorArchitecture="%s"' % ARCH), 2)
        self.assertIn('<requestedExecutionLevel level="asInvoker" uiAccess="false"/>', manifest)
        self.assertRegex(manifest, r"<dpiAware[^>]*>true</dpiAware>")

    def test_main_dialog_template(self):
        dialog = parse_dialog(self.resource(RT_DIALOG, 102))
        self.assertEqual(dialog["caption"], "Quendrel V1.0")
        self.assertEqual(dialog["rect"], (0, 0, 335, 113))
        self.assertEqual(dialog["style"],
                         WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_SETFONT | DS_FIXEDSYS)
        self.assertEqual(dialog["ex_style"], WS_EX_APPWINDOW)
        self.assertEqual(dialog["font"][:2], (8, "MS Shell Dlg"))
        self.assertEqual([(i["id"], i["cls"], i["title"], i["rect"], i["style"]) for i in dialog["items"]], [
            (1000, BUTTON, "Open Wave File", (237, 16, 69, 14), WS_CHILD | WS_VISIBLE | WS_TABSTOP),
            (1002, BUTTON, "Save Hex File", (237, 38, 69, 14), WS_CHILD | WS_VISIBLE | WS_TABSTOP),
            (0xFFFFFFFF, STATIC, 130, (17, 15, 200, 58), WS_CHILD | WS_VISIBLE | SS_BITMAP),
            (1003, STATIC, "Processing data:", (18, 81, 54, 8), WS_CHILD | WS_GROUP),
            (1001, "msctls_progress32", "", (82, 80, 132, 10), WS_CHILD | WS_BORDER),
        ])
        self.assertEqual(self.resource("AFX_DIALOG_LAYOUT", 102), b"\0\0")

    def test_about_box_template(self):
        dialog = parse_dialog(self.resource(RT_DIALOG, 100))
        self.assertEqual(dialog["caption"], "About Quendrel")
        self.assertEqual(dialog["rect"], (0, 0, 170, 62))
        self.assertEqual(dialog["style"],
                         WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_FIXEDSYS)
        self.assertEqual(dialog["font"][:2], (8, "MS Shell Dlg"))
        items = [(i["id"], i["cls"], i["rect"], i["style"]) for i in dialog["items"]]
        self.assertEqual(items, [
            (0xFFFFFFFF, STATIC, (14, 14, 21, 20), WS_CHILD | WS_VISIBLE | SS_ICON),
            (0xFFFFFFFF, STATIC, (42, 14, 114, 8), WS_CHILD | WS_VISIBLE | WS_GROUP | SS_NOPREFIX),
            (0xFFFFFFFF, STATIC, (42, 26, 114, 8), WS_CHILD | WS_VISIBLE | WS_GROUP),
            (1, BUTTON, (113, 41, 50, 14), WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_DEFPUSHBUTTON),
        ])
        self.assertEqual([i["title"] for i in dialog["items"]][:2], [128, "Quendrel, Version 1.0"])
        self.assertEqual(dialog["items"][3]["title"], "OK")

    def test_about_string(self):
        block = Reader(self.resource(RT_STRING, 101 // 16 + 1))
        for _ in range(101 % 16):
            block.at += 2 + 2 * block.take("H")
        length = block.take("H")
        self.assertEqual(block.data[block.at:block.at + 2 * length].decode("utf-16-le"), "&About Quendrel...")

    def test_icon_and_banner(self):
        group = self.resource(RT_GROUP_ICON, 128)
        _, kind, count = struct.unpack_from("<HHH", group, 0)
        self.assertEqual((kind, count), (1, 1))
        width, height, _, _, _, bits, _, icon_id = struct.unpack_from("<BBBBHHIH", group, 6)
        self.assertEqual((width, height, bits), (64, 64, 32))
        header = struct.unpack_from("<IiiHH", self.resource(RT_ICON, icon_id), 0)
        self.assertEqual(header, (40, 64, 128, 1, 32))
        size, width, height, planes, bits, compression = struct.unpack_from("<IiiHHI", self.resource(RT_BITMAP, 130))
        self.assertEqual((width, height, bits, compression), (300, 94, 24, 0))


if __name__ == "__main__":
    unittest.main()
