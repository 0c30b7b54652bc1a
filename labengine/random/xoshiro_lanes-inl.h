// The random stream's arithmetic on Highway vectors, for every target foreach_target.h compiles. The lanes of
// a vector may be the logical lanes of one stream or the same logical lane of many streams: each lane is one
// xoshiro128++ generator, and its values depend on nothing else. Each operation matches random_reference.h.

// Per-target include guard: toggled for each target pass.
#if defined(VORLUND_LABENGINE_RANDOM_XOSHIRO_LANES_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef VORLUND_LABENGINE_RANDOM_XOSHIRO_LANES_INL_H_
#undef VORLUND_LABENGINE_RANDOM_XOSHIRO_LANES_INL_H_
#else
#define VORLUND_LABENGINE_RANDOM_XOSHIRO_LANES_INL_H_
#endif

#include "hwy/highway.h"
#include "labengine/random/random_reference.h"

HWY_BEFORE_NAMESPACE();
namespace vorlund::lab::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

template <class DU>
struct XoshiroLanes {
  hn::Vec<DU> s0, s1, s2, s3;

  HWY_INLINE hn::Vec<DU> Next() {
    const hn::Vec<DU> result = hn::Add(hn::RotateRight<25>(hn::Add(s0, s3)), s0);
    const hn::Vec<DU> t = hn::ShiftLeft<9>(s1);
    s2 = hn::Xor(s2, s0);
    s3 = hn::Xor(s3, s1);
    s1 = hn::Xor(s1, s2);
    s0 = hn::Xor(s0, s3);
    s2 = hn::Xor(s2, t);
    s3 = hn::RotateRight<21>(s3);
    return result;
  }
};

// State stored as four rows of `stride` words: s0 of every lane, then s1, s2, s3.
template <class DU>
HWY_INLINE XoshiroLanes<DU> LoadState(DU du, const uint32_t* HWY_RESTRICT state, size_t stride) {
  return {hn::LoadU(du, state), hn::LoadU(du, state + stride), hn::LoadU(du, state + 2 * stride),
          hn::LoadU(du, state + 3 * stride)};
}

template <class DU>
HWY_INLINE void StoreState(DU du, const XoshiroLanes<DU>& g, uint32_t* HWY_RESTRICT state, size_t stride) {
  hn::StoreU(g.s0, du, state);
  hn::StoreU(g.s1, du, state + stride);
  hn::StoreU(g.s2, du, state + 2 * stride);
  hn::StoreU(g.s3, du, state + 3 * stride);
}

template <class DF>
HWY_INLINE hn::Vec<DF> MinusLog(DF df, hn::Vec<DF> u) {
  const hn::RebindToSigned<DF> di;
  const auto bits = hn::BitCast(di, u);
  auto e = hn::Sub(hn::ShiftRight<23>(bits), hn::Set(di, 127));
  auto m = hn::BitCast(df, hn::Or(hn::And(bits, hn::Set(di, 0x7FFFFF)), hn::Set(di, 0x3F800000)));
  const auto big = hn::Gt(m, hn::Set(df, reference::kSqrt2));
  m = hn::IfThenElse(big, hn::Mul(m, hn::Set(df, 0.5f)), m);
  e = hn::IfThenElse(hn::RebindMask(di, big), hn::Add(e, hn::Set(di, 1)), e);
  const auto f = hn::Sub(m, hn::Set(df, 1.0f));
  const auto s = hn::Div(f, hn::Add(hn::Set(df, 2.0f), f));
  const auto z = hn::Mul(s, s);
  auto poly = hn::Set(df, 2.0f / 9.0f);
  poly = hn::Add(hn::Mul(poly, z), hn::Set(df, 2.0f / 7.0f));
  poly = hn::Add(hn::Mul(poly, z), hn::Set(df, 2.0f / 5.0f));
  poly = hn::Add(hn::Mul(poly, z), hn::Set(df, 2.0f / 3.0f));
  poly = hn::Add(hn::Mul(poly, z), hn::Set(df, 2.0f));
  const auto ef = hn::ConvertTo(df, e);
  const auto sum = hn::Add(hn::Mul(ef, hn::Set(df, reference::kLn2High)),
                           hn::Add(hn::Mul(ef, hn::Set(df, reference::kLn2Low)), hn::Mul(s, poly)));
  return hn::Neg(sum);
}

// Two standard normals per lane from three words per lane; see reference::NormalPair.
template <class DU>
HWY_INLINE void NormalPair(DU du, hn::Vec<DU> w1, hn::Vec<DU> w2, hn::Vec<DU> w3,
                           hn::Vec<hn::RebindToFloat<DU>>& first, hn::Vec<hn::RebindToFloat<DU>>& second) {
  const hn::RebindToFloat<DU> df;
  const hn::RebindToSigned<DU> di;
  const auto high = hn::ConvertTo(df, hn::BitCast(di, hn::ShiftRight<8>(w1)));
  const auto low = hn::ConvertTo(df, hn::BitCast(di, hn::ShiftRight<9>(w2)));
  const auto x = hn::Add(high, hn::Mul(hn::Add(low, hn::Set(df, 0.5f)), hn::Set(df, 0x1p-23f)));
  const auto u = hn::Mul(x, hn::Set(df, 0x1p-24f));
  const auto radius = hn::Sqrt(hn::Mul(hn::Set(df, 2.0f), MinusLog(df, u)));

  const auto angle_bits = hn::And(w3, hn::Set(du, 0x7FFFFFu));
  const auto y = hn::Mul(hn::Add(hn::ConvertTo(df, hn::BitCast(di, angle_bits)), hn::Set(df, 0.5f)),
                         hn::Set(df, reference::kAngleStep));
  const auto t = hn::Mul(y, y);
  auto sine = hn::Set(df, 1.0f / 362880.0f);
  sine = hn::Add(hn::Mul(sine, t), hn::Set(df, -1.0f / 5040.0f));
  sine = hn::Add(hn::Mul(sine, t), hn::Set(df, 1.0f / 120.0f));
  sine = hn::Add(hn::Mul(sine, t), hn::Set(df, -1.0f / 6.0f));
  sine = hn::Add(hn::Mul(sine, t), hn::Set(df, 1.0f));
  sine = hn::Mul(sine, y);
  auto cosine = hn::Set(df, -1.0f / 3628800.0f);
  cosine = hn::Add(hn::Mul(cosine, t), hn::Set(df, 1.0f / 40320.0f));
  cosine = hn::Add(hn::Mul(cosine, t), hn::Set(df, -1.0f / 720.0f));
  cosine = hn::Add(hn::Mul(cosine, t), hn::Set(df, 1.0f / 24.0f));
  cosine = hn::Add(hn::Mul(cosine, t), hn::Set(df, -0.5f));
  cosine = hn::Add(hn::Mul(cosine, t), hn::Set(df, 1.0f));

  const auto swap = hn::RebindMask(df, hn::TestBit(w3, hn::Set(du, 1u << 23)));
  const auto a = hn::Mul(radius, hn::IfThenElse(swap, sine, cosine));
  const auto b = hn::Mul(radius, hn::IfThenElse(swap, cosine, sine));
  const auto sign_bit = hn::Set(du, 0x80000000u);
  first = hn::Xor(a, hn::BitCast(df, hn::And(hn::ShiftLeft<7>(w3), sign_bit)));
  second = hn::Xor(b, hn::BitCast(df, hn::And(hn::ShiftLeft<6>(w3), sign_bit)));
}

// Logical lanes [0, lanes) of one stream, state as in LaneStream::state(): `steps` steps of words, out[step *
// lanes + lane]. Each group of Lanes(du) logical lanes runs all its steps with its state in registers.
HWY_INLINE void StreamWords(uint32_t* HWY_RESTRICT state, size_t lanes, uint32_t* HWY_RESTRICT out,
                            size_t steps) {
  using DU = hn::ScalableTag<uint32_t>;
  const DU du;
  const size_t n = hn::Lanes(du);
  for (size_t group = 0; group < lanes; group += n) {
    XoshiroLanes<DU> g = LoadState(du, state + group, lanes);
    for (size_t step = 0; step < steps; ++step) hn::StoreU(g.Next(), du, out + step * lanes + group);
    StoreState(du, g, state + group, lanes);
  }
}

// `blocks` blocks of 2 * lanes normals: block b holds the first of each lane's pair, then the second.
HWY_INLINE void StreamNormals(uint32_t* HWY_RESTRICT state, size_t lanes, float* HWY_RESTRICT out,
                              size_t blocks) {
  using DU = hn::ScalableTag<uint32_t>;
  const DU du;
  const hn::RebindToFloat<DU> df;
  const size_t n = hn::Lanes(du);
  for (size_t group = 0; group < lanes; group += n) {
    XoshiroLanes<DU> g = LoadState(du, state + group, lanes);
    for (size_t block = 0; block < blocks; ++block) {
      const auto w1 = g.Next();
      const auto w2 = g.Next();
      const auto w3 = g.Next();
      hn::Vec<hn::RebindToFloat<DU>> first, second;
      NormalPair(du, w1, w2, w3, first, second);
      float* row = out + block * 2 * lanes;
      hn::StoreU(first, df, row + group);
      hn::StoreU(second, df, row + lanes + group);
    }
    StoreState(du, g, state + group, lanes);
  }
}

}  // namespace vorlund::lab::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif  // per-target include guard
