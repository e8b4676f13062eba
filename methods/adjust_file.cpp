#include "methods/adjust_file.h"

#include <algorithm>

#include "plat/core/bytes.h"
#include "plat/core/files.h"
#include "plat/core/folders.h"

namespace kv {

namespace {

void readHead(plat::bytes::Reader& r, AdjustInfo& info, std::int32_t& sampleCount,
              std::int32_t& componentCount) {
  r.raw(info.name, sizeof info.name);
  info.quantMethod = r.u8();
  info.responseBasis = r.u8();
  info.concUnit = r.u8();
  info.reserved = r.u8();
  sampleCount = r.i32();
  info.averageEqual = r.u16();
  info.throughOrigin = r.u8();
  info.lineForm = r.u8();
  componentCount = r.i32();
}

void readPoint(plat::bytes::Reader& r, AdjustPoint& p) {
  r.raw(p.name, sizeof p.name);
  p.isIstd = r.i32();
  p.response = r.f32();
  p.conc = r.f32();
  p.sampleAmount = r.f32();
  p.fitY = r.f32();
  p.fitX = r.f32();
  p.deviation = r.f32();
  p.slope = r.f32();
  p.intercept = r.f32();
  p.determination = r.f32();
  p.count = r.i32();
  p.retTime = r.f32();
}

// How many records of `size` bytes the rest holds, at most `count` (none for count <= 0).
std::size_t fitting(std::int32_t count, std::size_t size, const plat::bytes::Reader& r) {
  if (count <= 0) return 0;
  return std::min<std::size_t>(static_cast<std::size_t>(count), r.left() / size);
}

}  // namespace

AdjustReadStatus parseAdjustFile(std::string_view data, std::vector<AdjustInfo>& list) {
  plat::bytes::Reader r(data);
  while (r.left() >= kAdjustHeadSize) {
    AdjustInfo info;
    std::int32_t sampleCount = 0, componentCount = 0;
    readHead(r, info, sampleCount, componentCount);
    std::size_t nComp = fitting(componentCount, kAdjustComponentSize, r);
    bool cut = nComp < static_cast<std::size_t>(std::max(componentCount, 0));
    info.components.resize(nComp);
    for (auto& c : info.components) {
      r.raw(c.name, sizeof c.name);
      c.isIstd = r.i32();
    }

    // Each standard needs at least its 292 bytes.
    for (std::int32_t s = 0; !cut && s < std::max(sampleCount, 0); ++s) {
      if (r.left() < kAdjustSampleSize) {
        cut = true;
        break;
      }
      AdjustSample sample;
      r.raw(sample.fileName, sizeof sample.fileName);
      r.raw(sample.path, sizeof sample.path);
      std::int32_t pointCount = r.i32();
      std::size_t nPoints = fitting(pointCount, kAdjustPointSize, r);
      if (nPoints < static_cast<std::size_t>(std::max(pointCount, 0))) cut = true;
      sample.points.resize(nPoints);
      for (auto& p : sample.points) readPoint(r, p);
      info.samples.push_back(std::move(sample));
    }
    list.push_back(std::move(info));
    if (cut) return AdjustReadStatus::Cut;
  }
  return r.left() == 0 ? AdjustReadStatus::Ok : AdjustReadStatus::Cut;
}

namespace {

std::string blockBytes(const AdjustInfo& info) {
  plat::bytes::Writer w;
  w.raw(info.name, sizeof info.name);
  w.u8(info.quantMethod);
  w.u8(info.responseBasis);
  w.u8(info.concUnit);
  w.u8(info.reserved);
  w.i32(static_cast<std::int32_t>(info.samples.size()));
  w.u16(info.averageEqual);
  w.u8(info.throughOrigin);
  w.u8(info.lineForm);
  w.i32(static_cast<std::int32_t>(info.components.size()));
  for (const auto& c : info.components) {
    w.raw(c.name, sizeof c.name);
    w.i32(c.isIstd);
  }
  for (const auto& s : info.samples) {
    w.raw(s.fileName, sizeof s.fileName);
    w.raw(s.path, sizeof s.path);
    w.i32(static_cast<std::int32_t>(s.points.size()));
    for (const auto& p : s.points) {
      w.raw(p.name, sizeof p.name);
      w.i32(p.isIstd);
      w.f32(p.response);
      w.f32(p.conc);
      w.f32(p.sampleAmount);
      w.f32(p.fitY);
      w.f32(p.fitX);
      w.f32(p.deviation);
      w.f32(p.slope);
      w.f32(p.intercept);
      w.f32(p.determination);
      w.i32(p.count);
      w.f32(p.retTime);
    }
  }
  return w.take();
}

}  // namespace

std::string adjustFileBytes(const std::vector<AdjustInfo>& list) {
  std::string out;
  for (const auto& info : list) out += blockBytes(info);
  return out;
}

AdjustReadStatus LoadAdjustFile(const std::string& folder, std::vector<AdjustInfo>& list) {
  auto data = plat::fs::readFile(plat::joinPath(folder, kAdjustFileName));
  if (!data) return AdjustReadStatus::Missing;
  return parseAdjustFile(*data, list);
}

bool saveAdjustFile(const std::string& folder, const std::vector<AdjustInfo>& list) {
  plat::fs::ensureFolders(folder);  // the data folder of a fresh installation
  const std::string path = plat::joinPath(folder, kAdjustFileName);
  // A file that exists but cannot be read is never replaced: what it holds was never loaded.
  if (plat::fs::exists(path) && !plat::fs::readFile(path)) return false;
  plat::fs::AtomicFile file(path);
  if (!file.isOpen()) return false;
  for (const auto& info : list)
    if (!file.write(blockBytes(info))) return false;
  return file.commit();
}

}  // namespace kv
