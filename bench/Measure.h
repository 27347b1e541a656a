#pragma once
// One measured run of one case, in a process of its own so that the peak
// resident size it reports is the case's alone. The result is one line of
// key=value fields on stdout for the table runner.
#include <string>

#include "bench/Cases.h"

// The fast solver (or the improver, the peer, save or load) with threads
// solver threads. withBaseLength: a peer run also reports the K = 13 route's
// length, after its own figures are taken.
int MeasureRun(const Case& c, int threads, bool withBaseLength);
// The plain solver on the case's node set.
int MeasurePlain(const Case& c);
// Whether this build has the route improver.
bool HaveImprove();
