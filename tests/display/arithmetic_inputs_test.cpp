// The arithmetic window's inputs without the window: what each operation shows, the windows'
// check, and the inputs taken back from the three curves of an ".osr".
#include "display/arithmetic_inputs.h"

#include <gtest/gtest.h>

namespace {

TEST(ArithmeticInputs, EachOperationShowsItsOwnInputs) {
  using kv::ArithmeticControls;
  EXPECT_EQ(kv::controlsFor(0), (ArithmeticControls{.x = true}));
  EXPECT_EQ(kv::controlsFor(1), (ArithmeticControls{.x = true}));
  EXPECT_EQ(kv::controlsFor(2), (ArithmeticControls{.windows = true}));
  EXPECT_EQ(kv::controlsFor(3), (ArithmeticControls{.y = true, .secondFile = false}));
  EXPECT_EQ(kv::controlsFor(4), (ArithmeticControls{.secondFile = false}));
}

TEST(ArithmeticInputs, WindowsEndNotBeforeTheyStart) {
  EXPECT_EQ(kv::checkWindows({2, 1, 3, 4}), kv::WindowError::First);
  EXPECT_EQ(kv::checkWindows({1, 2, 4, 3}), kv::WindowError::Second);
  EXPECT_EQ(kv::checkWindows({2, 1, 4, 3}), kv::WindowError::First) << "the first is said first";
  EXPECT_EQ(kv::checkWindows({1, 1, 3, 3}), kv::WindowError::None) << "empty segments";
}

TEST(ArithmeticInputs, RestoredFromThreeCurvesOnly) {
  std::vector<kv::OverlayCurve> curves(3);
  curves[0].info.setFile("/data/a.src");
  curves[1].info.setFile("/data/b.src");
  curves[1].info.fXOffset = 2.5f;
  curves[2].info.stInjectTime =
      kv::PackArithmeticParams(kv::CurveOp::Segments, {1.5f, 3, 4, 6.5f}, {});
  curves[2].info.crColor = 0x123456;
  kv::ArithmeticInputs in;
  ASSERT_TRUE(in.restoreFrom(curves));
  EXPECT_EQ(in.m_strFile[1], "/data/b.src");
  EXPECT_EQ(in.m_strLastFile, in.m_strFile) << "the stored curves serve until a path changes";
  EXPECT_EQ(in.m_nOperation, 2);
  EXPECT_EQ(in.m_fWindows, (std::array<float, 4>{1, 3, 4, 6}));
  EXPECT_EQ(in.m_fXOffset, 2.5f);
  EXPECT_EQ(in.m_vColors[2], 0x123456u);

  // A stamp no operation stands for (a damaged file) leaves the sum.
  curves[2].info.stInjectTime.milliseconds = 9;
  ASSERT_TRUE(in.restoreFrom(curves));
  EXPECT_EQ(in.m_nOperation, 1);
  curves.pop_back();
  EXPECT_FALSE(in.restoreFrom(curves));
}

}  // namespace
