#!/usr/bin/env python3
"""Registry settings that a Wine prefix needs to show Oravix as Windows would.

Windows' Chinese fonts are not there under Wine: a font asked for by one of
their names falls back to a Latin face and Chinese shows as boxes. They are
replaced by WenQuanYi (fonts-wqy-microhei); 宋体 by the Mono face, whose
half-width letters and spaces measure like 宋体's.

  python3 scripts/wine_prefix.py FILE   writes the settings as a .reg file for regedit
"""
import sys
from pathlib import Path

CJK = "WenQuanYi Micro Hei"
CJK_MONO = "WenQuanYi Micro Hei Mono"
FONT_REPLACEMENTS = {
    "微软雅黑": CJK, "Microsoft YaHei": CJK, "Microsoft YaHei UI": CJK,
    "宋体": CJK_MONO, "SimSun": CJK_MONO, "新宋体": CJK_MONO, "NSimSun": CJK_MONO,
    "黑体": CJK, "SimHei": CJK,
}


def reg_str(s: str) -> str:
    return '"' + s.replace("\\", "\\\\").replace('"', '\\"') + '"'


def font_lines() -> list[str]:
    return [r"[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]"] + [
        f"{reg_str(k)}={reg_str(v)}" for k, v in FONT_REPLACEMENTS.items()]


def write_reg(text: str, path: Path) -> None:
    # regedit reads UTF-16 .reg files with their BOM; that keeps Chinese names intact.
    path.write_bytes(("Windows Registry Editor Version 5.00\r\n\r\n" + text.replace("\n", "\r\n")).encode("utf-16"))


if __name__ == "__main__":
    write_reg("\n".join(font_lines()) + "\n", Path(sys.argv[1]))
