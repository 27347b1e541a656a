#pragma once
// The route a run starts from and the ends it keeps: --from, --to (a node
// or free), closed or open; the first route from --initial-tour, a greedy
// route in an EXPLICIT matrix or the solver; and, last, a free end's cut.
#include <cstdint>

#include "app/route/Ends.h"
#include "app/route/Options.h"
#include "app/route/Summary.h"
#include "improve/Metric.h"

// The ends the settled options ask for, as 0-based node indices.
RouteEnds EndsFromOptions(const RouteOptions& options);

// The route's kind as the summary and stderr name it.
const char* RouteKindText(const RouteEnds& ends);

// Makes Route the run's first route, as a closed tour from the start when
// the ends are closed or free: --initial-tour's (already in Route), else a
// greedy one in RouteMatrix, else the solver's (solveSeconds is then its
// time); fills the summary's Start, K and StartSeconds. False when the
// solve ran out of memory (SolveError says so).
bool MakeStartRoute(const RouteOptions& options, const RouteEnds& ends, RunSummary& summary,
                    double& solveSeconds);

// --to free: cuts the closed tour in Route to the open path from the start
// whose end is free, judged in metric (or RouteMatrix). Nothing otherwise.
void CutRouteToFreeEnd(const RouteEnds& ends, EdgeMetric metric);
