// The PDF report's pictures: painted in strips on several threads, their strips joined into
// one zlib stream that inflates to exactly the rows painted; progress, stopping and failures.
#include "report/pdf_pictures.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

namespace kv {
namespace {

// The byte of every position of a test picture: each row, column and colour differs.
std::uint8_t patternAt(int picture, int row, int byte) {
  return std::uint8_t((picture * 31 + row * 7 + byte * 3 + row * byte / 5) % 251);
}

PdfStripPainter pattern(int picture) {
  return [picture](std::uint8_t* rgb, int width, int, int top, int rows) {
    for (int r = 0; r < rows; ++r)
      for (int b = 0; b < width * 3; ++b)
        rgb[std::size_t(r) * std::size_t(width) * 3 + std::size_t(b)] =
            patternAt(picture, top + r, b);
    return true;
  };
}

// The stream of a picture inflated by zlib, checksum included; empty when it is no stream.
std::string inflated(const PdfPicture& p) {
  std::string z;
  for (const std::string& piece : p.deflated) z += piece;
  std::string out(std::size_t(p.width) * 3 * std::size_t(p.height) + 1, '\0');
  uLongf size = uLongf(out.size());
  if (uncompress(reinterpret_cast<Bytef*>(out.data()), &size,
                 reinterpret_cast<const Bytef*>(z.data()), uLong(z.size())) != Z_OK)
    return {};
  out.resize(size);
  return out;
}

TEST(PdfPictures, StripsJoinIntoOneStreamOfThePaintedRows) {
  // Heights around the strip size, and a picture of many strips.
  const std::vector<int> heights = {1, kPdfStripRows - 1, kPdfStripRows, kPdfStripRows + 1,
                                    5 * kPdfStripRows + 17};
  for (int threads : {1, 4}) {
    SCOPED_TRACE(threads);
    std::vector<PdfPicture> pics;
    for (std::size_t i = 0; i < heights.size(); ++i)
      pics.push_back({int(40 + i), heights[i], pattern(int(i)), {}});
    ASSERT_EQ(makePdfPictures(pics, threads, {}), PdfPicturesOutcome::Made);
    for (std::size_t i = 0; i < pics.size(); ++i) {
      SCOPED_TRACE(heights[i]);
      const std::string rows = inflated(pics[i]);
      ASSERT_EQ(rows.size(), std::size_t(pics[i].width) * 3 * std::size_t(heights[i]));
      std::size_t wrong = 0;
      for (int r = 0; r < heights[i]; ++r)
        for (int b = 0; b < pics[i].width * 3; ++b)
          wrong += std::uint8_t(
                       rows[std::size_t(r) * std::size_t(pics[i].width) * 3 + std::size_t(b)]) !=
                   patternAt(int(i), r, b);
      EXPECT_EQ(wrong, 0u);
    }
  }
}

TEST(PdfPictures, ProgressRunsInOrderToTheWholeAndFalseStops) {
  std::atomic<int> painted{0};
  auto counting = [&painted](std::uint8_t*, int, int, int, int) {
    ++painted;
    return true;
  };
  std::vector<PdfPicture> pics(3, PdfPicture{5400, 10 * kPdfStripRows, counting, {}});
  std::vector<double> seen;
  ASSERT_EQ(makePdfPictures(pics, 4,
                            [&seen](double f) {
                              seen.push_back(f);
                              return true;
                            }),
            PdfPicturesOutcome::Made);
  EXPECT_EQ(painted.load(), 30);
  ASSERT_EQ(seen.size(), 30u);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_DOUBLE_EQ(seen.back(), 1.0);

  painted = 0;
  int calls = 0;
  EXPECT_EQ(makePdfPictures(pics, 4, [&calls](double) { return ++calls < 3; }),
            PdfPicturesOutcome::Stopped);
  EXPECT_LT(painted.load(), 30) << "the other strips are left unpainted";
}

TEST(PdfPictures, APictureThatCannotBePaintedFailsTheWhole) {
  std::vector<PdfPicture> pics;
  pics.push_back({100, 600, pattern(0), {}});
  pics.push_back({100, 600, [](std::uint8_t*, int, int, int top, int) { return top < 256; }, {}});
  EXPECT_EQ(makePdfPictures(pics, 2, {}), PdfPicturesOutcome::PaintFailed);
  pics.push_back({100, 10, nullptr, {}});
  EXPECT_EQ(makePdfPictures(pics, 2, {}), PdfPicturesOutcome::PaintFailed);
}

}  // namespace
}  // namespace kv
