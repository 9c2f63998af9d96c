// Every process from the interpreter: no #include, no library load.
// Each is built, given its channels and one event made with the library's
// own two-body phase space, and evaluated.
int all_processes()
{
   // Daughters of q with masses m1, m2 at angles (c, phi) in q's helicity frame.
   auto decay = [](const ANL4DVector &q, double m1, double m2, double c, double phi, ANL4DVector &a, ANL4DVector &b) {
      GENPhase2 ph(q, m1 * m1, m2 * m2, GENFrame(), c, phi, 1);
      a = ph.GetFourMomentum(0);
      b = ph.GetFourMomentum(1);
   };
   const ANL4DVector cms(500., 0., 0., 0.);
   const double mz = 91.2, mh = 125.;
   ANL4DVector x1, x2, a[6], h[2];
   int failures = 0;
   std::vector<std::string> checked;
   auto check = [&](const char *name, double v) {
      std::cout << name << " " << v << std::endl;
      checked.push_back(name);
      if (!(v > 0.)) ++failures;
   };

   // f fbar (from a Z) + H, and f fbar f fbar from two Z bosons.
   decay(cms, mz, mh, 0.3, 0.4, x1, x2);
   decay(x1, 0., 0., -0.2, 1.0, a[0], a[1]);
   TLorentzVector fh[3] = {a[0], a[1], x2};
   decay(cms, mz, mz, 0.3, 0.4, x1, x2);
   decay(x1, 0., 0., -0.2, 1.0, a[0], a[1]);
   decay(x2, 0., 0., 0.7, -2.0, a[2], a[3]);
   TLorentzVector ffff[4] = {a[0], a[1], a[2], a[3]};
   // f fbar + H H with m(HH) = 300 GeV.
   decay(cms, mz, 300., 0.3, 0.4, x1, x2);
   decay(x1, 0., 0., -0.2, 1.0, a[0], a[1]);
   decay(x2, mh, mh, 0.5, 0.2, h[0], h[1]);
   TLorentzVector ffhh[4] = {a[0], a[1], h[0], h[1]};
   // (f fbar)(f fbar) from a ZZ system of mass 300 GeV, + H.
   decay(cms, 300., mh, 0.3, 0.4, x1, x2);
   ANL4DVector hz = x2;
   decay(x1, mz, mz, 0.1, 0.3, x1, x2);
   decay(x1, 0., 0., 0.2, 0.1, a[0], a[1]);
   decay(x2, 0., 0., -0.6, 2.1, a[2], a[3]);
   TLorentzVector ffffh[5] = {a[0], a[1], a[2], a[3], hz};
   // Three Z bosons, the first two forming a system of mass 300 GeV.
   decay(cms, 300., mz, 0.3, 0.4, x1, x2);
   decay(x2, 4.7, 4.7, 0.5, 0.5, a[4], a[5]);
   decay(x1, mz, mz, 0.1, 0.3, x1, x2);
   decay(x1, 0., 0., 0.2, 0.1, a[0], a[1]);
   decay(x2, 0., 0., -0.6, 2.1, a[2], a[3]);
   TLorentzVector six[6] = {a[0], a[1], a[2], a[3], a[4], a[5]};
   // A muon pair, and a top pair each decaying into b W, W -> f fbar.
   decay(cms, 0.10566, 0.10566, 0.3, 0.4, x1, x2);
   TLorentzVector ff[2] = {x1, x2};
   const double mt = 175., mw = 80.;
   ANL4DVector t[2], w[2];
   decay(cms, mt, mt, 0.3, 0.4, t[0], t[1]);
   decay(t[0], 4.7, mw, 0.1, 0.2, a[0], w[0]);
   decay(t[1], 4.7, mw, -0.4, 1.2, a[3], w[1]);
   decay(w[0], 0., 0., 0.5, 0.6, a[1], a[2]);
   decay(w[1], 0., 0., -0.2, 2.6, a[4], a[5]);
   TLorentzVector bwbw[6] = {a[0], a[1], a[2], a[3], a[4], a[5]};

   lcme::LCMEZH zh("zh", "ZH", 125., -0.8, 0.3);
   zh.SetZDecayMode(5);
   zh.SetMomentumFinal(fh);
   check("ZH", zh.GetMatrixElement2());

   lcme::LCMEZZ zz("zz", "ZZ", -0.8, 0.3, 0);
   zz.SetZDecayMode(4, 5);
   zz.SetMomentumFinal(ffff);
   check("ZZ", zz.GetMatrixElement2());

   lcme::LCMEWW ww("ww", "WW", -0.8, 0.3, 0);
   ww.SetWDecayMode(2, 1);
   ww.SetMomentumFinal(ffff);
   check("WW", ww.GetMatrixElement2());

   lcme::LCMENNH nnh("nnh", "NNH", 125., -0.8, 0.3);
   nnh.SetMomentumFinal(fh);
   check("NNH", nnh.GetMatrixElement2());

   lcme::LCMEEEH eeh("eeh", "EEH", 125., -0.8, 0.3);
   eeh.SetMomentumFinal(fh);
   check("EEH", eeh.GetMatrixElement2());

   lcme::LCMEEEZ eez("eez", "EEZ", -0.8, 0.3, kFALSE);
   eez.SetZDecayMode(5);
   eez.SetMomentumFinal(ffff);
   check("EEZ", eez.GetMatrixElement2());

   lcme::LCMEZHH zhh("zhh", "ZHH", 125., -0.8, 0.3);
   zhh.SetZDecayMode(5);
   zhh.SetMomentumFinal(ffhh);
   check("ZHH", zhh.GetMatrixElement2());

   lcme::LCMEZZH zzh("zzh", "ZZH", 125., -0.8, 0.3);
   zzh.SetZDecayMode(5, 4);
   zzh.SetMomentumFinal(ffffh);
   check("ZZH", zzh.GetMatrixElement2());

   lcme::LCMEZZZ zzz("zzz", "ZZZ", -0.8, 0.3);
   zzz.SetZDecayMode(4, 5, 11);
   zzz.SetMomentumFinal(six);
   check("ZZZ", zzz.GetMatrixElement2());

   lcme::LCMENNHH nnhh("nnhh", "NNHH", 125., -0.8, 0.3);
   nnhh.SetMomentumFinal(ffhh);
   check("NNHH", nnhh.GetMatrixElement2());

   lcme::LCMEFF mumu("ff", "FF", -0.8, 0.3);
   mumu.SetFermion(5);
   mumu.SetMomentumFinal(ff);
   check("FF", mumu.GetMatrixElement2());

   lcme::LCMETT tt("tt", "TT", -0.8, 0.3);
   tt.SetWDecayMode(4, 2);
   tt.SetMomentumFinal(bwbw);
   check("TT", tt.GetMatrixElement2());

   // The processes checked are the registry's, in its order, each of its
   // class.
   std::vector<std::string> registered;
   for (const lcme::ProcessEntry &e : lcme::Processes()) registered.push_back(e.name);
   if (checked != registered) {
      std::cout << "the processes checked are not the registry's" << std::endl;
      ++failures;
   }
   const lcme::ProcessEntry *entry = lcme::FindProcess("TT");
   if (!entry || std::string(entry->className) != tt.IsA()->GetName()) ++failures;

   return failures;
}
