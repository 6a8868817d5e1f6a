#!/usr/bin/env python3
"""Writes the writer's 15 character width tables (".ftb") from AFM metrics.

The URW base35 fonts are metric-compatible with the standard PDF core fonts,
so their AFM widths are the widths a viewer uses for the fonts the writer
names without embedding. Text fonts are indexed in WinAnsi code order (the
encoding the writer declares); Symbol and ZapfDingbats in their built-in code
order. The barcode table gives every printable code one fixed width, since a
barcode font draws each character as an equally wide piece of the symbol.

usage: make_width_tables.py AFM_DIR OUT_DIR
"""
import os
import sys

TEXT_FONTS = {
    "courier": "NimbusMonoPS-Regular", "courierb": "NimbusMonoPS-Bold",
    "courieri": "NimbusMonoPS-Italic", "courierbi": "NimbusMonoPS-BoldItalic",
    "helvetica": "NimbusSans-Regular", "helveticab": "NimbusSans-Bold",
    "helveticai": "NimbusSans-Italic", "helveticabi": "NimbusSans-BoldItalic",
    "times": "NimbusRoman-Regular", "timesb": "NimbusRoman-Bold",
    "timesi": "NimbusRoman-Italic", "timesbi": "NimbusRoman-BoldItalic",
}
BUILTIN_FONTS = {"symbol": "StandardSymbolsPS", "zapfdingbats": "D050000L"}
BARCODE_WIDTH = 700

ASCII_NAMES = (
    "space exclam quotedbl numbersign dollar percent ampersand quotesingle "
    "parenleft parenright asterisk plus comma hyphen period slash zero one two "
    "three four five six seven eight nine colon semicolon less equal greater "
    "question at A B C D E F G H I J K L M N O P Q R S T U V W X Y Z "
    "bracketleft backslash bracketright asciicircum underscore grave a b c d e "
    "f g h i j k l m n o p q r s t u v w x y z braceleft bar braceright "
    "asciitilde").split()
HIGH_NAMES = (
    "Euro - quotesinglbase florin quotedblbase ellipsis dagger daggerdbl "
    "circumflex perthousand Scaron guilsinglleft OE - Zcaron - - quoteleft "
    "quoteright quotedblleft quotedblright bullet endash emdash tilde trademark "
    "scaron guilsinglright oe - zcaron Ydieresis space exclamdown cent sterling "
    "currency yen brokenbar section dieresis copyright ordfeminine "
    "guillemotleft logicalnot hyphen registered macron degree plusminus "
    "twosuperior threesuperior acute mu paragraph periodcentered cedilla "
    "onesuperior ordmasculine guillemotright onequarter onehalf threequarters "
    "questiondown Agrave Aacute Acircumflex Atilde Adieresis Aring AE Ccedilla "
    "Egrave Eacute Ecircumflex Edieresis Igrave Iacute Icircumflex Idieresis "
    "Eth Ntilde Ograve Oacute Ocircumflex Otilde Odieresis multiply Oslash "
    "Ugrave Uacute Ucircumflex Udieresis Yacute Thorn germandbls agrave aacute "
    "acircumflex atilde adieresis aring ae ccedilla egrave eacute ecircumflex "
    "edieresis igrave iacute icircumflex idieresis eth ntilde ograve oacute "
    "ocircumflex otilde odieresis divide oslash ugrave uacute ucircumflex "
    "udieresis yacute thorn ydieresis").split()


def win_ansi_names():
    names = [None] * 256
    for i, n in enumerate(ASCII_NAMES):
        names[32 + i] = n
    for i, n in enumerate(HIGH_NAMES):
        names[128 + i] = None if n == "-" else n
    return names


def read_afm(path):
    """(widths by glyph name, widths by built-in code)."""
    by_name, by_code = {}, {}
    with open(path, encoding="latin-1") as f:
        for line in f:
            if not line.startswith("C "):
                continue
            fields = {}
            for part in line.split(";"):
                words = part.split()
                if len(words) >= 2:
                    fields[words[0]] = words[1]
            width = int(round(float(fields["WX"])))
            by_name[fields["N"]] = width
            code = int(fields["C"])
            if 0 <= code <= 255:
                by_code[code] = width
    return by_name, by_code


def write_table(path, widths):
    lines = ["*=>0"]
    lines += ["chr(%d)=>%d" % (code, w) for code, w in enumerate(widths) if w]
    tmp = path + ".tmp"
    with open(tmp, "w", newline="\n") as f:
        f.write("\n".join(lines) + "\n")
    os.replace(tmp, path)


def main():
    afm_dir, out_dir = sys.argv[1], sys.argv[2]
    os.makedirs(out_dir, exist_ok=True)
    names = win_ansi_names()
    for table, font in TEXT_FONTS.items():
        by_name, _ = read_afm(os.path.join(afm_dir, font + ".afm"))
        missing = [n for n in names if n and n not in by_name]
        if missing:
            sys.exit("%s: glyphs missing: %s" % (font, " ".join(missing)))
        # Viewers draw the codes WinAnsi leaves unused as a bullet.
        unused = by_name["bullet"]
        widths = [by_name[n] if n else (unused if code > 32 else 0)
                  for code, n in enumerate(names)]
        write_table(os.path.join(out_dir, table + ".ftb"), widths)
    for table, font in BUILTIN_FONTS.items():
        _, by_code = read_afm(os.path.join(afm_dir, font + ".afm"))
        write_table(os.path.join(out_dir, table + ".ftb"),
                    [by_code.get(code, 0) for code in range(256)])
    write_table(os.path.join(out_dir, "ean.ftb"),
                [BARCODE_WIDTH if 32 <= code <= 126 else 0 for code in range(256)])


if __name__ == "__main__":
    main()
