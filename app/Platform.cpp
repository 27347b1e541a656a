#include "app/Platform.h"

#include "picture/Picture.h"
#include "solver/Unit1.h"

PlatformOperations Platform = {};

void UsePlatform(const PlatformOperations& operations) {
  Platform = operations;
  SolverHooks.ReadCounter = operations.ReadCounter;
  SolverHooks.ReportSolved = operations.ReportSolved;
  PictureHooks.CreateBits = operations.CreatePictureBits;
}
