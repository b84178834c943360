#!/usr/bin/env python3
"""Packs the samples into samples/artpack.zip, the way art packs reach
people: one top folder holding the pictures, the capture, the tune and a
FILE_ID.DIZ. The same bytes come out at every run: the members in name
order, one fixed date, fixed modes, deflated at level 9.

usage: python3 samples/tools/make_pack.py   (Python 3, standard library only)"""
import os
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
SAMPLES = os.path.dirname(HERE)
PACK = os.path.join(SAMPLES, "artpack.zip")
FOLDER = "artpack"
DATE = (1996, 11, 2, 12, 0, 0)
MEMBERS = ["gallery.cap", "lantern.mod", "scroller.ans", "skyline.ans", "small40.ans", "sunrise.ans",
           "tall50.ans", "tune.ans", "welcome.ans"]
DIZ = (b"ansiscope samples pack\r\n"
       b"pictures, a capture and a tune,\r\n"
       b"all made by the project's own\r\n"
       b"scripts for its viewer\r\n")


def member(name, data):
    info = zipfile.ZipInfo(FOLDER + "/" + name, date_time=DATE)
    info.compress_type = zipfile.ZIP_DEFLATED
    info.create_system = 3  # Unix, so that the mode below counts
    info.external_attr = 0o100644 << 16
    return info, data


def main():
    entries = [member("FILE_ID.DIZ", DIZ)]
    for name in MEMBERS:
        with open(os.path.join(SAMPLES, name), "rb") as f:
            entries.append(member(name, f.read()))
    entries.sort(key=lambda entry: entry[0].filename)
    with zipfile.ZipFile(PACK, "w", compresslevel=9) as pack:
        for info, data in entries:
            pack.writestr(info, data, compresslevel=9)
    print("artpack.zip   %6d bytes, %d members" % (os.path.getsize(PACK), len(entries)))


if __name__ == "__main__":
    main()
