#include "synth/cover.h"

#include <algorithm>
#include <bit>

int literal_count(Cube cube) { return std::popcount(cube.care); }

int literal_count(const Cover& cover) {
  int count = 0;
  for (Cube cube : cover) count += literal_count(cube);
  return count;
}

void absorb(Cover& cover) {
  // Larger cubes first, so that a cube is only ever tested against those kept before it.
  std::stable_sort(cover.begin(), cover.end(), [](Cube a, Cube b) { return literal_count(a) < literal_count(b); });
  Cover kept;
  for (Cube cube : cover) {
    bool inside = std::any_of(kept.begin(), kept.end(), [&](Cube k) { return contains(k, cube); });
    if (!inside) kept.push_back(cube);
  }
  cover = std::move(kept);
}

Cover unite(const Cover& a, const Cover& b) {
  Cover both = a;
  both.insert(both.end(), b.begin(), b.end());
  absorb(both);
  return both;
}

bool product(const Cover& a, const Cover& b, size_t limit, Cover& out) {
  out.clear();
  for (Cube x : a) {
    for (Cube y : b) {
      if (disjoint(x, y)) continue;
      out.push_back(meet(x, y));
      if (out.size() > 4 * limit) {
        absorb(out);
        if (out.size() > limit) return false;
      }
    }
  }
  absorb(out);
  return out.size() <= limit;
}

namespace {

// The cubes of `cover` that meet the half where variable `bit` is `value`, with
// that variable taken out.
Cover cofactor(const Cover& cover, uint64_t bit, bool value) {
  Cover half;
  for (Cube cube : cover) {
    if ((cube.care & bit) != 0 && ((cube.value & bit) != 0) != value) continue;
    half.push_back({cube.care & ~bit, cube.value & ~bit});
  }
  return half;
}

}  // namespace

bool is_tautology(const Cover& cover) {
  if (cover.empty()) return false;
  uint64_t positive = 0, negative = 0;
  for (Cube cube : cover) {
    if (cube.care == 0) return true;
    positive |= cube.care & cube.value;
    negative |= cube.care & ~cube.value;
  }
  // A variable seen in one polarity only: the half where that literal is false
  // lies inside the other, so the cover is a tautology exactly when the cubes
  // without such a literal are.
  uint64_t unate = (positive | negative) & ~(positive & negative);
  if (unate != 0) {
    Cover rest;
    for (Cube cube : cover) {
      if ((cube.care & unate) == 0) rest.push_back(cube);
    }
    return is_tautology(rest);
  }
  // Split on the variable that most cubes hold.
  uint64_t binate = positive & negative;
  uint64_t best = 0;
  int best_count = -1;
  for (uint64_t left = binate; left != 0; left &= left - 1) {
    uint64_t bit = left & -left;
    int count = 0;
    for (Cube cube : cover) count += (cube.care & bit) != 0;
    if (count > best_count) best = bit, best_count = count;
  }
  return is_tautology(cofactor(cover, best, false)) && is_tautology(cofactor(cover, best, true));
}

bool covers(const Cover& cover, Cube cube) {
  Cover inside;
  for (Cube c : cover) {
    if (disjoint(c, cube)) continue;
    if (contains(c, cube)) return true;
    inside.push_back({c.care & ~cube.care, c.value & ~cube.care});
  }
  return is_tautology(inside);
}

bool holds(const Cover& cover, uint64_t bits) {
  return std::any_of(cover.begin(), cover.end(), [&](Cube c) { return ((bits ^ c.value) & c.care) == 0; });
}

namespace {

bool meets_any(const Cover& cover, Cube cube) {
  return std::any_of(cover.begin(), cover.end(), [&](Cube c) { return !disjoint(c, cube); });
}

// The smallest cube that holds both.
Cube supercube(Cube a, Cube b) {
  uint64_t care = a.care & b.care & ~(a.value ^ b.value);
  return {care, a.value & care};
}

// Each cube grown as far as the off-set allows: first towards the other cubes
// of the cover, so that it takes in as many of them as it can, then by every
// literal that can still go. Cubes that a grown one holds are dropped.
Cover expand(Cover cover, const Cover& off) {
  std::stable_sort(cover.begin(), cover.end(), [](Cube a, Cube b) { return literal_count(a) < literal_count(b); });
  Cover grown;
  std::vector<bool> taken(cover.size(), false);
  for (size_t i = 0; i < cover.size(); ++i) {
    if (taken[i]) continue;
    Cube cube = cover[i];
    for (size_t j = 0; j < cover.size(); ++j) {
      if (j == i || taken[j] || contains(cube, cover[j])) continue;
      Cube wider = supercube(cube, cover[j]);
      if (!meets_any(off, wider)) cube = wider;
    }
    for (uint64_t left = cube.care; left != 0; left &= left - 1) {
      uint64_t bit = left & -left;
      Cube wider{cube.care & ~bit, cube.value & ~bit};
      if (!meets_any(off, wider)) cube = wider;
    }
    for (size_t j = 0; j < cover.size(); ++j) {
      if (contains(cube, cover[j])) taken[j] = true;
    }
    grown.push_back(cube);
  }
  absorb(grown);
  return grown;
}

// Drops each cube that the others cover, the smallest (most literals) tried first.
Cover irredundant(Cover cover) {
  std::stable_sort(cover.begin(), cover.end(), [](Cube a, Cube b) { return literal_count(a) > literal_count(b); });
  for (size_t i = 0; i < cover.size();) {
    Cover others = cover;
    others.erase(others.begin() + static_cast<std::ptrdiff_t>(i));
    if (covers(others, cover[i])) {
      cover = std::move(others);
    } else {
      ++i;
    }
  }
  return cover;
}

// Each cube shrunk by every literal whose other half the rest of the cover
// already holds, so that the next expansion can grow it another way.
Cover reduce(Cover cover, uint64_t variables) {
  for (size_t i = 0; i < cover.size(); ++i) {
    Cover others = cover;
    others.erase(others.begin() + static_cast<std::ptrdiff_t>(i));
    for (uint64_t left = variables & ~cover[i].care; left != 0; left &= left - 1) {
      uint64_t bit = left & -left;
      for (uint64_t value : {uint64_t{0}, bit}) {
        Cube away{cover[i].care | bit, cover[i].value | (bit & ~value)};
        if (covers(others, away)) {
          cover[i] = {cover[i].care | bit, cover[i].value | value};
          break;
        }
      }
    }
  }
  return cover;
}

bool better(const Cover& a, const Cover& b) {
  return a.size() < b.size() || (a.size() == b.size() && literal_count(a) < literal_count(b));
}

}  // namespace

namespace {

Cover minimise_from(Cover start, const Cover& off, uint64_t variables) {
  Cover best = irredundant(expand(std::move(start), off));
  // Reduce, expand and drop again while that finds a smaller cover.
  for (int round = 0; round < 8; ++round) {
    Cover next = irredundant(expand(reduce(best, variables), off));
    if (!better(next, best)) break;
    best = std::move(next);
  }
  return best;
}

}  // namespace

Cover minimise(const Cover& on, const Cover& off) {
  Cover start = on;
  absorb(start);
  if (start.empty()) return start;
  uint64_t variables = 0;
  for (Cube cube : on) variables |= cube.care;
  for (Cube cube : off) variables |= cube.care;
  // Expansion depends on the order the cubes are taken in: a second start
  // from the other end finds a smaller cover now and then.
  Cover best = minimise_from(start, off, variables);
  std::reverse(start.begin(), start.end());
  Cover other = minimise_from(start, off, variables);
  return better(other, best) ? other : best;
}
