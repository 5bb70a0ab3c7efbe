#!/usr/bin/env python3
"""Builds assets/mac_lookup_table.txt, the MAC vendor table the program embeds.

Source: the npm package "oui-data", which republishes the IEEE registries as
one JSON object (package/index.json). Its keys are upper-case hex prefixes:
6 digits for MA-L, 7 for MA-M and 9 for MA-S; values are the organisation
name followed by its address lines, joined by "\\n". Only the MA-L entries
(6-digit keys) are used, and of each only the organisation name.

Why not Debian's ieee-data: its copy of the registry is too old; it lacks
current assignments such as 28:6F:B9 (Nokia Shanghai Bell), 84:D7:DE (Huawei)
and E8:9C:25 (ASUSTek), which are common in today's home networks.

Getting the input (npm only, no other download):
    cd /tmp && npm pack oui-data@2.1.9 && tar xzf oui-data-2.1.9.tgz
    python3 tools/make_vendor_table.py /tmp/package/index.json

Output format (read by src/results/vendor_table.cpp):
  - Windows-1250, LF line ends, no byte-order mark; characters the code page
    lacks become "?";
  - header "MAC (OUI)<Tab>Producent<Tab>Urządzenie prawdopodobne";
  - one "XX:XX:XX<Tab>organisation<Tab>hint" line per prefix, sorted by
    prefix; the hint is often empty and the line then ends with the Tab.
The hint depends on the organisation name alone (HINT_RULES below), so every
line of one organisation carries the same hint.

The package name, its version and the run date are printed and written to
assets/mac_lookup_table.source beside the table. Python 3 standard library only.
"""

import argparse
import datetime
import json
import os
import re
import sys
import unicodedata

HEADER = "MAC (OUI)\tProducent\tUrządzenie prawdopodobne"

# (hint, patterns). Patterns are matched case-insensitively against the
# start of the organisation name. A name may match at most one rule; the
# build stops when two rules claim the same name.
HINT_RULES = [
    ("Smartphone, modem, router", [r"huawei\b"]),
    ("Router, switch", [r"cisco\b", r"juniper networks\b", r"extreme networks\b",
                        r"brocade communications\b"]),
    ("MacBook, iPhone, iPad", [r"apple,? inc\b", r"apple computer\b"]),
    ("Smartphone, tablet", [r"samsung electronics\b"]),
    ("Karta Wi-Fi, laptop", [r"intel (corporate|corporation|wireless)\b"]),
    ("Smartphone, router", [r"zte corporation\b"]),
    ("Router, modem", [r"nokia\b"]),
    ("Laptop, drukarka", [r"hewlett[ -]packard\b", r"hp inc\b"]),
    ("ESP8266, ESP32", [r"espressif\b", r"murata manufacturing\b",
                        r"compal (information|electronics|communications)\b"]),
    ("Smart Home, Smartphone", [r"(beijing )?xiaomi\b"]),
    ("Modem, router", [r"sagemcom\b", r"adb (broadband|italia)\b", r"arcadyan\b",
                       r"sercomm\b", r"avm (audiovisuelles|gmbh)\b", r"zyxel\b",
                       r"askey computer\b", r"hitron technolog", r"ubee interactive\b",
                       r"compal broadband\b", r"vantiva\b"]),
    ("Smart TV", [r"lg elect(ro|or)nics\b", r"lg innotek\b", r"technicolor\b",
                  r"thomson\b(?! csf)"]),
    ("Router, AP, Smart Plug", [r"tp-link\b"]),
    ("Modem światłowodowy", [r"(wuhan )?fiberhome\b"]),
    ("Laptop", [r"dell\b"]),
    ("ESP32", [r"hon hai\b", r"foxconn\b"]),
    ("PlayStation, Xperia", [r"sony\b(?! tektronix)"]),
    ("Nintendo Switch, 3DS, Wii", [r"nintendo\b"]),
    ("Router, laptop", [r"asustek\b", r"asus\b"]),
    ("Nest, Chromecast, Pixel", [r"google\b", r"nest labs\b"]),
    ("Wi-Fi/Bluetooth moduł", [r"azurewave\b"]),
    ("Elektronika użytkowa", [r"lite-?on\b"]),
    ("Drukarka", [r"canon\b"]),
    ("Maszyna wirtualna", [r"oracle\b", r"vmware\b"]),
    ("Audio, Smart Home", [r"bose corporation\b"]),
    ("Home Assistant Box", [r"raspberry pi\b"]),
    ("Multimedia, TV box", [r"sunplus\b"]),
    ("NAS, kamera IP", [r"synology\b"]),
]

_COMPILED = [(hint, [re.compile(p, re.IGNORECASE) for p in pats]) for hint, pats in HINT_RULES]


def hint_for(name):
    hits = [hint for hint, pats in _COMPILED if any(p.match(name) for p in pats)]
    if len(hits) > 1:
        raise SystemExit("organisation %r matches several hints: %r" % (name, hits))
    return hits[0] if hits else ""


def clean_name(raw):
    # NFC first so decomposed accents can still land on a Windows-1250
    # letter; invisible format characters (zero-width space) carry nothing.
    name = unicodedata.normalize("NFC", raw.split("\n", 1)[0])
    name = "".join(ch for ch in name if unicodedata.category(ch) != "Cf")
    # Full-width punctuation ("，", "（") has a plain ASCII twin.
    name = "".join(chr(ord(ch) - 0xFEE0) if 0xFF01 <= ord(ch) <= 0xFF5E else ch for ch in name)
    name = name.replace("\t", " ").replace("\r", " ")
    return name.strip()


def read_package_info(index_path):
    pkg = os.path.join(os.path.dirname(os.path.abspath(index_path)), "package.json")
    try:
        with open(pkg, encoding="utf-8") as f:
            meta = json.load(f)
        return meta.get("name", "oui-data"), meta.get("version", "unknown")
    except (OSError, ValueError):
        return "oui-data", "unknown"


def build_lines(registry):
    rows = []
    for key, value in registry.items():
        if len(key) != 6 or not re.fullmatch(r"[0-9A-Fa-f]{6}", key):
            continue  # MA-M / MA-S sub-blocks
        k = key.upper()
        prefix = "%s:%s:%s" % (k[0:2], k[2:4], k[4:6])
        name = clean_name(value)
        rows.append((prefix, name, hint_for(name)))
    rows.sort()
    prefixes = [r[0] for r in rows]
    if len(set(prefixes)) != len(prefixes):
        raise SystemExit("duplicate prefixes in the registry")
    return rows


def encode_table(rows):
    text = HEADER + "\n" + "".join("%s\t%s\t%s\n" % r for r in rows)
    return text.encode("cp1250", errors="replace")


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__.split("\n", 1)[0])
    ap.add_argument("index_json", help="package/index.json of the oui-data npm package")
    ap.add_argument("--assets", default=os.path.join(here, "..", "assets"),
                    help="output folder (default: the repository's assets/)")
    ap.add_argument("--package", help="package name to record (default: from package.json)")
    ap.add_argument("--version", help="package version to record (default: from package.json)")
    args = ap.parse_args(argv)

    pkg_name, pkg_version = read_package_info(args.index_json)
    pkg_name = args.package or pkg_name
    pkg_version = args.version or pkg_version
    today = datetime.date.today().isoformat()

    with open(args.index_json, encoding="utf-8") as f:
        registry = json.load(f)
    rows = build_lines(registry)

    # The hint must follow the name as written to the file, too.
    seen = {}
    encoded = []
    for prefix, name, hint in rows:
        ename = name.encode("cp1250", errors="replace")
        if seen.setdefault(ename, hint) != hint:
            raise SystemExit("organisation %r carries two hints" % name)
        encoded.append(ename)

    data = encode_table(rows)
    out = os.path.normpath(os.path.join(args.assets, "mac_lookup_table.txt"))
    with open(out, "wb") as f:
        f.write(data)

    hinted = sorted({n for n, h in seen.items() if h})
    summary = [
        "source: npm package %s %s (IEEE MA-L registry, organisation names only)" % (pkg_name, pkg_version),
        "generated: %s by tools/make_vendor_table.py" % today,
        "prefixes: %d" % len(rows),
        "organisations: %d, with a device hint: %d" % (len(seen), len(hinted)),
    ]
    with open(os.path.join(os.path.dirname(out), "mac_lookup_table.source"), "w",
              encoding="utf-8", newline="\n") as f:
        f.write("\n".join(summary) + "\n")
    print("\n".join(summary))
    print("written: %s (%d bytes)" % (out, len(data)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
