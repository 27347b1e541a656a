#pragma once
// Alpha-nearness candidates. An edge's alpha is what forcing it into a
// minimum spanning tree costs: its length less the longest edge on the
// tree's path between its ends. Edges of optimal routes have small alphas
// far more often than they are among the nearest few, so a short list
// ordered by alpha holds the route's edges with fewer entries.
//
// Everything runs over a sparse graph (each point's quadrant neighbours,
// both ways), so a spanning forest of it stands in for the tree. A spanning
// tree is what an open route relaxes to; for a closed tour it differs from
// the usual 1-tree only at the one node that 1-tree sets apart, so no node
// is set apart here, and the lists serve both kinds of route. A short
// subgradient ascent first moves node penalties pi so that the tree of the
// costs c(i, j) + pi(i) + pi(j) has fewer nodes of degree other than two,
// which brings it closer to a route; alphas are then taken in those costs.
#include <cstdint>
#include <vector>

#include "improve/SearchInternals.h"

// An undirected graph of N nodes; edge e joins U[e] and V[e] at Cost[e].
struct TAlphaGraph {
  int32_t N = 0;
  std::vector<int32_t> U, V;
  std::vector<double> Cost;
};

// The graph of every node's `pool` quadrant neighbours, each edge once.
TAlphaGraph NeighbourGraph(const TImproveData& data, int32_t pool, int32_t threads);

// Per edge: Cost[e] + pi[U[e]] + pi[V[e]] less the largest such cost on the
// path between its ends in a minimum spanning forest of g (0 for the
// forest's own edges). pi empty: all zero. The same for every minimum
// forest, so ties among the costs do not change it.
std::vector<double> EdgeAlphas(const TAlphaGraph& g, const std::vector<double>& pi);

// Node penalties after `iterations` steps of subgradient ascent on the
// spanning forest's degrees (all zero for 0 steps).
std::vector<double> AscentPenalties(const TAlphaGraph& g, int32_t iterations);

// AscentPenalties, but a graph of partsFrom nodes or more takes its ascent
// in two parts, on two threads when `threads` > 1: the ids split in half
// (ids are route positions, so each part is a run of the route), the edges
// between the parts left out of the ascent only. The parts depend on the
// size alone, so the penalties are the same on any number of threads.
std::vector<double> AscentPenaltiesInParts(const TAlphaGraph& g, int32_t iterations, int32_t partsFrom,
                                           int32_t threads);

// For every node `count` of its neighbours in g, by alpha, ties by Cost then
// id: N * count ids. Every node needs at least `count` neighbours.
std::vector<int32_t> AlphaCandidates(const TAlphaGraph& g, const std::vector<double>& alpha, int32_t count);
