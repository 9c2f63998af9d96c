// A first look at Mirelta in ROOT's interpreter: build, add, lock, print and
// stream four-vectors. No #include and no gSystem->Load are needed: the
// library's rootmap tells ROOT where ANL4DVector lives.
//
//   root -l -b -q examples/fourvectors.C
void fourvectors()
{
   ANL4DVector mu1(45.6, 10.0, 20.0, 38.0);   // (E, px, py, pz) in GeV
   ANL4DVector mu2(45.6, -10.0, -20.0, -38.0);
   mu1.Lock();
   ANL4DVector z = mu1 + mu2;                 // the sum keeps mu1's lock flag
   std::cout << "Z candidate (locked: " << z.IsLocked() << "):" << std::endl;
   z.DebugPrint("Detailed");
   std::cout << "m(mu mu) = " << z.GetMass() << " GeV, p1.p2 = " << mu1 * mu2 << " GeV^2" << std::endl;

   TFile out("fourvectors.root", "RECREATE");
   z.Write("z");
   out.Close();
   TFile in("fourvectors.root");
   ANL4DVector *back = in.Get<ANL4DVector>("z");
   std::cout << "read back from fourvectors.root: E = " << back->E()
             << " GeV, locked: " << back->IsLocked() << std::endl;
   delete back;
}
