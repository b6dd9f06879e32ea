#!/usr/bin/env python3
"""Writes settings into a fresh settings store (the JSON file of the platform's
settings layer), for the demo.

    write-settings.py ROOT NAME=VALUE ...

NAME is a value of the product key Software\\Quorvane\\Marvessa, or
"SUBKEY\\NAME" for a value of one of its sub-keys. VALUE is a string (REG_SZ)
or "dword:N" (REG_DWORD).
"""
import json
import os
import sys

PRODUCT = "Software\\Quorvane\\Marvessa"


def main():
    root = sys.argv[1]
    os.makedirs(root, mode=0o700, exist_ok=True)
    hive = {}
    for assignment in sys.argv[2:]:
        name, value = assignment.split("=", 1)
        key = PRODUCT
        if "\\" in name:
            sub, name = name.rsplit("\\", 1)
            key = PRODUCT + "\\" + sub
        if value.startswith("dword:"):
            entry = {"type": "REG_DWORD", "data": int(value[6:])}
        else:
            entry = {"type": "REG_SZ", "data": value + "\u0000"}
        hive.setdefault(key, {})[name] = entry
    # Every key on the path exists.
    hive.setdefault(PRODUCT, {})
    path = os.path.join(root, "HKEY_LOCAL_MACHINE.json")
    with open(path, "w", encoding="utf-8") as out:
        json.dump(hive, out, indent=1)


if __name__ == "__main__":
    main()
