// The arithmetic window's use of the control: two sources and the curve computed from them.
#include "display/multi_chrom_display.h"

#include "plat/core/gbk.h"

namespace kv {

// Keeps the sources as curves 0 and 1 and appends the result behind them. Without reload, and with
// two curves already present, the files are not read again and only the result is computed anew.
CombineResult MultiChromDisplay::CombineCurves(const std::string& file1, const std::string& file2,
                                               int op, const std::array<COLORREF, 3>& colours,
                                               int reload, float value,
                                               const std::array<float, 4>& windows) {
  // The range check must precede the cast to CurveOp. It also ensures that the first source has a
  // name, which the branch for an empty name relies on.
  if (file1.empty() || op < 0 || op > 4) return {CombineResult::NoSource};
  const CurveOp operation = static_cast<CurveOp>(op);
  const float y = operation == CurveOp::YShift ? value : 0.0f;
  const plat::SysTime now = plat::now();

  if (reload || curveCount() < 2) {
    FreeCurves();
    // Both sources, or neither: a refused one leaves the control empty, so that the next
    // computation reads the files again.
    auto refuse = [&](CombineResult r) {
      FreeCurves();
      repaint(true);
      return r;
    };
    for (int i = 0; i < 2; ++i) {
      const std::string& file = i == 0 ? file1 : file2;
      OverlayCurve c;
      if (file.empty()) {
        // A missing second source becomes a hidden curve without samples. It borrows the first
        // curve's kind, period and scan end, so it passes the compatibility check below; front()
        // exists because the first name is never empty here.
        const CurveInfo& c0 = m_vCurves.front().info;
        c.info.nKind = c0.nKind;
        c.info.nSampleValue = c0.nSampleValue;
        c.info.fScanEnd = c0.fScanEnd;
      } else {
        std::optional<SrcFile> f = readCurve(file, false);
        if (!f) return refuse({CombineResult::Unreadable, i});
        if (i == 0) takeHeader(f->header);
        c.info.nKind = f->header.isScan() ? 1 : 0;
        c.info.nSampleValue = sampleValueOf(f->header, i == 0);
        c.info.fScanEnd = c.info.nKind ? f->header.XMax : 0.0f;
        c.samples = std::move(f->samples);
        c.path = file;
      }
      if (i == 1) {
        const CurveInfo& c0 = m_vCurves.front().info;
        // Samples are paired by index, so both curves must agree exactly in kind, period and scan
        // end.
        if (c.info.nKind != c0.nKind || c.info.nSampleValue != c0.nSampleValue ||
            c.info.fScanEnd != c0.fScanEnd)
          return refuse({CombineResult::Incompatible, 1});
      }
      c.info.setFile(plat::utf8ToGbk(file));
      c.info.bShow = file.empty() ? 0 : 1;
      c.info.stInjectTime = now;
      c.info.crColor = colours[static_cast<std::size_t>(i)];
      m_vCurves.push_back(std::move(c));
    }
    m_bFromFile = 1;
  } else {
    // The previous result makes way, so that the new one is again curve 2, the one
    // WriteResultCurve saves.
    EraseCurve(2);
  }

  CurveInfo& c1 = m_vCurves[1].info;
  c1.fXOffset = op <= 2 ? value : 0.0f;
  c1.fYOffset = op <= 2 ? 0.0f : y;
  // c0 and c1 refer into m_vCurves and must not be used after the push_back below, which may
  // reallocate it.
  const CurveInfo& c0 = m_vCurves[0].info;
  OverlayCurve r;
  r.samples = CombineSamples(m_vCurves[0].samples, m_vCurves[1].samples, operation, c0.nSampleValue,
                             c1.nSampleValue, value, windows);
  r.info.bShow = 1;
  r.info.crColor = colours[2];
  r.info.nKind = c0.nKind;
  r.info.nSampleValue = c0.nSampleValue;
  r.info.fScanEnd = c0.fScanEnd;
  // With a positive shift the result begins inside the first curve: at 3 s its sample 0 comes from
  // that curve's sample at 3 s, so it is drawn 3 s later. With a negative shift it begins at the
  // first curve's sample 0 and needs no offset.
  r.info.fXOffset = op <= 1 && value > 0.0f ? value : 0.0f;
  // This stamp carries the parameters, not a usable date; UnpackArithmeticParams reads them back.
  r.info.stInjectTime = PackArithmeticParams(operation, windows, now);
  m_vCurves.push_back(std::move(r));
  repaint(true);
  return {CombineResult::Done};
}

ChromDisplay::SaveResult MultiChromDisplay::WriteResultCurve(std::string& path,
                                                             const std::string& projectName) {
  // Exactly three curves means that both sources and a result are present; otherwise nothing is
  // saved and the default result is returned.
  if (curveCount() != 3) return {};
  return SaveSrcFile(m_vCurves[2].samples, path, projectName, 0);
}

}  // namespace kv
