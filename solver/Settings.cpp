/*
 * Copies the solver's module variables into one struct and back, and takes over a node vector with
 * its count.
 */
#include "solver/Settings.h"

#include <utility>

SolverSettings CurrentSolverSettings() {
  SolverSettings settings;
  settings.Groups = GroupCount;
  settings.Threads = SolverThreads;
  settings.CounterFrequency = CounterFrequency;
  settings.Hooks = SolverHooks;
  return settings;
}

void ApplySolverSettings(const SolverSettings& settings) {
  // All four are overwritten: a SolverSettings built from scratch with Groups unset puts 0 in
  // GroupCount.
  GroupCount = settings.Groups;
  SolverThreads = settings.Threads;
  CounterFrequency = settings.CounterFrequency;
  SolverHooks = settings.Hooks;
}

void UseSolverNodes(std::vector<TNode>&& nodes) {
  // Counted before the move, after which the size of nodes is unspecified.
  const int32_t count = static_cast<int32_t>(nodes.size());
  Nodes = std::move(nodes);
  NodeCount = count;
}
