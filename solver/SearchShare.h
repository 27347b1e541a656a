#pragma once
// One exact search on several threads.
//
// A large search is most of a solve's time, and at the end of a pass one
// search may run alone for minutes while the other threads idle. Every
// thread that joins it (a seat) runs the search's own setup, then walks the
// same tree of tries; each try of a search node with at least StealLeft
// free nodes left is taken by exactly one seat. A seat that runs out of
// work takes the first untaken try of the shallowest open node of another
// seat, walks down to it from the top and searches below it; after that it
// takes the next tries of the nodes on the way as long as no one else has.
//
// Routes stay those of the plain search. It records the first path, in the
// order of tries, whose total is the least. Each seat records into its own
// buffer and publishes what it records with its place in that order (the
// try indices of its path at the shared levels); the winner is the least
// total, and of equal totals the earliest place. A seat prunes only tries
// that cannot hold a path strictly better than a published one in that
// sense: against a path published from a place before its own, with the
// usual test (no completion strictly shorter), and against one from a place
// after its own, only completions strictly longer, which it gets by
// comparing with the next extended value above that length (a total is at
// least the next value above L exactly when it is more than L). A seat's
// own records are published before it moves to another place, and a seat
// that takes a try from another starts from the published best alone.
// Twins and dominated partial paths skip a try only in favour of one
// earlier in the order (SearchTwins.h), whoever searched it; the partial
// paths a seat keeps are forgotten when it jumps to another place, since
// that place may come before them.
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "solver/Workspace.h"

// Searches with at least this many free nodes are shared when there are
// threads to share them with: those too large to keep partial paths
// (SearchTwins.h), which a shared search does not (SearchShare.cpp says
// why); tests lower it.
extern int32_t ShareFrom;
// Search nodes with at least this many free nodes left give their tries
// out one by one; below it a seat keeps a whole subtree.
extern int32_t StealLeft;
// A helper joins a search only after its owner has walked this long; tests
// set it to 0.
extern int64_t JoinAfterMicroseconds;

struct SharedSearch;

// The searches of a pass that idle threads may join.
struct SearchPool {
  std::mutex Lock;
  std::condition_variable Changed;
  std::vector<std::shared_ptr<SharedSearch>> Open;
  int32_t Busy = 0;  // threads still working on segments of their own
};

// The hooks of the search (Search.cpp); each is a no-op or true when the
// search is not shared.
// At a search node of the given level with count free nodes left.
void EnterNode(SolverWorkspace& w, int32_t level, int32_t count);
// Whether this seat takes try i of the node at level (count free nodes left).
bool TakeTry(SolverWorkspace& w, int32_t level, int32_t count, int32_t i);
// After a walk from the top: whether there is another one (this seat has
// taken a try elsewhere), false once every seat has finished.
bool NextWalk(SolverWorkspace& w);
// After the walks: true when the search's result is settled (a seat
// recorded; the owner's target then holds the winner and w.BestLength its
// length) or this seat is a helper; false for the owner when no seat
// recorded, which then searches again alone.
bool EndWalks(SolverWorkspace& w, int32_t offset);
// Before a search without a first upper bound, which the owner runs alone:
// false for a helper, which leaves.
bool WalkAlone(SolverWorkspace& w);

// Orders w.Free between w.Path's two ends into target at offset as the
// plain search does, with other threads: those of w.Search.Pool when it is
// set, else w.InnerThreads of its own.
void RunSharedSearch(SolverWorkspace& w, inar& target, int32_t offset);
// An idle thread of a pass: joins the pool's searches until no thread has
// segments left and no search is open.
void HelpSearches(SearchPool& pool, SolverWorkspace& w);
