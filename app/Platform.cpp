#include "app/Platform.h"

#include "picture/Picture.h"
#include "solver/Unit1.h"

PlatformOperations Platform = {};

void UsePlatform(const PlatformOperations& Operations) {
  Platform = Operations;
  SolverHooks.ReadCounter = Operations.ReadCounter;
  SolverHooks.ReportSolved = Operations.ReportSolved;
  PictureHooks.CreateBits = Operations.CreatePictureBits;
}
