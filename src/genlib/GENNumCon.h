#ifndef MIRELTA_GENNUMCON_H
#define MIRELTA_GENNUMCON_H
//*************************************************************************
//* GENNumCon
//*   Numerical constants, electroweak parameters and the table of the
//*   twelve fermions. The derived values are computed when the library is
//*   loaded, each from the ones above it. The electroweak inputs are
//*   alpha = 1/128, sin^2(theta_W) = 0.23 and m_Z; the W mass follows at
//*   tree level.
//*
//*   Fermion tables are indexed [type][isospin][generation]:
//*     type     0 = lepton, 1 = quark
//*     isospin  0 = upper member (T3 = +1/2), 1 = lower member (T3 = -1/2)
//*************************************************************************

#include "Rtypes.h"
#include "TMath.h"

// Numbers.
const Double_t kSqh    = TMath::Sqrt(0.5);   // sqrt(1/2)
const Double_t kPi     = TMath::Pi();        // pi
const Double_t k2Pi    = kPi + kPi;          // 2 pi
const Double_t k4Pi    = kPi * 4;            // 4 pi
const Double_t k8Pi    = kPi * 8;            // 8 pi
const Double_t kGeV2fb = 0.389379292e12;     // GeV^-2 -> fb

// Couplings and mixing.
const Double_t kAlpha   = 1. / 128.;                    // alpha used throughout
const Double_t kAlpha0  = 1. / 137.0359895;             // alpha at q^2 = 0
const Double_t kAlphaThomson = 1. / 137.035999;         // alpha at q^2 = 0 (CODATA), for initial-state radiation
const Double_t kAlphaS  = 0.1178;                       // alpha_s for QCD corrections to widths
const Double_t kSin2W   = 0.23;                         // sin^2(theta_W)
const Double_t kSinW    = TMath::Sqrt(kSin2W);          // sin(theta_W)
const Double_t kCos2W   = (1. + kSinW) * (1. - kSinW);  // cos^2(theta_W)
const Double_t kCosW    = TMath::Sqrt(kCos2W);          // cos(theta_W)
const Double_t kSinCosW = kSinW * kCosW;                // sin(theta_W) cos(theta_W)
const Double_t kGe      = TMath::Sqrt(kAlpha * k4Pi);   // positron charge e
const Double_t kGw      = kGe / kSinW;                  // SU(2) coupling g
const Double_t kGz      = kGw / kCosW;                  // Z coupling g/cos(theta_W)

// Masses [GeV].
const Double_t kM_e = 0.000510998902;  // electron mass in the matrix elements
const Double_t kM_z = 91.188;          // Z mass
const Double_t kM_w = kM_z * kCosW;    // W mass, tree-level relation

// The twelve fermions.
const Char_t *const kName[2][2][3] = {
   {{"nu_e", "nu_mu", "nu_tau"}, {"e", "mu", "tau"}},
   {{"up", "charm", "top"}, {"down", "strange", "bottom"}}};

const int kPID[2][2][3] = {   // PDG particle codes
   {{12, 14, 16}, {11, 13, 15}},
   {{2, 4, 6}, {1, 3, 5}}};

const double kChrg[2][2][3] = {   // electric charge [e]
   {{0., 0., 0.}, {-1., -1., -1.}},
   {{2. / 3., 2. / 3., 2. / 3.}, {-1. / 3., -1. / 3., -1. / 3.}}};

const double kMass[2][2][3] = {   // masses [GeV]
   {{0., 0., 0.}, {0.000511, 0.10566, 1.777}},
   {{0.04, 1.5, 175.0}, {0.04, 0.1, 4.7}}};

// |V_CKM|: [generation of the up-type quark][generation of the down-type quark].
const double kVkm[3][3] = {
   {0.975, 0.222, 0.01},
   {0.222, 0.974, 0.043},
   {0.01, 0.043, 0.999}};

#endif
