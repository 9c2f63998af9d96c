// The Z table from the interpreter, with no #include and no library load.
int zboson_table()
{
   GENPDTZBoson z;
   z.DebugPrint("");
   int ok = z.GetEntries() == 11 && TMath::Abs(z.GetWidth() - 2.5095) < 1e-3;
   std::cout << "modes " << z.GetEntries() << " width " << z.GetWidth() << std::endl;
   return ok ? 0 : 1;
}
