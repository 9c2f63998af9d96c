#ifndef MIRELTA_SMMODEL_H
#define MIRELTA_SMMODEL_H
//*************************************************************************
//* lcme::model: the particles and vertices of the Standard Model at tree
//*   level in unitary gauge, as the general processes use them.
//*
//*   Particles: the twelve fermions and their antiparticles, the photon,
//*   the Z, the W+ and W- and the Higgs, by PDG code and by the names of
//*   process strings ("mu-", "b~", "a", "w+", ...). No gluon: the processes
//*   are electroweak.
//*
//*   Vertices: every leg taken as outgoing, so that a vertex is a multiset
//*   of PDG codes whose charges and lepton and quark numbers add up to zero:
//*   f f~ a for charged fermions, f f~ z for all, the W couplings of the
//*   lepton doublets and of every quark pair with a non-zero CKM element,
//*   f f~ h for the massive fermions but the electron (the beams couple to
//*   no Higgs), W+ W- a and W+ W- z, the four-boson vertices W W W W,
//*   W W z z, W W a z and W W a a, and the Higgs vertices z z h, W W h,
//*   z z h h, W W h h, h h h and h h h h.
//*************************************************************************

#include <string>
#include <vector>

class GENSMParameters;

namespace lcme {
namespace model {

enum class Spin { kFermion, kVector, kScalar };

// One particle of the model.
struct Particle {
   int         pdg;       // PDG code
   const char *name;      // name in process strings
   Spin        spin;      // spin 1/2, 1 or 0
   int         charge3;   // electric charge in units of e/3
   int         lepton[3]; // electron, muon and tau numbers
   int         quark;     // quark number (three times the baryon number)

   bool IsQuark() const { return quark != 0; }
   bool IsFermion() const { return spin == Spin::kFermion; }
};

// The particle of a PDG code, or nullptr.
const Particle *FindParticle(int pdg);
// The particle of a process-string name, or nullptr.
const Particle *FindParticle(const std::string &name);
// The PDG code of the antiparticle (the same code for a, z and h).
int Antiparticle(int pdg);
// Every particle of the model, in the order of its table.
const std::vector<Particle> &Particles();

// The mass [GeV] of a particle in the parameter set: the set's for the
// bosons, the top, b, c and tau, the fermion tables' for the others, and the
// electron mass of the beams' spinors for the electron.
double Mass(int pdg, const GENSMParameters &parameters);

// One vertex: its legs as outgoing PDG codes, sorted.
struct Vertex {
   std::vector<int> legs;
};

// Every vertex of the model.
const std::vector<Vertex> &Vertices();
// The codes x that close the vertex {x, a, b} (three legs) or {x, a, b, c}
// (four legs), each once per vertex it closes.
const std::vector<int> &ClosingLegs(int a, int b);
const std::vector<int> &ClosingLegs(int a, int b, int c);

} // namespace model
} // namespace lcme

#endif
