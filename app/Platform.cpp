/*
 * Installs a platform table, then hands two of its calls to the solver's hooks and one to the
 * picture's, keeping other solver settings.
 */
#include "app/Platform.h"

#include "picture/Picture.h"
#include "solver/Settings.h"

PlatformOperations Platform = {};

void UsePlatform(const PlatformOperations& operations) {
  Platform = operations;
  SolverSettings settings = CurrentSolverSettings();
  settings.Hooks.ReadCounter = operations.ReadCounter;
  settings.Hooks.ReportSolved = operations.ReportSolved;
  ApplySolverSettings(settings);
  PictureHooks.CreateBits = operations.CreatePictureBits;
}
