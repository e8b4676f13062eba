#include "report/pdf_pictures.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

namespace kv {

namespace {

struct Strip {
  std::size_t picture;
  int top, rows;
};

// The zlib stream header of a 32 KB window at the fastest level.
constexpr char kZlibHeader[] = {'\x78', '\x01'};

// A raw deflater for one thread, reset for each strip.
class Deflater {
 public:
  Deflater() {
    // The pictures are mostly white paper: matching runs only is faster than the fastest
    // general level and packs them better.
    ok_ = deflateInit2(&z_, Z_BEST_SPEED, Z_DEFLATED, -MAX_WBITS, 8, Z_RLE) == Z_OK;
  }
  ~Deflater() {
    if (ok_) deflateEnd(&z_);
  }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  // The strip's deflated bytes: ended by a sync flush, so that the next strip's bytes may
  // follow, or by the final block for the picture's last strip.
  bool strip(const std::uint8_t* data, std::size_t size, bool last, std::string& out) {
    if (!ok_ || deflateReset(&z_) != Z_OK) return false;
    const int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
    out.clear();
    z_.next_in = const_cast<Bytef*>(data);
    z_.avail_in = uInt(size);
    for (;;) {
      z_.next_out = reinterpret_cast<Bytef*>(chunk_);
      z_.avail_out = sizeof chunk_;
      const int r = deflate(&z_, flush);
      if (r == Z_STREAM_ERROR) return false;
      out.append(chunk_, sizeof chunk_ - z_.avail_out);
      if (last ? r == Z_STREAM_END : (z_.avail_in == 0 && z_.avail_out > 0)) break;
    }
    return true;
  }

 private:
  z_stream z_{};
  bool ok_ = false;
  char chunk_[1 << 16];
};

}  // namespace

int machineThreads() { return int(std::max(1u, std::thread::hardware_concurrency())); }

PdfPicturesOutcome makePdfPictures(std::vector<PdfPicture>& pictures, int threads,
                                   const std::function<bool(double)>& progress) {
  std::vector<Strip> strips;
  std::size_t widest = 0;
  for (std::size_t p = 0; p < pictures.size(); ++p) {
    const PdfPicture& pic = pictures[p];
    if (pic.width <= 0 || pic.height <= 0 || !pic.paint) return PdfPicturesOutcome::PaintFailed;
    widest = std::max(widest, std::size_t(pic.width));
    for (int top = 0; top < pic.height; top += kPdfStripRows)
      strips.push_back({p, top, std::min(kPdfStripRows, pic.height - top)});
  }
  std::vector<std::string> bytes(strips.size());
  std::vector<uLong> sums(strips.size());
  std::atomic<std::size_t> next{0};
  std::size_t done = 0;
  std::atomic<PdfPicturesOutcome> outcome{PdfPicturesOutcome::Made};
  std::mutex reporting;  // progress is told by one thread at a time, in order
  const auto fail = [&](PdfPicturesOutcome why) {
    PdfPicturesOutcome made = PdfPicturesOutcome::Made;
    outcome.compare_exchange_strong(made, why);
  };

  const auto work = [&] {
    try {
      Deflater deflater;
      std::vector<std::uint8_t> rgb(widest * 3 * kPdfStripRows);
      for (std::size_t i = next++; i < strips.size(); i = next++) {
        if (outcome.load() != PdfPicturesOutcome::Made) return;
        const Strip& s = strips[i];
        PdfPicture& pic = pictures[s.picture];
        const std::size_t size = std::size_t(pic.width) * 3 * std::size_t(s.rows);
        std::memset(rgb.data(), 0xFF, size);
        if (!pic.paint(rgb.data(), pic.width, pic.height, s.top, s.rows))
          return fail(PdfPicturesOutcome::PaintFailed);
        sums[i] = adler32_z(adler32(0, nullptr, 0), rgb.data(), size);
        if (!deflater.strip(rgb.data(), size, s.top + s.rows == pic.height, bytes[i]))
          return fail(PdfPicturesOutcome::DeflateFailed);
        const std::lock_guard<std::mutex> lock(reporting);
        ++done;
        if (progress && !progress(double(done) / double(strips.size())))
          return fail(PdfPicturesOutcome::Stopped);
      }
    } catch (const std::bad_alloc&) {
      fail(PdfPicturesOutcome::OutOfMemory);
    } catch (...) {
      fail(PdfPicturesOutcome::PaintFailed);
    }
  };

  // This thread works too; helpers that cannot be started leave their share to the others.
  std::vector<std::thread> helpers;
  const std::size_t wanted =
      std::min<std::size_t>(std::size_t(std::max(1, threads)), strips.size());
  for (std::size_t t = 1; t < wanted; ++t) {
    try {
      helpers.emplace_back(work);
    } catch (const std::system_error&) {
      break;
    }
  }
  work();
  for (std::thread& t : helpers) t.join();
  if (outcome.load() != PdfPicturesOutcome::Made) return outcome.load();

  std::size_t at = 0;
  for (PdfPicture& pic : pictures) {
    pic.deflated.clear();
    pic.deflated.emplace_back(kZlibHeader, sizeof kZlibHeader);
    uLong sum = adler32(0, nullptr, 0);
    for (int top = 0; top < pic.height; top += kPdfStripRows, ++at) {
      const std::size_t size =
          std::size_t(pic.width) * 3 * std::size_t(std::min(kPdfStripRows, pic.height - top));
      sum = adler32_combine(sum, sums[at], z_off_t(size));
      pic.deflated.push_back(std::move(bytes[at]));
    }
    const char trailer[] = {char(sum >> 24), char(sum >> 16), char(sum >> 8), char(sum)};
    pic.deflated.emplace_back(trailer, sizeof trailer);
  }
  return PdfPicturesOutcome::Made;
}

}  // namespace kv
