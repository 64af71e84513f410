#pragma once
// Sums of products over at most 64 variables, and their two-level minimisation.
// A function is handed around as two covers: its on-set and its off-set, which
// together cover every point once, so that no complement is ever computed.

#include <cstddef>
#include <cstdint>
#include <vector>

// A product term: variable v is in it when bit v of `care` is set, and must then
// be true when bit v of `value` is set too (value holds no bit outside care).
struct Cube {
  uint64_t care = 0;
  uint64_t value = 0;
  bool operator==(const Cube&) const = default;
};
using Cover = std::vector<Cube>;

inline bool disjoint(Cube a, Cube b) { return ((a.care & b.care) & (a.value ^ b.value)) != 0; }
// Every point of `small` lies in `big`.
inline bool contains(Cube big, Cube small) {
  return (big.care & ~small.care) == 0 && ((small.value ^ big.value) & big.care) == 0;
}
// The points both hold; only for cubes that are not disjoint.
inline Cube meet(Cube a, Cube b) { return {a.care | b.care, a.value | b.value}; }
int literal_count(Cube cube);
int literal_count(const Cover& cover);

// Drops every cube that another one of the cover contains.
void absorb(Cover& cover);
Cover unite(const Cover& a, const Cover& b);
// The AND of two covers into `out`; false when it would pass `limit` cubes.
bool product(const Cover& a, const Cover& b, size_t limit, Cover& out);
bool is_tautology(const Cover& cover);
// Every point of `cube` lies in some cube of `cover`.
bool covers(const Cover& cover, Cube cube);
// Whether the point `bits` (bit v the value of variable v) lies in the cover.
bool holds(const Cover& cover, uint64_t bits);

// A cover of the function true on `on` and false on `off` (the two together
// covering every point), with as few cubes as the search finds and, among
// those, few literals: every cube prime, none redundant.
Cover minimise(const Cover& on, const Cover& off);
