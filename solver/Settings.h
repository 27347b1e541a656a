#pragma once
// The one way a shell sets the solver's inputs: the window and the tool both
// go through these two routines, so that neither writes the module
// variables of Unit1.h by hand.
#include <cstdint>
#include <vector>

#include "solver/Unit1.h"

// The portable counter's ticks a second (SolverHooks.ReadCounter's default
// counts nanoseconds); a shell that keeps that counter uses this frequency.
constexpr int64_t SteadyCounterFrequency = 1000000000;

// Everything of a solve's set-up except the nodes, one field per variable.
struct SolverSettings {
  int32_t Groups = 0;            // GroupCount
  int32_t Threads = 0;           // SolverThreads
  int64_t CounterFrequency = 0;  // CounterFrequency: ticks a second of Hooks.ReadCounter
  SolverPlatform Hooks{};        // SolverHooks
};

// The settings in force: a shell changes the fields it owns and applies.
SolverSettings CurrentSolverSettings();
// Sets GroupCount, SolverThreads, CounterFrequency and SolverHooks.
void ApplySolverSettings(const SolverSettings& settings);

// Makes nodes the solver's node set: Nodes and NodeCount together.
void UseSolverNodes(std::vector<TNode>&& nodes);
