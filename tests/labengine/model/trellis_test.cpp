/*
 * Checks the trellis of a target against branches worked out by hand, and the precoder's feedback
 * bits, names and refusals. Each branch is looked up twice: forward from its state and written
 * bit, and backward from the state it ends in. The two views must agree, since they describe the
 * same branches.
 */
#include "labengine/model/trellis.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "labengine/errors.h"

namespace vorlund::lab {
namespace {

// One branch by hand. For PR4, {2, 1, 1, 0} starts in state 2, so c_{k-1} = 0 and c_{k-2} = 1.
// Writing 1 gives y = 1 - 1 = 0, and the shift leaves c_{k-1} = 1 and c_{k-2} = 0, which is state
// 1.
struct Branch {
  int state;
  int written;
  int next;
  double output;
};

// PR4, y = c_k - c_{k-2}; state bit 0 is c_{k-1}, bit 1 is c_{k-2}; the next state shifts c_k in.
const Branch kPr4Branches[] = {
    {0, 0, 0, 0},  {0, 1, 1, 1}, {1, 0, 2, 0},  {1, 1, 3, 1},
    {2, 0, 0, -1}, {2, 1, 1, 0}, {3, 0, 2, -1}, {3, 1, 3, 0},
};

// [1, -0.09, -0.68], y = c_k - 0.09 c_{k-1} - 0.68 c_{k-2}, the same states.
const Branch kRealBranches[] = {
    {0, 0, 0, 0},     {0, 1, 1, 1},    {1, 0, 2, -0.09}, {1, 1, 3, 0.91},
    {2, 0, 0, -0.68}, {2, 1, 1, 0.32}, {3, 0, 2, -0.77}, {3, 1, 3, 1 - 0.09 - 0.68},
};

TEST(TrellisTest, BranchesAreTheHandDerivedOnes) {
  struct Case {
    Target target;
    std::vector<Branch> branches;
    std::size_t levels;  // distinct branch outputs
  };
  const Case cases[] = {
      {Pr4(), {std::begin(kPr4Branches), std::end(kPr4Branches)}, 3},
      {MakeTarget({1, -0.09, -0.68}), {std::begin(kRealBranches), std::end(kRealBranches)}, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target.name);
    const Trellis trellis(c.target, Precoder::kOff);
    ASSERT_EQ(trellis.states(), 4);
    for (const Branch& branch : c.branches) {
      SCOPED_TRACE(std::to_string(branch.state) + " writing " + std::to_string(branch.written));
      EXPECT_EQ(trellis.NextState(branch.state, branch.written), branch.next);
      EXPECT_DOUBLE_EQ(trellis.Output(branch.state, branch.written), branch.output);
      // The same branch seen from its end: one of the two incoming branches of `next`.
      const int b = trellis.From(branch.next, 0) == branch.state ? 0 : 1;
      // If neither incoming branch starts in this state, b falls to 1 and this check fails, so the
      // choice above hides nothing.
      EXPECT_EQ(trellis.From(branch.next, b), branch.state);
      EXPECT_EQ(trellis.WrittenInto(branch.next, b), branch.written);
      EXPECT_EQ(trellis.OutputInto(branch.next, b), trellis.Output(branch.state, branch.written));
      // LevelInto is an index into levels(), where equal outputs share one entry: PR4's eight
      // branches need only -1, 0 and 1.
      EXPECT_EQ(trellis.levels()[static_cast<std::size_t>(trellis.LevelInto(branch.next, b))],
                trellis.OutputInto(branch.next, b));
    }
    EXPECT_EQ(trellis.levels().size(), c.levels);
  }
}

TEST(TrellisTest, WithoutMemoryBothBranchesLoopOnTheOneState) {
  // One tap means no memory, so there is one state, even with nrzi, whose feedback needs an
  // earlier bit. Both incoming branches come from state 0, so From cannot tell them apart; the
  // index b itself must be the written bit.
  const Trellis trellis(MakeTarget({3}), Precoder::kNrzi);
  ASSERT_EQ(trellis.states(), 1);
  for (const int b : {0, 1}) {
    EXPECT_EQ(trellis.From(0, b), 0);
    EXPECT_EQ(trellis.WrittenInto(0, b), b);
    EXPECT_EQ(trellis.OutputInto(0, b), 3.0 * b);
    EXPECT_EQ(trellis.NextState(0, b), 0);
  }
}

// Feedback bit i - 1 stands for c_{k-i}: nrzi feeds back c_{k-1}; the target precoder the taps with odd hi.
TEST(TrellisTest, PrecoderFeedbackIsEachPrecodersTaps) {
  struct Case {
    Target target;
    Precoder precoder;
    std::uint64_t feedback;
  };
  // h0 has no bit in the mask. PR4's h2 = -1 is odd and sets bit 1; in E2PR4's 1, 2, 0, -2, -1 the
  // even taps drop out and only h4 sets bit 3.
  const Case cases[] = {
      {Pr4(), Precoder::kOff, 0},
      {Pr4(), Precoder::kNrzi, 0b1},
      {Pr4(), Precoder::kTarget, 0b10},
      {Epr4(), Precoder::kTarget, 0b111},    // 1 + D + D^2 + D^3
      {E2pr4(), Precoder::kTarget, 0b1000},  // 1 + D^4
      {MakeTarget({1, -0.09, -0.68}), Precoder::kNrzi, 0b1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target.name + " " + std::string(PrecoderName(c.precoder)));
    EXPECT_EQ(Trellis(c.target, c.precoder).feedback(), c.feedback);
  }
}

TEST(TrellisTest, PrecoderNamesReadBackAndOnIsTarget) {
  for (const Precoder precoder : kPrecoders) EXPECT_EQ(ParsePrecoder(PrecoderName(precoder)), precoder);
  // "on" is accepted as input only; PrecoderName gives the target precoder another name or the
  // same one, but either way it must read back.
  EXPECT_EQ(ParsePrecoder("on"), Precoder::kTarget);
  try {
    (void)ParsePrecoder("1/(1+D)");
    ADD_FAILURE() << "accepted";
  } catch (const InputError& error) {
    EXPECT_NE(std::string(error.what()).find("1/(1+D)"), std::string::npos) << error.what();
  }
}

TEST(TrellisTest, TargetPrecoderIsRefusedWithAReason) {
  struct Case {
    Target target;
    const char* named;
  };
  // With taps 2, 1 the sum mod 2 is just c_{k-1}: c_k drops out, so no choice of it could carry
  // the current data bit.
  const Case cases[] = {{MakeTarget({2, 1}), "odd h0"}, {MakeTarget({1, -0.09, -0.68}), "integer"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target.name);
    const Refusal refusal = PrecoderRefusal(c.target, Precoder::kTarget);
    // Stops here when there is no refusal, because the next line dereferences it.
    ASSERT_TRUE(refusal.has_value());
    EXPECT_NE(refusal->find(c.named), std::string::npos) << *refusal;
    EXPECT_FALSE(PrecoderRefusal(c.target, Precoder::kNrzi).has_value());
    EXPECT_FALSE(PrecoderRefusal(c.target, Precoder::kOff).has_value());
  }
}

}  // namespace
}  // namespace vorlund::lab
