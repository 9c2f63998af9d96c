"""The Les Houches files of mirelta-gen, read in one pass and checked whole:
a file cut inside an event, or without its closing tag, is refused."""

import gzip
import html
import math
import re

import numpy as np

_WGT = re.compile(r'<wgt\s+id="([^"]*)"\s*>\s*([^<\s]+)\s*</wgt>')
_WEIGHT_ID = re.compile(r'<weight\s+id="([^"]*)"')
_GENERATOR = re.compile(r'<generator\s+name="([^"]*)"(?:\s+version="([^"]*)")?')


class DamagedFile(ValueError):
    """An event file that is not complete or not what it claims to be."""


class LesHouchesFile:
    """A .lhe or .lhe.gz file of mirelta-gen: its <mirelta> header block,
    sigma and its error (pb) from the init block, the names of its weights
    (`nominal`, the events' XWGTUP, then those of <initrwgt> in order) and
    every event's weights, weights[event, name], and the generator's name
    and version."""

    def __init__(self, path):
        self.path = path
        self.header = ""
        self.sigma = self.error = None
        self.weighting_strategy = 3  # IDWTUP: 3 unit weights, 4 weights whose mean is sigma
        self.weight_names = ["nominal"]
        self.generator = ("unknown", "")  # name and version of the init block's <generator>
        opener = gzip.open if path.endswith(".gz") else open
        try:
            with opener(path, "rt", encoding="utf-8", errors="replace") as f:
                rows = self._scan(f)
        except (OSError, EOFError) as e:  # a gzip stream cut short among them
            raise DamagedFile(f"{path}: cannot be read ({e})") from None
        self.weights = np.array(rows, dtype=np.float64).reshape(len(rows), len(self.weight_names))

    @property
    def events(self):
        return self.weights.shape[0]

    def _scan(self, lines):
        rows, init, block, row = [], [], [], None
        state, closed = "outside", False
        for line in lines:
            text = line.strip()
            if state == "event":
                if text == "</event>":
                    rows.append(self._complete(row, len(rows)))
                    state = "outside"
                elif "nominal" not in row:
                    row["nominal"] = self._field(text, 2, "event weight")
                else:
                    for name, value in _WGT.findall(text):
                        row[name] = self._number(value, f"weight {name}")
            elif text.startswith("<event"):
                if closed:
                    raise DamagedFile(f"{self.path}: an event after </LesHouchesEvents>")
                state, row = "event", {}
            elif state == "mirelta":
                if text == "</mirelta>":
                    state, self.header = "outside", html.unescape("\n".join(block))
                else:
                    block.append(line.rstrip("\n"))
            elif state == "init":
                if text.startswith("</init>"):
                    state = "outside"
                elif _GENERATOR.match(text):
                    name, version = _GENERATOR.match(text).groups()
                    self.generator = (html.unescape(name), html.unescape(version or ""))
                else:
                    init.append(text)
            elif text == "<mirelta>":
                state = "mirelta"
            elif text.startswith("<init>"):
                state = "init"
            elif text.startswith("<weight "):
                self.weight_names += _WEIGHT_ID.findall(text)
            elif text.startswith("</LesHouchesEvents>"):
                closed = True
        if state != "outside":
            raise DamagedFile(f"{self.path}: the file ends inside {'an event' if state == 'event' else 'its ' + state}"
                              " (cut short?)")
        if not closed:
            raise DamagedFile(f"{self.path}: no closing </LesHouchesEvents> (cut short?)")
        if len(init) < 2:
            raise DamagedFile(f"{self.path}: no init block")
        self.weighting_strategy = int(self._field(init[0], 8, "IDWTUP of the init block"))
        self.sigma = self._field(init[1], 0, "sigma of the init block")
        self.error = self._field(init[1], 1, "error of the init block")
        return rows

    def _complete(self, row, index):
        missing = [n for n in self.weight_names if n not in row]
        if missing:
            raise DamagedFile(f"{self.path}: event {index + 1} has no weight {missing[0]}")
        return [row[n] for n in self.weight_names]

    def _field(self, line, k, what):
        fields = line.split()
        if len(fields) <= k:
            raise DamagedFile(f"{self.path}: no {what} in {line!r}")
        return self._number(fields[k], what)

    def _number(self, text, what):
        try:
            value = float(text)
        except ValueError:
            value = math.nan
        if not math.isfinite(value):
            raise DamagedFile(f"{self.path}: {what} {text!r} is not a finite number")
        return value
