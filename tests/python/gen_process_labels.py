"""mirelta-gen's events of a process string with labels.

e+ e- > j j is the sum of u u~, c c~, d d~ and s s~: its sigma is the sum of
the four that mirelta-xsec integrates one by one, each event carries one
quark pair of one flavour on one colour line, the flavours come in the
ratios of the four sigmas, the header names the four, and Pythia 8 showers
and hadronises every event.

    gen_process_labels.py <mirelta-gen> <mirelta-xsec> <work directory>
"""

import math

import pylhe

from gen_clients import generate, check_with_pylhe, shower_with_pythia, xsec_csv

LABEL = "e+ e- > j j"
FLAVOURS = {2: "u", 4: "c", 1: "d", 3: "s"}
EVENTS = 600


def flavour_counts(path):
    """The quark flavour of every event, each a q q~ pair on one colour line."""
    counts = dict.fromkeys(FLAVOURS, 0)
    for event in pylhe.LHEFile.fromfile(path).events:
        final = [p for p in event.particles if p.status == 1]
        codes = sorted(int(p.id) for p in final)
        assert len(final) == 2 and codes[0] == -codes[1] and codes[1] in FLAVOURS, codes
        quark, antiquark = sorted(final, key=lambda p: -p.id)
        assert quark.color1 > 0 and quark.color1 == antiquark.color2, event
        counts[codes[1]] += 1
    return counts


def main():
    path = generate("jj.lhe", LABEL, None, EVENTS, "-t", "2")
    sigma_pb = check_with_pylhe(path, EVENTS, resonances=False)
    lhe = pylhe.LHEFile.fromfile(path)
    error_pb = lhe.init.procInfo[0].error
    with open(path) as f:
        assert "u u~ + c c~ + d d~ + s s~" in f.read(20000), "the header names the subprocesses"

    sigmas = {q: xsec_csv(f"e+ e- > {n} {n}~", None, ("-n", "10000", "-t", "2")) for q, n in FLAVOURS.items()}
    total = sum(s for s, _ in sigmas.values())
    total_error = math.sqrt(sum(e * e for _, e in sigmas.values()))
    pull = (sigma_pb * 1e3 - total) / math.hypot(error_pb * 1e3, total_error)
    print(f"sigma: {LABEL} {sigma_pb * 1e3:.6g} fb, sum of its subprocesses {total:.6g} fb, pull {pull:.2f}")
    assert abs(pull) < 4., pull

    counts = flavour_counts(path)
    chi2 = sum((counts[q] - EVENTS * s / total) ** 2 / (EVENTS * s / total) for q, (s, _) in sigmas.items())
    print(f"flavours {counts}, expected {[round(EVENTS * s / total, 1) for s, _ in sigmas.values()]}, "
          f"chi2 {chi2:.2f} for 3 degrees of freedom")
    assert chi2 < 16.3, chi2  # a chance of 1e-3

    shower_with_pythia(path, EVENTS)


if __name__ == "__main__":
    main()
