#include "improve/TwoLevelList.h"

#include <algorithm>
#include <cmath>

void TwoLevelList::Init(const std::vector<int32_t>& order, int32_t groupSize) {
  const int32_t n = static_cast<int32_t>(order.size());
  Group = groupSize > 0 ? groupSize : std::max<int32_t>(8, static_cast<int32_t>(std::sqrt(double(n))));
  Blocks.clear();
  FreeBlocks.clear();
  Ring.clear();
  BlockOf.assign(n, 0);
  Idx.assign(n, 0);
  for (int32_t i = 0; i < n; i += Group) {
    const int32_t s = NewBlock();
    Block& block = Blocks[s];
    block.Items.assign(order.begin() + i, order.begin() + std::min(n, i + Group));
    block.Rank = static_cast<int32_t>(Ring.size());
    Ring.push_back(s);
    for (int32_t k = 0; k < static_cast<int32_t>(block.Items.size()); ++k) {
      BlockOf[block.Items[k]] = s;
      Idx[block.Items[k]] = k;
    }
  }
}

int32_t TwoLevelList::NewBlock() {
  if (!FreeBlocks.empty()) {
    const int32_t s = FreeBlocks.back();
    FreeBlocks.pop_back();
    Blocks[s] = Block{};
    return s;
  }
  Blocks.emplace_back();
  return static_cast<int32_t>(Blocks.size()) - 1;
}

void TwoLevelList::Rerank(int32_t fromRank) {
  for (int32_t r = fromRank; r < static_cast<int32_t>(Ring.size()); ++r) Blocks[Ring[r]].Rank = r;
}

// Reverses tour places from..to (from <= to) inside one block.
void TwoLevelList::ReverseInBlock(int32_t s, int32_t from, int32_t to) {
  Block& block = Blocks[s];
  const int32_t last = static_cast<int32_t>(block.Items.size()) - 1;
  int32_t i = block.Reversed ? last - to : from, j = block.Reversed ? last - from : to;
  for (; i < j; ++i, --j) {
    std::swap(block.Items[i], block.Items[j]);
    Idx[block.Items[i]] = i;
    Idx[block.Items[j]] = j;
  }
}

// Cuts block s before tour place `place` (0 < place < size); the smaller
// piece moves to a new block beside it.
void TwoLevelList::SplitAt(int32_t s, int32_t place) {
  const int32_t size = static_cast<int32_t>(Blocks[s].Items.size());
  const bool moveLeft = place <= size - place;
  const int32_t t = NewBlock();  // may reallocate Blocks
  Block& block = Blocks[s];
  Block& piece = Blocks[t];
  const int32_t from = moveLeft ? 0 : place, to = moveLeft ? place : size;  // tour places [from, to)
  piece.Items.reserve(to - from);
  for (int32_t p = from; p < to; ++p) {
    const int32_t id = block.Items[block.Reversed ? size - 1 - p : p];
    BlockOf[id] = t;
    Idx[id] = p - from;
    piece.Items.push_back(id);
  }
  // The moved places lie at one end of Items: the back when they are the
  // tour's end of an unreversed block or the tour's start of a reversed one.
  const bool atBack = moveLeft == block.Reversed;
  const int32_t kept = size - (to - from);
  if (atBack) {
    block.Items.resize(kept);
  } else {
    block.Items.erase(block.Items.begin(), block.Items.begin() + (size - kept));
    for (int32_t k = 0; k < kept; ++k) Idx[block.Items[k]] = k;
  }
  const int32_t rank = block.Rank + (moveLeft ? 0 : 1);
  Ring.insert(Ring.begin() + rank, t);
  Rerank(rank);
}

// Joins the block after s onto s, in tour order, unreversed.
void TwoLevelList::MergeWithNext(int32_t s) {
  const int32_t t = Ring[NextRank(Blocks[s].Rank)];
  if (t == s) return;
  Block& a = Blocks[s];
  Block& b = Blocks[t];
  if (a.Reversed) {
    std::reverse(a.Items.begin(), a.Items.end());
    a.Reversed = false;
    for (int32_t k = 0; k < static_cast<int32_t>(a.Items.size()); ++k) Idx[a.Items[k]] = k;
  }
  const int32_t bSize = static_cast<int32_t>(b.Items.size());
  for (int32_t p = 0; p < bSize; ++p) {
    const int32_t id = b.Items[b.Reversed ? bSize - 1 - p : p];
    BlockOf[id] = s;
    Idx[id] = static_cast<int32_t>(a.Items.size());
    a.Items.push_back(id);
  }
  const int32_t rank = b.Rank;
  b.Items = {};
  FreeBlocks.push_back(t);
  Ring.erase(Ring.begin() + rank);
  Rerank(rank);
}

// Merges the block of id with its smaller neighbour when it has shrunk
// below a quarter of Group (merging at half merged twice as often, for
// little shorter rings), and halves a block that merging made too long.
void TwoLevelList::Rebalance(int32_t id) {
  int32_t s = BlockOf[id];
  if (Ring.size() < 2 || static_cast<int32_t>(Blocks[s].Items.size()) * 4 >= Group) return;
  const int32_t before = Ring[PrevRank(Blocks[s].Rank)], after = Ring[NextRank(Blocks[s].Rank)];
  if (Blocks[before].Items.size() < Blocks[after].Items.size()) s = before;
  MergeWithNext(s);
  const int32_t size = static_cast<int32_t>(Blocks[s].Items.size());
  if (size > 2 * Group) SplitAt(s, size / 2);
}

// Reverses a path by swapping the ids in its first and last `count` places
// pairwise; the places, and so the blocks, stay as they are.
void TwoLevelList::SwapAlong(int32_t from, int32_t to, int32_t count) {
  int32_t fs = BlockOf[from], fp = Place(from), ts = BlockOf[to], tp = Place(to);
  auto slot = [this](int32_t s, int32_t place) -> int32_t& {
    Block& block = Blocks[s];
    return block.Items[block.Reversed ? static_cast<int32_t>(block.Items.size()) - 1 - place : place];
  };
  for (int32_t k = 0; k < count; ++k) {
    int32_t& a = slot(fs, fp);
    int32_t& b = slot(ts, tp);
    std::swap(a, b);
    std::swap(BlockOf[a], BlockOf[b]);
    std::swap(Idx[a], Idx[b]);
    if (++fp == static_cast<int32_t>(Blocks[fs].Items.size())) {
      fs = Ring[NextRank(Blocks[fs].Rank)];
      fp = 0;
    }
    if (--tp < 0) {
      ts = Ring[PrevRank(Blocks[ts].Rank)];
      tp = static_cast<int32_t>(Blocks[ts].Items.size()) - 1;
    }
  }
}

void TwoLevelList::Reverse(int32_t from, int32_t to) {
  if (from == to) return;
  const int32_t sf = BlockOf[from], st = BlockOf[to];
  if (sf == st) {
    const int32_t pf = Place(from), pt = Place(to);
    if (pf <= pt) {
      ReverseInBlock(sf, pf, pt);
    } else if (pt + 1 <= pf - 1) {
      // The path runs round the whole cycle; its complement lies inside.
      ReverseInBlock(sf, pt + 1, pf - 1);
    }
    return;
  }
  // A path of at most Group nodes: swap ids between its places instead of
  // cutting and joining blocks.
  int32_t length = static_cast<int32_t>(Blocks[sf].Items.size()) - Place(from);
  int32_t rank = NextRank(Blocks[sf].Rank);
  for (; rank != Blocks[st].Rank && length <= Group; rank = NextRank(rank))
    length += static_cast<int32_t>(Blocks[Ring[rank]].Items.size());
  if (rank == Blocks[st].Rank && length + Place(to) + 1 <= Group) {
    SwapAlong(from, to, (length + Place(to) + 1) / 2);
    return;
  }
  const int32_t outerBefore = Prev(from), outerAfter = Next(to);
  if (Place(from) != 0) SplitAt(BlockOf[from], Place(from));
  if (Place(to) != static_cast<int32_t>(Blocks[BlockOf[to]].Items.size()) - 1)
    SplitAt(BlockOf[to], Place(to) + 1);
  const int32_t ringSize = static_cast<int32_t>(Ring.size());
  int32_t first = Blocks[BlockOf[from]].Rank, last = Blocks[BlockOf[to]].Rank;
  int32_t count = last - first;
  if (count < 0) count += ringSize;
  count += 1;
  if (2 * count > ringSize) {
    // Reverse the other side of the cycle instead.
    first = NextRank(last);
    count = ringSize - count;
  }
  for (int32_t i = 0, j = count - 1; i <= j; ++i, --j) {
    const int32_t ri = (first + i) % ringSize, rj = (first + j) % ringSize;
    std::swap(Ring[ri], Ring[rj]);
    Blocks[Ring[ri]].Rank = ri;
    Blocks[Ring[rj]].Rank = rj;
    Blocks[Ring[ri]].Reversed = !Blocks[Ring[ri]].Reversed;
    if (ri != rj) Blocks[Ring[rj]].Reversed = !Blocks[Ring[rj]].Reversed;
  }
  for (const int32_t id : {from, to, outerBefore, outerAfter}) Rebalance(id);
}

std::vector<int32_t> TwoLevelList::Order(int32_t start) const {
  std::vector<int32_t> order;
  order.reserve(BlockOf.size());
  int32_t id = start;
  for (size_t i = 0; i < BlockOf.size(); ++i) {
    order.push_back(id);
    id = Next(id);
  }
  return order;
}

bool TwoLevelList::Consistent() const {
  size_t total = 0;
  for (int32_t r = 0; r < static_cast<int32_t>(Ring.size()); ++r) {
    const Block& s = Blocks[Ring[r]];
    if (s.Rank != r || s.Items.empty()) return false;
    if (Ring.size() > 1 && static_cast<int32_t>(s.Items.size()) > 2 * Group + 1) return false;
    for (int32_t k = 0; k < static_cast<int32_t>(s.Items.size()); ++k)
      if (BlockOf[s.Items[k]] != Ring[r] || Idx[s.Items[k]] != k) return false;
    total += s.Items.size();
  }
  return total == BlockOf.size();
}
