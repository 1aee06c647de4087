#!/usr/bin/env python3
"""The package managers' manifests of one build, from its SHA256SUMS: winget's three (version,
installer, default locale) of the installer and Scoop's of the zip. scripts/release.sh runs it;
the same build and SOURCE_DATE_EPOCH give the same bytes.

  manifests.py DIST VERSION DOWNLOAD_URL

DIST holds the build's SHA256SUMS; the manifests go there too (winget/manifests/..., oravix.json).
DOWNLOAD_URL is the folder the two files are downloaded from.
"""

import json
import os
import sys
import time
from pathlib import Path

IDENTIFIER = "Oravix.Oravix"
SCHEMA = "1.6.0"
SHORT_ZH = "定时关机、重启、注销或待机：到点、倒计时结束或某项工作完成时执行。"
SHORT_EN = "Shuts down, restarts, logs off or stands by at a clock time, after a countdown or when a job is done."


def winget_manifest(kind: str, version: str, body: list[str]) -> str:
    head = [f"# yaml-language-server: $schema=https://aka.ms/winget-manifest.{kind}.{SCHEMA}.schema.json",
            "# Written by scripts/release.sh from this build.", "",
            f"PackageIdentifier: {IDENTIFIER}", f"PackageVersion: {version}"]
    return "\n".join(head + body + [f"ManifestType: {kind}", f"ManifestVersion: {SCHEMA}", ""])


def main() -> None:
    dist, version, base = Path(sys.argv[1]), sys.argv[2], sys.argv[3].rstrip("/")
    zip_name, setup_name = f"oravix-{version}-win64.zip", f"oravix-{version}-setup.exe"
    sums = {name: digest for digest, name in
            (line.split("  ", 1) for line in (dist / "SHA256SUMS").read_text().splitlines())}
    date = time.strftime("%Y-%m-%d", time.gmtime(int(os.environ["SOURCE_DATE_EPOCH"])))

    winget = dist / "winget" / "manifests" / "o" / "Oravix" / "Oravix" / version
    winget.mkdir(parents=True)
    files = {
        f"{IDENTIFIER}.yaml": winget_manifest("version", version, ["DefaultLocale: zh-CN"]),
        f"{IDENTIFIER}.installer.yaml": winget_manifest("installer", version, [
            "InstallerLocale: zh-CN",
            "InstallerType: nullsoft",
            "Scope: user",
            "InstallModes:", "- interactive", "- silent", "- silentWithProgress",
            "InstallerSwitches:", "  Silent: /S", "  SilentWithProgress: /S",
            # The installer refuses while Oravix runs.
            "ExpectedReturnCodes:", "- InstallerReturnCode: 2", "  ReturnResponse: packageInUse",
            "UpgradeBehavior: install",
            # The name of the key the installer writes under HKCU\...\Uninstall.
            "ProductCode: Oravix",
            f"ReleaseDate: {date}",
            "Installers:",
            "- Architecture: x64",
            f"  InstallerUrl: {base}/{setup_name}",
            f"  InstallerSha256: {sums[setup_name].upper()}",
        ]),
        f"{IDENTIFIER}.locale.zh-CN.yaml": winget_manifest("defaultLocale", version, [
            "PackageLocale: zh-CN",
            "Publisher: Oravix",
            "PackageName: Oravix",
            "License: MIT",
            f"Copyright: Copyright © {date[:4]} Oravix 开发组",
            f"ShortDescription: {SHORT_ZH}",
            f"Description: {SHORT_EN} Installs for the current user, without administrator rights, "
            "and stays in the notification area.",
            "Moniker: oravix",
            "Tags:", "- shutdown", "- timer", "- 定时关机",
        ]),
    }
    for name, text in files.items():
        (winget / name).write_text(text, encoding="utf-8")

    scoop = {
        "version": version,
        "description": f"{SHORT_EN} {SHORT_ZH}",
        "homepage": "https://example.invalid/oravix",
        "license": "MIT",
        "url": f"{base}/{zip_name}",
        "hash": sums[zip_name],
        "bin": "oravix.exe",
        "shortcuts": [["oravix.exe", "Oravix"]],
    }
    (dist / "oravix.json").write_text(json.dumps(scoop, ensure_ascii=False, indent=4) + "\n", encoding="utf-8")


if __name__ == "__main__":
    main()
