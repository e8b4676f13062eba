// The engine's samples: copies are copies, sharing is one buffer for two engines, moving hands
// the sharing on, and every change but appending or writing values in place gives a revision
// no other buffer has.
#include <gtest/gtest.h>

#include <set>

#include "data/engine/peak_process.h"
#include "data/engine/sample_buffer.h"

using kv::SampleBuffer;

TEST(SampleBuffer, CopiesAreCopiesAndSharingIsOneBuffer) {
  SampleBuffer a = std::vector<float>{1, 2, 3};
  SampleBuffer copy = a;
  copy[0] = 9;
  EXPECT_EQ(a, (std::vector<float>{1, 2, 3}));

  // Two engines over one chromatogram: what one changes, the other has.
  kv::CPeakProcess chart, result;
  result.m_vSamples = std::vector<float>{1, 2, 3, 4};
  chart.m_vSamples.share(result.m_vSamples);
  EXPECT_TRUE(chart.m_vSamples.sharesWith(result.m_vSamples));
  EXPECT_EQ(chart.m_vSamples.data(), result.m_vSamples.data());
  result.m_vSamples[2] = -3;
  result.m_vSamples.push_back(5);
  EXPECT_EQ(chart.m_vSamples, (std::vector<float>{1, 2, -3, 4, 5}));
  EXPECT_EQ(chart.sampleCount(), 5);

  // A copied engine has samples of its own, also when copied over one that shared its own.
  kv::CPeakProcess copied = chart;
  EXPECT_FALSE(copied.m_vSamples.sharesWith(chart.m_vSamples));
  copied.m_vSamples[0] = 100;
  EXPECT_EQ(result.m_vSamples[0], 1);
  kv::CPeakProcess other;
  other.m_vSamples = std::vector<float>{8};
  copied.m_vSamples.share(result.m_vSamples);
  copied = other;
  EXPECT_EQ(copied.m_vSamples, std::vector<float>{8});
  EXPECT_EQ(result.m_vSamples.size(), 5u);

  // Moving hands the samples and their sharing on and leaves an empty buffer of its own.
  SampleBuffer moved = std::move(chart.m_vSamples);
  EXPECT_TRUE(moved.sharesWith(result.m_vSamples));
  EXPECT_TRUE(chart.m_vSamples.empty());
  EXPECT_FALSE(chart.m_vSamples.sharesWith(result.m_vSamples));
  chart.m_vSamples.push_back(1);
  EXPECT_EQ(result.m_vSamples.size(), 5u);
}

TEST(SampleBuffer, EveryChangeButAppendingGivesANewRevision) {
  SampleBuffer a, b;
  EXPECT_NE(a.revision(), b.revision());
  std::set<std::uint64_t> seen{a.revision(), b.revision()};
  auto fresh = [&](const char* what) { EXPECT_TRUE(seen.insert(a.revision()).second) << what; };
  auto same = [&](const char* what) { EXPECT_TRUE(seen.count(a.revision())) << what; };

  a.push_back(1);
  a.push_back(2);
  a[0] = 5;
  a.resize(4);
  same("appending and writing in place");
  a = std::vector<float>{1, 2, 3};
  fresh("replaced");
  a.resize(2);
  fresh("cut");
  const std::vector<float> more{7, 8};
  a.insert(a.end(), more.begin(), more.end());
  same("appended");
  a.insert(a.begin(), more.begin(), more.end());
  fresh("inserted before the end");
  std::vector<float> other{1};
  a.swap(other);
  fresh("swapped");
  a.touch();
  fresh("changed in place and said so");
  a.clear();
  fresh("cleared");
  b.share(a);
  EXPECT_EQ(b.revision(), a.revision());
}
