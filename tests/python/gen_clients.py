"""mirelta-gen's files in the hands of the programs people use.

Pythia 8 reads the Les Houches files of ZH -> mu mu H (also with ISR, energy
spread and beamstrahlung), ZZ -> c cbar mu mu, f fbar and t tbar (with the
decays and on shell), showers and hadronises
every event; pylhe parses them, pyhepmc the HepMC3 files; uproot and
RDataFrame (without the library) read the ROOT tree. Statistics: sigma of
mirelta-gen is that of mirelta-xsec for the same seed, and the unweighted
distributions of the Z mass and of cos(theta) of the Z agree with the
weighted histograms of mirelta-xsec.

    gen_clients.py <mirelta-gen> <mirelta-xsec> <work directory>
"""

import math
import os
import subprocess
import sys

import numpy as np
import pyhepmc
import pylhe
import showering
import uproot

GEN, XSEC, WORK = sys.argv[1:4]
os.makedirs(WORK, exist_ok=True)
SEED = "17"


def run(*args):
    done = subprocess.run(args, capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit(f"{' '.join(args)} failed ({done.returncode}):\n{done.stderr}")
    return done.stdout


def generate(name, process, channels, events, *extra, sqrts=250):
    path = os.path.join(WORK, name)
    cmd = [GEN, "-p", process, "-e", str(sqrts), "-N", str(events), "-s", SEED, "-o", path, *extra]
    if channels:
        cmd += ["-c", channels]
    run(*cmd)
    assert not [f for f in os.listdir(WORK) if ".incomplete" in f], "temporary files left behind"
    return path


def check_with_pylhe(path, events, resonances=True, equal_beams=False, sqrts=250.0):
    """Beams, weights, momentum balance; the decaying bosons as status-2 resonances."""
    lhe = pylhe.LHEFile.fromfile(path)
    beams = lhe.init.initInfo
    assert (beams.beamA, beams.beamB) == (11, -11), beams
    assert beams.energyA == beams.energyB == sqrts / 2, beams
    sigma = lhe.init.procInfo[0].xSection
    n, total, weights = 0, 0.0, {}
    for event in lhe.events:
        n += 1
        total += event.eventinfo.weight
        for key, value in event.weights.items():
            weights[key] = weights.get(key, 0.0) + value
        status = [int(p.status) for p in event.particles]
        assert status[:2] == [-1, -1] and (2 in status) == resonances and status[-1] == 1, status
        for component in ("e", "px", "py", "pz"):
            incoming = sum(getattr(p, component) for p in event.particles if p.status == -1)
            outgoing = sum(getattr(p, component) for p in event.particles if p.status == 1)
            assert abs(incoming - outgoing) < 1e-6, (component, incoming, outgoing)
    assert n == events, (n, events)
    assert math.isclose(total, sigma, rel_tol=1e-6), (total, sigma)
    assert set(weights) == {"eLpR", "eRpL"} | ({"eLpL", "eRpR"} if equal_beams else set()), weights
    print(f"pylhe: {path}: {n} events, sum of weights {total:.6g} pb = sigma {sigma:.6g} pb")
    return sigma


def check_top_decays(path):
    """t -> b W+ and tbar -> bbar W-: mothers, momenta and colour lines."""
    for event in pylhe.LHEFile.fromfile(path).events:
        particles = event.particles
        tops = [i for i, p in enumerate(particles) if abs(int(p.id)) == 6]
        assert [int(particles[i].id) for i in tops] == [6, -6] and all(particles[i].status == 2 for i in tops)
        for i in tops:
            top = particles[i]
            daughters = [p for p in particles if int(p.mother1) == i + 1]
            assert sorted(int(p.id) * int(top.id) // 6 for p in daughters) == [5, 24], [p.id for p in daughters]
            for component in ("e", "px", "py", "pz"):
                assert abs(sum(getattr(p, component) for p in daughters) - getattr(top, component)) < 1e-6
            b = next(p for p in daughters if abs(int(p.id)) == 5)
            assert (int(b.color1), int(b.color2)) == (int(top.color1), int(top.color2)) != (0, 0)
    print(f"pylhe: {path}: every top a status-2 resonance of its b and W, the b on the top's colour line")


def check_with_pyhepmc(path, events, polarisations):
    """HepMC3 as Key4hep's converters read it: run info, cross section, beam photons."""
    n, kinds = 0, set()
    with pyhepmc.open(path) as f:
        for event in f:
            n += 1
            run = event.run_info
            assert run.weight_names == ["nominal", "eLpR", "eRpL"], run.weight_names
            assert [t.name for t in run.tools] == ["mirelta-gen"], run.tools
            pol = tuple(float(str(run.attributes[k])) for k in ("beam_polarisation_electron",
                                                                 "beam_polarisation_positron"))
            assert pol == polarisations, pol
            sigma_pb = event.cross_section.xsec()
            assert sigma_pb > 0.0
            incoming = [p for p in event.particles if p.status == 4]
            final = [p for p in event.particles if p.status == 1]
            assert [p.pid for p in incoming] == [11, -11], [p.pid for p in incoming]
            for k in range(4):
                balance = sum(p.momentum[k] for p in incoming) - sum(p.momentum[k] for p in final)
                assert abs(balance) < 1e-6, (k, balance)
            for p in final:
                if p.pid == 22:
                    kinds.add(str(p.attributes["radiation"]))
    assert n == events, n
    assert kinds == {"isr", "beamstrahlung"}, kinds
    print(f"pyhepmc: {path}: {n} events, run info with weights, tool and polarisations, sigma = {sigma_pb:.6g} pb, "
          f"ISR and beamstrahlung photons named, four-momentum conserved")


def shower_with_pythia(path, events, sqrts=250.0):
    """Pythia 8 set up by the file's .cmnd alone showers every event as generated."""
    hadrons = own_isr = bosons = 0

    def count(pythia, _):
        nonlocal hadrons, own_isr, bosons
        event = pythia.event
        hadrons += sum(1 for i in range(event.size()) if event[i].isFinal() and event[i].isHadron())
        own_isr += any(41 <= abs(event[i].status()) <= 49 for i in range(event.size()))
        bosons += any(event[i].isFinal() and event[i].idAbs() in (6, 23, 24) for i in range(event.size()))

    pythia, showered, failed = showering.shower(path, events, count)
    info = pythia.infoPython()
    assert failed == 0 and showered == events, (path, showered, failed, events)
    assert own_isr == 0, (path, own_isr, "events with an initial-state shower of Pythia's own")
    assert bosons == 0, (path, bosons, "events with a t, Z or W left undecayed by Pythia")
    assert info.eCM() == sqrts, (path, info.eCM())
    sigma_pb = pylhe.LHEFile.fromfile(path).init.procInfo[0].xSection
    assert math.isclose(info.sigmaGen() * 1e9, sigma_pb, rel_tol=1e-9), (path, info.sigmaGen(), sigma_pb)
    print(f"pythia8: {path}: {showered} events showered and hadronised by its .cmnd alone, no failure, "
          f"no ISR of its own, eCM = {info.eCM()} GeV, sigmaGen = the file's sigma, "
          f"{hadrons / showered:.1f} hadrons per event")


def xsec_csv(process, channels, extra=()):
    cmd = [XSEC, "-p", process, "-e", "250", "-s", SEED, "--format", "csv", "--no-time", *extra]
    if channels:
        cmd += ["-c", channels]
    header, row = run(*cmd).strip().splitlines()[:2]
    values = dict(zip(header.split(","), row.split(",")))
    return float(values["sigma_fb"]), float(values["error_fb"])


def chi2_agreement(weighted, tree, variable, sigma_fb):
    contents, edges = weighted.to_numpy()
    errors = weighted.errors()
    values = tree[variable].array(library="np")
    counts, _ = np.histogram(values, bins=edges)
    scale = sigma_fb / len(values)
    # Pearson's chi2 over the bins that expect at least 10 events: the
    # variance of an unweighted bin is that of a Poisson count with the
    # expected mean, plus the error of the weighted estimate.
    expected = contents / scale
    mask = expected >= 10
    chi2 = np.sum((counts[mask] - expected[mask]) ** 2 /
                  (expected[mask] + (errors[mask] / scale) ** 2))
    ndf = int(mask.sum())
    z = (chi2 - ndf) / math.sqrt(2 * ndf)
    print(f"chi2 {variable}: {chi2:.1f} for {ndf} bins (z = {z:+.2f})")
    assert z < 4.0, (variable, chi2, ndf)


def compare_distributions(process, channels, events, variables):
    """Unweighted events against the weighted histograms of the calculator."""
    tree_path = generate(f"{process.lower()}.root", process, channels, events)
    hist_path = os.path.join(WORK, f"{process.lower()}_weighted.root")
    cmd = [XSEC, "-p", process, "-e", "250", "-s", "3", "-n", "400000", "-o", hist_path]
    run(*(cmd + (["-c", channels] if channels else [])))
    with uproot.open(tree_path) as f, uproot.open(hist_path) as h:
        tree = f["events"]
        assert tree.num_entries == events
        weights = tree["weight"].array(library="np")
        sigma_fb = f["run"]["sigma_pb"].array(library="np")[0] * 1000.0
        assert math.isclose(weights.sum() * 1000.0, sigma_fb, rel_tol=1e-9)
        for variable in variables:
            chi2_agreement(h[f"{process}_{variable}"], tree, variable, sigma_fb)
    return tree_path


def rdataframe_sum(path):
    """The weight sum through RDataFrame in a fresh Python without the library."""
    env = {k: v for k, v in os.environ.items() if k not in ("LD_LIBRARY_PATH", "ROOT_INCLUDE_PATH")}
    code = ("import ROOT; d = ROOT.RDataFrame('events', %r); "
            "print(d.Sum('weight').GetValue(), d.Count().GetValue(), d.Mean('m_Z').GetValue())" % path)
    out = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, env=env)
    assert out.returncode == 0, out.stderr
    total, count, mean = out.stdout.split()
    return float(total), int(count), float(mean)


def main():
    # Les Houches files for the shower.
    zh = generate("zh_mumuh.lhe", "ZH", "5", 2000)
    zz = generate("zz_ccmumu.lhe.gz", "ZZ", "8,5", 1000)
    sigma_zh_pb = check_with_pylhe(zh, 2000)
    check_with_pylhe(zz, 1000)
    shower_with_pythia(zh, 2000)
    shower_with_pythia(zz, 1000)
    # With each beam effect and all together: ISR photons, beamstrahlung
    # photons, incoming beams of other energies.
    for name, effects in (("isr", ["--isr", "--isr-collinear"]), ("isrpt", ["--isr", "--isr-pt"]), ("bs", ["--beamstrahlung", "ILC250"]),
                          ("spread", ["--energy-spread", "0.002"]),
                          ("all", ["--isr", "--energy-spread", "0.002", "--beamstrahlung", "ILC250"])):
        beams = generate(f"zh_{name}.lhe", "ZH", "5", 500, *effects)
        check_with_pylhe(beams, 500)
        shower_with_pythia(beams, 500)
    # Inclusive Z decays: every event names its channels, which are those of
    # its particles, and showers like any other.
    inclusive = generate("zz_inclusive.lhe", "ZZ", "", 300, "--inclusive")
    z_daughter = {1: 12, 2: 14, 3: 16, 4: 11, 5: 13, 6: 15, 7: 2, 8: 4, 9: 1, 10: 3, 11: 5}
    for event in pylhe.LHEFile.fromfile(inclusive).events:
        channels = [int(c) for c in event.attributes["channels"].split(",")]
        fermions = [abs(int(p.id)) for p in event.particles if p.status == 1 and int(p.id) > 0]
        assert fermions == [z_daughter[c] for c in channels], (channels, fermions)
    shower_with_pythia(inclusive, 300)
    # On-shell bosons (channel 0): final particles of the file at their mass,
    # which Pythia decays.
    for name, process, channels, bosons in (("zh_onshell.lhe", "ZH", "0", [23]), ("ww_onshell.lhe", "WW", "0,0", [-24, 24]),
                                            ("zz_onshell.lhe", "ZZ", "5,0", [23])):
        path = generate(name, process, channels, 300)
        check_with_pylhe(path, 300, resonances=process == "ZZ")
        for event in pylhe.LHEFile.fromfile(path).events:
            final = [p for p in event.particles if p.status == 1 and abs(int(p.id)) in (23, 24)]
            assert sorted(int(p.id) for p in final) == bosons, [p.id for p in final]
            assert all(abs(p.m - (91.188 if p.id == 23 else 80.01714525575129)) < 1e-6 for p in final), [p.m for p in final]
        shower_with_pythia(path, 300)
    # e+e- -> f fbar: quark pairs with their colour line, and Bhabha scattering.
    for name, channel in (("ff_bb.lhe", "11"), ("ff_ee.lhe", "4")):
        path = generate(name, "FF", channel, 300)
        check_with_pylhe(path, 300, resonances=False, equal_beams=channel == "4")
        shower_with_pythia(path, 300)
    # e+e- -> t tbar at 500 GeV: each top a status-2 resonance decaying into
    # its b quark, which carries on its colour line, and its W; on shell, the
    # tops are final particles that Pythia decays.
    tt = generate("tt.lhe", "TT", "4,2", 300, sqrts=500)
    check_with_pylhe(tt, 300, sqrts=500.0)
    check_top_decays(tt)
    shower_with_pythia(tt, 300, sqrts=500.0)
    tt_onshell = generate("tt_onshell.lhe", "TT", "0,0", 300, sqrts=500)
    check_with_pylhe(tt_onshell, 300, resonances=False, sqrts=500.0)
    shower_with_pythia(tt_onshell, 300, sqrts=500.0)
    check_with_pyhepmc(generate("zh_all.hepmc", "ZH", "5", 500, "--isr", "--energy-spread", "0.002",
                                "--beamstrahlung", "ILC250"), 500, (-0.8, 0.3))

    # sigma: the generator integrates exactly as the calculator does.
    sigma, error = xsec_csv("ZH", "5")
    assert math.isclose(sigma_zh_pb * 1000.0, sigma, rel_tol=1e-9), (sigma_zh_pb, sigma, error)
    print(f"sigma(ZH -> mu mu H) = {sigma_zh_pb * 1000:.6g} fb from mirelta-gen, "
          f"{sigma:.6g} +- {error:.2g} fb from mirelta-xsec")

    # The ROOT tree, read by uproot and by RDataFrame; distributions against
    # the calculator's weighted histograms, for a process of one channel and
    # for processes whose points come from several (t-channel, fusion).
    tree_path = compare_distributions("ZH", "5", 40000, ("m_Z", "cos_ZH", "cos_Z"))
    with uproot.open(tree_path) as f:
        pdg = f["events"]["pdg"].array(library="np")
        assert all(list(p) == [11, -11, 23, 13, -13, 25] for p in pdg[:100])
    compare_distributions("ZZ", "4,5", 10000, ("m_Z1", "cos_ZZ", "cos_Z1"))
    compare_distributions("WW", "2,4", 10000, ("m_Wminus", "cos_WW", "cos_Wminus"))
    compare_distributions("NNH", "", 10000, ("m_nn", "cos_nnH", "cos_nn"))
    sigma_fb = uproot.open(tree_path)["run"]["sigma_pb"].array(library="np")[0] * 1000.0
    total, count, mean = rdataframe_sum(tree_path)
    assert count == 40000 and math.isclose(total * 1000.0, sigma_fb, rel_tol=1e-9), (total, count)
    assert 85.0 < mean < 97.0, mean
    print(f"RDataFrame: {count} rows, sum of weights {total:.6g} pb, mean m(Z) {mean:.3f} GeV")


if __name__ == "__main__":
    main()
