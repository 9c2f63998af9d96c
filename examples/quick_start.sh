#!/usr/bin/env bash
# A physicist's quick start: e+e- -> ZH -> mu mu H at 250 GeV with P = (-0.8, +0.3),
# ISR and the ILC250 beams, showered and hadronised by Pythia 8 into HepMC3, and its
# cross sections from Python. Run it in the checkout after scripts/run.sh; the README
# shows these lines, and the tests run them.
set -euo pipefail
source "${MIRELTA_VENV:-$HOME/.cache/mirelta/venv}/bin/activate"  # Python with ROOT, Pythia 8, pyhepmc
export PYTHONPATH=$PWD/build/python                                # the package mirelta
build/bin/mirelta-gen -p ZH -e 250 -c 5 --pol=-0.8,0.3 --isr --beamstrahlung ILC250 -N 1000 -o zh.lhe
python -m mirelta.shower zh.lhe -o zh.hepmc                        # zh.lhe.cmnd holds Pythia's settings
python - <<'END'
import pyhepmc, mirelta
with pyhepmc.open("zh.hepmc") as f:
    event = f.read()
for name in event.run_info.weight_names:  # nominal: the beams of the sample; eLpR, eRpL: fully polarised
    print(f"sigma({name}) = {1e3 * event.cross_section.xsec(name):.4g} +- {1e3 * event.cross_section.xsec_err(name):.2g} fb")
print(f"sigma at P = (+0.8, -0.3): {1e3 * mirelta.reweight('zh.lhe', None, (0.8, -0.3)).sum():.4g} fb")
END
