"""Event files whose names and arguments hold bytes no header may carry.

The output name has a byte that is no UTF-8 (0xff), a control character
(0x01) and the XML specials <&>, and a beamstrahlung spectrum file of the
same kind is read. The Les Houches files (plain and gzipped) must still be
well-formed XML that pylhe and Python's XML parser read, with the command
line written in printable text; uproot reads the ROOT file's run tree and
its title.

    gen_headers.py <mirelta-gen> <work directory>
"""

import gzip
import os
import subprocess
import sys
import xml.etree.ElementTree as ET

import pylhe
import uproot

GEN, WORK = sys.argv[1:3]
os.makedirs(WORK, exist_ok=True)
WORK = os.fsencode(WORK)
NAME = b"ev\xff\x01<&>"

spectrum = os.path.join(WORK, b"beams\xfe\x02.txt")
with open(spectrum, "wb") as f:
    f.write(b"mine\xff 0.5 2 -0.5\n")


def generate(ext):
    path = os.path.join(WORK, NAME + ext)
    done = subprocess.run([os.fsencode(GEN), b"-p", b"ZH", b"-e", b"250", b"-N", b"20", b"--precision", b"0.05",
                           b"--beamstrahlung", spectrum, b"-o", path], capture_output=True)
    assert done.returncode == 0, done.stderr
    return path


for ext, opener in ((b".lhe", open), (b".lhe.gz", gzip.open)):
    path = generate(ext)
    with opener(path, "rb") as f:
        raw = f.read()
    text = raw.decode("utf-8")  # every byte is UTF-8
    root = ET.fromstring(text)
    command = root.find("header/mirelta").text
    assert "$'" in command and "\\xff\\x01<&>" in command, command
    assert "beamstrahlung mine\\xff" in command, command
    lhe = pylhe.LHEFile.fromfile(os.fsdecode(path))
    assert sum(1 for _ in lhe.events) == 20
    print(f"{os.fsdecode(path)!r}: well-formed XML, 20 events read by pylhe")

path = generate(b".root")
with uproot.open(os.fsdecode(path)) as f:
    run = f["run"]
    assert run.num_entries == 1
    assert "\\xff\\x01<&>" in run.title, run.title
print(f"{os.fsdecode(path)!r}: the run tree and its printable title read by uproot")
