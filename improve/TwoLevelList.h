#pragma once
// A cyclic tour whose reversals cost O(sqrt n): the cycle is a ring of
// blocks of about sqrt(n) nodes, each with a reverse bit. Reversing a path
// splits the blocks at its two ends, reverses the run of whole blocks
// between them (their order and their bits) and merges pieces that came
// out too small. At 10^6 nodes a reversal touches some thousands of entries
// instead of up to half a million array positions.
#include <cstdint>
#include <vector>

class TwoLevelList {
 public:
  // Init, Next, Prev, Between, Reverse and Order keep the tour contract
  // written once in improve/SearchInternals.h. Init's groupSize is the
  // blocks' length, 0 for about sqrt(n).
  void Init(const std::vector<int32_t>& order, int32_t groupSize = 0);

  int32_t Size() const { return static_cast<int32_t>(BlockOf.size()); }
  int32_t Next(int32_t id) const {
    const Block& s = Blocks[BlockOf[id]];
    const int32_t last = static_cast<int32_t>(s.Items.size()) - 1;
    if (s.Reversed) return Idx[id] > 0 ? s.Items[Idx[id] - 1] : FirstOf(Ring[NextRank(s.Rank)]);
    return Idx[id] < last ? s.Items[Idx[id] + 1] : FirstOf(Ring[NextRank(s.Rank)]);
  }
  int32_t Prev(int32_t id) const {
    const Block& s = Blocks[BlockOf[id]];
    const int32_t last = static_cast<int32_t>(s.Items.size()) - 1;
    if (s.Reversed) return Idx[id] < last ? s.Items[Idx[id] + 1] : LastOf(Ring[PrevRank(s.Rank)]);
    return Idx[id] > 0 ? s.Items[Idx[id] - 1] : LastOf(Ring[PrevRank(s.Rank)]);
  }
  bool Between(int32_t a, int32_t b, int32_t c) const {
    const int64_t ka = Key(a), kb = Key(b), kc = Key(c);
    return ka <= kc ? ka <= kb && kb <= kc : kb >= ka || kb <= kc;
  }
  void Reverse(int32_t from, int32_t to);
  std::vector<int32_t> Order(int32_t start) const;
  int64_t Key(int32_t id) const { return (int64_t{Blocks[BlockOf[id]].Rank} << 32) + Place(id); }
  // Every block within its size bounds, ranks and indices consistent (tests).
  bool Consistent() const;

 private:
  struct Block {
    std::vector<int32_t> Items;  // ids in the block's own order
    bool Reversed = false;       // the tour walks Items backwards
    int32_t Rank = 0;            // place in Ring
  };
  std::vector<Block> Blocks;
  std::vector<int32_t> FreeBlocks;
  std::vector<int32_t> Ring;  // block ids in tour order
  std::vector<int32_t> BlockOf, Idx;
  int32_t Group = 1;

  int32_t NextRank(int32_t r) const { return r + 1 == static_cast<int32_t>(Ring.size()) ? 0 : r + 1; }
  int32_t PrevRank(int32_t r) const { return r == 0 ? static_cast<int32_t>(Ring.size()) - 1 : r - 1; }
  int32_t FirstOf(int32_t s) const {
    return Blocks[s].Reversed ? Blocks[s].Items.back() : Blocks[s].Items.front();
  }
  int32_t LastOf(int32_t s) const {
    return Blocks[s].Reversed ? Blocks[s].Items.front() : Blocks[s].Items.back();
  }
  // Place of an id within its block in tour order.
  int32_t Place(int32_t id) const {
    const Block& s = Blocks[BlockOf[id]];
    return s.Reversed ? static_cast<int32_t>(s.Items.size()) - 1 - Idx[id] : Idx[id];
  }

  int32_t NewBlock();
  void Rerank(int32_t fromRank);
  void ReverseInBlock(int32_t s, int32_t from, int32_t to);
  void SwapAlong(int32_t from, int32_t to, int32_t count);
  void SplitAt(int32_t s, int32_t place);
  void MergeWithNext(int32_t s);
  void Rebalance(int32_t id);
};
