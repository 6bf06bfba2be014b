#!/usr/bin/python3
"""deterministic_zip.py OUT.zip FOLDER: zips FOLDER (as the zip's one top
folder) so that the same files always give the same bytes.

Entries are in sorted order, every one dated SOURCE_DATE_EPOCH (UTC), with
fixed permissions and no extra fields; nothing of the machine, the user, the
umask or the time of the run reaches the zip."""
import os
import sys
import time
import zipfile


def Entry(name, epoch, is_folder):
    # The zip format's DOS dates start in 1980.
    stamp = time.gmtime(max(epoch, 315532800))
    info = zipfile.ZipInfo(name, date_time=stamp[:6])
    info.create_system = 3  # Unix, so that the modes below are read
    info.external_attr = ((0o40755 if is_folder else 0o100644) << 16) | (0x10 if is_folder else 0)
    info.compress_type = zipfile.ZIP_STORED if is_folder else zipfile.ZIP_DEFLATED
    return info


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: deterministic_zip.py OUT.zip FOLDER")
    target, folder = sys.argv[1], sys.argv[2].rstrip("/")
    epoch = os.environ.get("SOURCE_DATE_EPOCH")
    if not epoch or not epoch.isdigit():
        sys.exit("deterministic_zip: SOURCE_DATE_EPOCH must be set to the commit's time (seconds)")
    top = os.path.basename(folder)
    names = sorted(os.listdir(folder))
    if any(os.path.isdir(os.path.join(folder, name)) for name in names):
        sys.exit("deterministic_zip: the package folder holds files only")
    with zipfile.ZipFile(target, "w") as archive:
        archive.writestr(Entry(top + "/", int(epoch), True), b"")
        for name in names:
            with open(os.path.join(folder, name), "rb") as f:
                archive.writestr(Entry(f"{top}/{name}", int(epoch), False), f.read(), compresslevel=9)


if __name__ == "__main__":
    main()
