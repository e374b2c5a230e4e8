"""The string package builder: sources in, an HII package list that reads back as written."""

import contextlib
import io
import os
import struct
import sys
import tempfile
import unittest
import uuid

TOOLS = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
REPO = os.path.dirname(TOOLS)
sys.path.insert(0, os.path.join(TOOLS, "strings"))

import build_strings  # noqa: E402

LANGUAGES = ["en-US", "fr-FR", "zh-cht", "chs", "ja-JP", "de-DE", "es-ES", "ru-RU", "ko-KR"]


def read_package_list(data):
    """Reads a package list the way the HII database does: {language: (name id, {id: text})}."""
    guid = uuid.UUID(bytes_le=data[:16])
    (length,) = struct.unpack_from("<I", data, 16)
    assert length == len(data), "package list length"
    languages = {}
    offset = 20
    while True:
        (header,) = struct.unpack_from("<I", data, offset)
        package_length, package_type = header & 0xFFFFFF, header >> 24
        if package_type == 0xDF:
            assert package_length == 4 and offset + 4 == len(data), "end package"
            return guid, languages
        assert package_type == 0x04, f"package type {package_type:#x}"
        package = data[offset:offset + package_length]
        header_size, info_offset = struct.unpack_from("<II", package, 4)
        assert package[12:44] == bytes(32), "language window"
        (name_id,) = struct.unpack_from("<H", package, 44)
        tag = package[46:package.index(b"\0", 46)].decode("ascii")
        assert header_size == 46 + len(tag) + 1
        languages[tag] = (name_id, read_blocks(package, info_offset))
        offset += package_length


def read_blocks(package, offset):
    strings = {}
    string_id = 1
    while True:
        block_type = package[offset]
        offset += 1
        if block_type == 0x00:
            assert offset == len(package), "SIBT_END ends the package"
            return strings
        if block_type == 0x14:
            end = offset
            while package[end:end + 2] != b"\0\0":
                end += 2
            strings[string_id] = package[offset:end].decode("utf-16-le")
            offset = end + 2
            string_id += 1
        elif block_type == 0x22:  # SIBT_SKIP1
            string_id += package[offset]
            offset += 1
        elif block_type == 0x21:  # SIBT_SKIP2
            string_id += struct.unpack_from("<H", package, offset)[0]
            offset += 2
        else:
            raise AssertionError(f"unexpected block {block_type:#x}")


class SourcesFixture(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)

    def write(self, tag, text):
        path = os.path.join(self.folder.name, tag + ".strings")
        with open(path, "w", encoding="utf-8") as source:
            source.write(text)
        return path

    def build(self, master, *translations):
        paths = [self.write("en-US", master)]
        paths += [self.write(tag, text) for tag, text in translations]
        return read_package_list(build_strings.package_list(build_strings.parse_all(paths)))


class TheDriverStrings(unittest.TestCase):
    def test_every_language_reads_back_with_its_own_name(self):
        paths = [os.path.join(REPO, "driver", "strings", tag + ".strings") for tag in LANGUAGES]
        guid, languages = read_package_list(
            build_strings.package_list(build_strings.parse_all(paths)))
        self.assertEqual(guid, build_strings.FOYER_STRINGS_PACKAGE_LIST_GUID)
        self.assertEqual(list(languages), LANGUAGES)
        own_names = {"en-US": "English", "fr-FR": "Français", "zh-cht": "繁體中文",
                     "chs": "简体中文", "ja-JP": "日本語", "de-DE": "Deutsch",
                     "es-ES": "Español", "ru-RU": "Русский", "ko-KR": "한국어"}
        english_ids = set(languages["en-US"][1])
        for tag, (name_id, strings) in languages.items():
            self.assertEqual(strings[name_id], own_names[tag])
            self.assertIn("%x.%02x.%04x", strings[4], tag)
            self.assertEqual(set(strings), english_ids, f"{tag} lacks a translation")
        self.assertEqual(languages["en-US"][1][4], "Version %x.%02x.%04x. Copyright (C) %04x Foyer")


class TheBoardStrings(unittest.TestCase):
    # Prompts that setup finds by their id: the default favourites and the live values.
    PINNED = [37, 39, 195, 499, 1188, 1742, 1807, 1810, 1811, 1814, 1817, 1833, 1906, 1909,
              1912, 1915, 1919, 1927, 1929, 1943, 1971, 1985, 2274, 2822]

    def test_every_language_has_every_string(self):
        paths = [os.path.join(REPO, "reference-board", "strings", tag + ".strings")
                 for tag in LANGUAGES]
        _, languages = read_package_list(
            build_strings.package_list(build_strings.parse_all(paths)))
        self.assertEqual(list(languages), LANGUAGES)
        english = languages["en-US"][1]
        for tag, (_, strings) in languages.items():
            self.assertEqual(set(strings), set(english), f"{tag} lacks a translation")
            self.assertTrue(all(strings.values()), f"{tag} has an empty string")
        for token in self.PINNED:
            self.assertIn(token, english)


class PackageLayout(SourcesFixture):
    def test_gaps_become_skips_and_a_missing_translation_is_absent(self):
        _, languages = self.build(
            'LanguageName = 2 "English"\nNear = 3 "near"\nFar = 700 "far"\nLast = 65535 "z"\n',
            ("de-DE", 'LanguageName = "Deutsch"\nFar = "weit"\n'))
        self.assertEqual(languages["en-US"], (2, {2: "English", 3: "near", 700: "far",
                                                  65535: "z"}))
        self.assertEqual(languages["de-DE"], (2, {2: "Deutsch", 700: "weit"}))

    def test_escapes_comments_and_continued_lines(self):
        _, languages = self.build(
            '# a comment\n'
            'LanguageName = 1 "English"  # the name\n'
            'Help = 7 "Enter: Select\\r\\n"\n'
            '         "Say \\"hi\\" \\\\ \\x1b[1;33;mbright"\n'
            '\n'
            'Hash = 8 "# not a comment"\n')
        strings = languages["en-US"][1]
        self.assertEqual(strings[7], 'Enter: Select\r\nSay "hi" \\ \\x1b[1;33;mbright')
        self.assertEqual(strings[8], "# not a comment")

    def test_header_names_every_token(self):
        master = self.write("en-US", 'LanguageName = 1 "English"\nVersionLine = 4 "v"\n')
        package = os.path.join(self.folder.name, "out", "strings.hpk")
        header = os.path.join(self.folder.name, "out", "driver", "string_tokens.h")
        self.assertEqual(build_strings.main(["--package", package, "--header", header, master]), 0)
        with open(header, encoding="utf-8") as generated:
            text = generated.read()
        self.assertIn("enum StringToken : uint16_t {", text)
        self.assertIn("kStrLanguageName = 1,", text)
        self.assertIn("kStrVersionLine  = 4,", text)
        self.assertIn("kFoyerStringsPackageListGuid", text)
        self.assertTrue(os.path.getsize(package) > 0)

    def test_layer_headings_split_the_headers(self):
        master = self.write("en-US", 'Stray = 9 "x"\n'  # under no heading: an error
                            '[browser]\nLanguageName = 1 "English"\nOk = 56 "Ok"\n'
                            '[post]\nBootMenuTitle = 78 "Boot"\n'
                            '[browser]\nCancel = 57 "Cancel"\n')
        translation = self.write("de-DE", 'LanguageName = "Deutsch"\nBootMenuTitle = "Start"\n')
        out = os.path.join(self.folder.name, "out")
        package = os.path.join(out, "strings.hpk")
        headers = [f"--layer-header={layer}={os.path.join(out, layer, 'string_tokens.h')}"
                   for layer in ("browser", "post", "gui")]
        errors = io.StringIO()
        with contextlib.redirect_stderr(errors):
            self.assertEqual(build_strings.main(["--package", package, *headers, master]), 1)
        self.assertIn("en-US.strings:1: Stray stands under no layer heading",
                      errors.getvalue())

        with open(master, encoding="utf-8") as source:
            lines = source.read().splitlines(keepends=True)
        with open(master, "w", encoding="utf-8") as source:
            source.writelines(lines[1:])
        self.assertEqual(build_strings.main(["--package", package, *headers, master,
                                             translation]), 0)
        texts = {}
        for layer in ("browser", "post", "gui"):
            with open(os.path.join(out, layer, "string_tokens.h"), encoding="utf-8") as header:
                texts[layer] = header.read()
        self.assertIn("enum BrowserStringToken : uint16_t {", texts["browser"])
        for name in ("kStrLanguageName", "kStrOk", "kStrCancel"):
            self.assertIn(name, texts["browser"])
        self.assertNotIn("kStrBootMenuTitle", texts["browser"])
        self.assertIn("kStrBootMenuTitle = 78,", texts["post"])
        self.assertNotIn("kStrOk", texts["post"])
        self.assertIn("enum GuiStringToken : uint16_t {\n\n};", texts["gui"])
        # The package list's GUID is defined once, in the first layer's header.
        self.assertIn("kFoyerStringsPackageListGuid", texts["browser"])
        self.assertNotIn("kFoyerStringsPackageListGuid", texts["post"] + texts["gui"])
        # Headings change no id: the package is that of the same strings without them.
        with open(package, "rb") as built:
            _, languages = read_package_list(built.read())
        self.assertEqual(languages["en-US"][1], {1: "English", 56: "Ok", 57: "Cancel",
                                                 78: "Boot"})
        self.assertEqual(languages["de-DE"][1], {1: "Deutsch", 78: "Start"})


class SourceFaults(SourcesFixture):
    MASTER = 'LanguageName = 1 "English"\nVersion = 4 "Version %x.%02x, %s"\n'

    def test_faults_name_the_file_and_line(self):
        cases = [
            # (what, master, translation or None, faulty file, line, message fragment)
            ("duplicate id", self.MASTER + 'Other = 4 "x"\n', None, "en-US", 3, "duplicate id 4"),
            ("duplicate name", self.MASTER + 'Version = 5 "x"\n', None, "en-US", 3,
             "duplicate name Version"),
            ("no id in master", self.MASTER + 'Other = "x"\n', None, "en-US", 3, "needs an id"),
            ("id zero", 'LanguageName = 0 "English"\n', None, "en-US", 1, "outside 1 to"),
            ("bad line", self.MASTER + "Other 5 x\n", None, "en-US", 3, "expected NAME"),
            ("bad name", self.MASTER + 'other = 5 "x"\n', None, "en-US", 3, "UpperCamelCase"),
            ("unknown escape", self.MASTER + 'Other = 5 "a\\tb"\n', None, "en-US", 3,
             "unknown escape \\t"),
            ("unterminated", self.MASTER + 'Other = 5 "abc\n', None, "en-US", 3, "unterminated"),
            ("text after string", self.MASTER + 'Other = 5 "a" b\n', None, "en-US", 3,
             "unexpected text"),
            ("stray continuation", '"x"\n' + self.MASTER, None, "en-US", 1, "continued string"),
            ("outside UCS-2", self.MASTER + 'Other = 5 "\U0001F600"\n', None, "en-US", 3,
             "outside UCS-2"),
            ("no language name", 'Version = 4 "v"\n', None, "en-US", 1, "LanguageName"),
            ("unknown name", self.MASTER, 'LanguageName = "Deutsch"\nMissing = "x"\n', "de-DE", 2,
             "Missing is not in en-US.strings"),
            ("id in translation", self.MASTER, 'LanguageName = 1 "Deutsch"\n', "de-DE", 1,
             "master file only"),
            ("directive dropped", self.MASTER,
             'LanguageName = "Deutsch"\n\nVersion = "Version %x.%02x"\n', "de-DE", 3,
             "%x %02x differ from en-US's %x %02x %s"),
            ("directives reordered", self.MASTER,
             'LanguageName = "Deutsch"\nVersion = "%s: Version %x.%02x"\n', "de-DE", 2,
             "format directives"),
            ("width changed", self.MASTER,
             'LanguageName = "Deutsch"\nVersion = "Version %x.%2x, %s"\n', "de-DE", 2,
             "format directives"),
            ("bad layer heading", "[Post]\n" + self.MASTER, None, "en-US", 1, "[layer]"),
            ("heading in translation", self.MASTER, '[post]\nLanguageName = "Deutsch"\n',
             "de-DE", 1, "master file only"),
            ("directive added", self.MASTER,
             'LanguageName = "Deutsch"\nVersion = "Version %x.%02x, %s %d"\n', "de-DE", 2,
             "format directives"),
        ]
        for what, master, translation, faulty, line, fragment in cases:
            with self.subTest(what):
                translations = [("de-DE", translation)] if translation is not None else []
                with self.assertRaises(build_strings.StringsError) as raised:
                    self.build(master, *translations)
                message = str(raised.exception)
                self.assertIn(f"{faulty}.strings:{line}: ", message)
                self.assertIn(fragment, message)

    def test_a_literal_percent_sign_is_no_directive(self):
        _, languages = self.build(
            'LanguageName = 1 "English"\nLoad = 5 "100%% at %d%%"\n',
            ("fr-FR", 'LanguageName = "Français"\nLoad = "%d%% sur 100%%"\n'))
        self.assertEqual(languages["fr-FR"][1][5], "%d%% sur 100%%")

    def test_main_reports_a_fault_and_writes_nothing(self):
        master = self.write("en-US", 'LanguageName = 1 "English"\nA = 1 "x"\n')
        package = os.path.join(self.folder.name, "strings.hpk")
        header = os.path.join(self.folder.name, "string_tokens.h")
        errors = io.StringIO()
        with contextlib.redirect_stderr(errors):
            code = build_strings.main(["--package", package, "--header", header, master])
        self.assertEqual(code, 1)
        self.assertIn("en-US.strings:2: duplicate id 1", errors.getvalue())
        self.assertFalse(os.path.exists(package) or os.path.exists(header))


if __name__ == "__main__":
    unittest.main()
