// The two-level minimiser: on random functions, every cover it gives is the
// function, every cube prime and none redundant, checked point by point.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "synth/cover.h"

namespace {

// A function of `n` variables as the minterms of its on-set and off-set.
void random_function(int n, std::mt19937& random, Cover& on, Cover& off, std::vector<bool>& truth) {
  uint64_t all = (uint64_t{1} << n) - 1;
  truth.assign(size_t{1} << n, false);
  for (uint64_t point = 0; point <= all; ++point) {
    truth[point] = random() % 3 == 0;
    (truth[point] ? on : off).push_back(Cube{all, point});
  }
}

bool in_cube(Cube cube, uint64_t point) { return ((point ^ cube.value) & cube.care) == 0; }

TEST(Minimise, GivesPrimeIrredundantCoversOfTheFunction) {
  std::mt19937 random(7);
  for (int trial = 0; trial < 200; ++trial) {
    int n = 1 + trial % 8;
    Cover on, off;
    std::vector<bool> truth;
    random_function(n, random, on, off, truth);
    Cover cover = minimise(on, off);
    for (uint64_t point = 0; point < truth.size(); ++point) {
      ASSERT_EQ(holds(cover, point), truth[point]) << "trial " << trial << " point " << point;
    }
    for (size_t i = 0; i < cover.size(); ++i) {
      for (uint64_t left = cover[i].care; left != 0; left &= left - 1) {
        uint64_t bit = left & -left;
        Cube wider{cover[i].care & ~bit, cover[i].value & ~bit};
        bool reaches_off = false;
        for (uint64_t point = 0; point < truth.size(); ++point) reaches_off |= in_cube(wider, point) && !truth[point];
        EXPECT_TRUE(reaches_off) << "trial " << trial << ": cube " << i << " is not prime";
      }
      Cover others = cover;
      others.erase(others.begin() + static_cast<long>(i));
      EXPECT_FALSE(covers(others, cover[i])) << "trial " << trial << ": cube " << i << " is redundant";
    }
  }
}

// Functions whose smallest covers are known by hand.
TEST(Minimise, FindsTheSmallestCoverOfKnownFunctions) {
  auto minterms = [](int n, const std::vector<uint64_t>& ones, Cover& on, Cover& off) {
    uint64_t all = (uint64_t{1} << n) - 1;
    for (uint64_t point = 0; point <= all; ++point) {
      bool one = std::find(ones.begin(), ones.end(), point) != ones.end();
      (one ? on : off).push_back(Cube{all, point});
    }
  };
  struct Case {
    int n;
    std::vector<uint64_t> ones;
    size_t terms;
  };
  // Exclusive or of two (2 terms); a or b or c (3); the majority of three (3);
  // the cyclic cover a/b + b/c + c/a, whose greedy first choice misleads (3);
  // all but one point of four variables (4).
  std::vector<Case> cases = {{2, {1, 2}, 2},
                             {3, {1, 2, 3, 4, 5, 6, 7}, 3},
                             {3, {3, 5, 6, 7}, 3},
                             {3, {1, 2, 3, 4, 5, 6}, 3},
                             {4, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, 4}};
  for (const Case& c : cases) {
    Cover on, off;
    minterms(c.n, c.ones, on, off);
    EXPECT_EQ(minimise(on, off).size(), c.terms) << "function of " << c.ones.size() << " points";
  }
}

// The fewest cubes that cover the on-set of a function of `n` variables and
// none of its off-set, found by trying every set of prime implicants, smallest
// sets first.
size_t exact_minimum(int n, const std::vector<bool>& truth) {
  uint64_t all = (uint64_t{1} << n) - 1;
  auto implicant = [&](Cube cube) {
    for (uint64_t point = 0; point <= all; ++point) {
      if (in_cube(cube, point) && !truth[point]) return false;
    }
    return true;
  };
  std::vector<Cube> primes;
  for (uint64_t care = 0; care <= all; ++care) {
    for (uint64_t value = care;; value = (value - 1) & care) {
      Cube cube{care, value};
      bool prime = implicant(cube);
      for (uint64_t left = care; prime && left != 0; left &= left - 1) {
        uint64_t bit = left & -left;
        prime = !implicant(Cube{care & ~bit, value & ~bit});
      }
      if (prime) primes.push_back(cube);
      if (value == 0) break;
    }
  }
  std::vector<uint64_t> ones;
  for (uint64_t point = 0; point <= all; ++point) {
    if (truth[point]) ones.push_back(point);
  }
  if (ones.empty()) return 0;
  for (size_t k = 1;; ++k) {
    std::vector<bool> chosen(primes.size(), false);
    std::fill(chosen.begin(), chosen.begin() + static_cast<long>(k), true);
    do {
      bool covered = std::all_of(ones.begin(), ones.end(), [&](uint64_t point) {
        for (size_t i = 0; i < primes.size(); ++i) {
          if (chosen[i] && in_cube(primes[i], point)) return true;
        }
        return false;
      });
      if (covered) return k;
    } while (std::prev_permutation(chosen.begin(), chosen.end()));
  }
}

TEST(Minimise, ReachesTheExactMinimumOnSmallFunctions) {
  std::mt19937 random(5);
  for (int trial = 0; trial < 150; ++trial) {
    int n = 2 + trial % 3;
    Cover on, off;
    std::vector<bool> truth;
    random_function(n, random, on, off, truth);
    EXPECT_EQ(minimise(on, off).size(), exact_minimum(n, truth)) << "trial " << trial;
  }
}

TEST(Tautology, AgreesWithEveryPoint) {
  std::mt19937 random(11);
  for (int trial = 0; trial < 300; ++trial) {
    int n = 1 + trial % 6;
    Cover cover;
    for (int k = 0; k < 1 + trial % 9; ++k) {
      uint64_t care = random() & ((uint64_t{1} << n) - 1);
      cover.push_back(Cube{care, random() & care});
    }
    bool every = true;
    for (uint64_t point = 0; point < (uint64_t{1} << n); ++point) every &= holds(cover, point);
    EXPECT_EQ(is_tautology(cover), every) << "trial " << trial;
  }
}

}  // namespace
