// Uses ANL4DVector with no #include and no library load: the rootmap tells
// the interpreter where the class lives.
int anl4dvector()
{
   ANL4DVector a(10., 1., 2., 3.);
   ANL4DVector b(5., 0., 0., 3.);
   b.Lock();
   ANL4DVector sum = b + a;
   std::cout << "sum " << sum.E() << " " << sum.Px() << " " << sum.Py() << " " << sum.Pz()
             << " locked " << sum.IsLocked() << std::endl;
   std::cout << "mass2 " << b.GetMass2() << " mass " << b.GetMass() << " dot " << b * b << std::endl;
   std::cout << "index " << a(0) << " " << a(4) << " " << a(-1) << std::endl;
   b.DebugPrint("Detailed");
   TClass *cl = TClass::GetClass("ANL4DVector");
   std::cout << "class version " << cl->GetClassVersion() << " title " << cl->GetTitle() << std::endl;
   bool ok = sum.E() == 15. && sum.IsLocked() && b.GetMass() == 4. && b * b == 16. && a(4) == 10.;
   return ok ? 0 : 1;
}
