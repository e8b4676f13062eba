// Acquisition of a run and the chromatogram files of the display.
#include <unistd.h>

#include <algorithm>
#include <cmath>

#include "data/engine/numeric.h"
#include "data/float_math.h"
#include "data/record_io.h"
#include "data/src_file.h"
#include "display/chrom_display.h"
#include "plat/core/files.h"
#include "plat/core/format.h"
#include "plat/core/gbk.h"

namespace kv {

using engine::toIntSat;

namespace {
constexpr float kNoStopTime = 999999.0f;
constexpr std::int32_t kScanPeriodMs = 50;  // the period of every stored scan time
}  // namespace

float ChromDisplay::ApplyTimeConstant(float x) const {
  const float T = m_fTimeConstant;
  // A response time of 0 asks for no smoothing; a negative or non-finite one (a damaged
  // record) would amplify or destroy the signal, so it smooths nothing either.
  if (m_vSamples.empty() || !(T > 0.0f) || !std::isfinite(T)) return x;
  const float e = period() * 0.001f;
  if (!(e + T > 0.0f)) return x;
  const float v = (e * x + T * m_vSamples.back()) / (e + T);
  // Rounding goes through an int of value x 10^4; beyond that range the value stays as it is.
  return std::fabs(v) < 2.0e5f ? RoundToDecimals(v, 4) : v;
}

void ChromDisplay::AddSample(float value, int smooth) {
  const float v = smooth ? ApplyTimeConstant(value) : value;
  m_vSamples.push_back(v);
  const int n = sampleCount();

  if (!m_bOverload) {
    if (v > 1000.0f && FloatEqual(v, m_fLastRaw)) {
      if (++m_nOverloadCount > 1000 / m_lSamplePeriod) m_bOverload = 1;
    } else {
      m_nOverloadCount = 0;
    }
    m_fLastRaw = v;
  }

  if (n == 1) {
    if (m_bRunning) {
      if (m_bAutoZero)
        ZeroBaseline(1);
      else if (m_nWaveSteps != 0)
        ZeroBaseline(0);
    }
    if (!m_bScanData) OnBaselinePos(cmd::Baseline10 + m_nBaselinePos);
  }

  if (m_bRunning && host_ && host_->isCmcPumpInstalled()) {
    const float y = v + zeroOffset();
    const InstCondRecord& ic = m_Record.InstCond;
    const float startH = static_cast<float>(static_cast<std::uint16_t>(ic.CmcStartHeight));
    const float endH = static_cast<float>(static_cast<std::uint16_t>(ic.CmcEndHeight));
    if (m_nCmcState == 0 && n >= m_lCmcStart) {
      if (y >= startH) {
        m_nCmcState = 1;
        if (ic.CmcWorkMode == 1)
          host_->startCmcProgram();
        else
          host_->setCmcValves(2);
      }
    } else if (m_nCmcState == 1) {
      if (IsSignalFalling() && y <= endH) {
        m_nCmcState = 2;
        if (ic.CmcWorkMode == 0) host_->setCmcValves(1);
      }
    }
  }

  // On-line detection runs a peak width behind the newest sample: the slope tests look one
  // width ahead. It goes before the self-stop, so that a stop handler that finishes the
  // detection sees every step taken.
  if (m_bRealTime && m_pParam && n > m_lPeakWidthSamples + 1) {
    OnlineDetect(n - m_lPeakWidthSamples - 1);
    if (IsOnlineBaseDue()) UpdateOnlineBaselines(0, 0);
  }

  if (m_lStopIndex > 0 && m_bRunning && n == m_lStopIndex && host_) host_->stopAcquisition();
}

int ChromDisplay::IsSignalFalling() const {
  const int n = sampleCount();
  if (n == 0) return 0;
  const int k = std::max(0, n - 1 - 2 * (1000 / m_lSamplePeriod));
  return m_vSamples[static_cast<std::size_t>(n - 1)] - m_vSamples[static_cast<std::size_t>(k)] <=
                 -0.05f
             ? 1
             : 0;
}

void ChromDisplay::ClearData(int all) {
  reset();
  m_bTailPeak = 0;
  m_vTailStart.clear();
  m_vTailEnd.clear();
  resetOnlineDetection();
  if (all) {
    // A buffer of its own: samples shared with a result panel stay with it.
    m_vSamples = SampleBuffer();
    pyramid_.clear();
    pyramidRevision_ = m_vSamples.revision();
  }
}

void ChromDisplay::BeginRun() {
  m_bRunning = 1;
  m_lFirst = 0;
  if (!m_bScanData) {
    m_fXMax -= m_fXMin;
    m_fXMin = 0.0f;
  }
  m_lSavedCount = 0;
  m_lRunEnd = -1;
  UpdateScale();
  repaint(true);
  const float stop = m_pParam ? m_pParam->StopTime : kNoStopTime;
  m_lStopIndex = FloatEqual(stop, kNoStopTime) ? 0 : toIntSat(stop * 60000.0 / period());
}

void ChromDisplay::EndRun(int fit) {
  m_bRunning = 0;
  m_lRunEnd = sampleCount();
  if (fit) OnZoom(cmd::FitSecondPeak);
}

void ChromDisplay::SetSamplingValue(int ms) {
  ms = std::max(1, ms);  // a rate above 1000 per second would give a period of 0
  if (ms != m_lSamplePeriod) m_pFilterBuf.clear();
  m_lSamplePeriod = ms;
  m_lPeakWidthSamples = GetWidthInSamples(0);
  float w = m_pParam ? m_pParam->MinWidth : 0.0f;
  if (FloatEqual(w, 0.0f)) w = 1.0f;
  m_lOnlineWindow = toIntSat(w * 1000.0 / ms * 5.0);
  if (m_bFilter && m_pFilterBuf.empty()) CreateFilterBuffer();
}

void ChromDisplay::SetRealTimeIntegration(int on) {
  m_bRealTime = on;
  if (on) {
    ClearData(0);
    catchUpOnlineDetection();
  }
}

void ChromDisplay::SetAutoZero(int on) {
  m_bAutoZero = on;
  if (!on && m_pParam) {
    m_pParam->UseZero = 0;
    m_pParam->ZeroValue = 0.0f;
  }
}

void ChromDisplay::SetProgramSteps(int gradCount, int waveCount, const PumpGradStep* grad,
                                   const WaveProgStep* wave, int cmcStartMinutes) {
  m_nGradSteps = grad ? std::max(0, gradCount) : 0;
  m_nWaveSteps = wave ? std::max(0, waveCount) : 0;
  m_pGradSteps = grad;
  m_pWaveSteps = wave;
  m_nCmcState = 0;
  m_lCmcStart = toIntSat(static_cast<double>(cmcStartMinutes) * 60000.0 / m_lSamplePeriod);
}

void ChromDisplay::SetWaveProgramSteps(int n) {
  if (n == m_nWaveSteps) return;
  m_nWaveSteps = n;
  repaint(true);
}

void ChromDisplay::SetGradientStepCount(int n) {
  if (n == m_nGradSteps) return;
  m_nGradSteps = n;
  repaint(true);
}

void ChromDisplay::FillSrcHeader(SrcFileHeader& h, int count) const {
  h = SrcFileHeader{};
  h.setMagic();
  h.Kind = m_bScanData ? SrcFileHeader::kKindScan : SrcFileHeader::kKindChromatogram;
  h.SampleCount = count < 0 ? sampleCount() : count;
  h.YMax = m_fYMax;
  h.YMin = m_fYMin;
  if (m_bScanData) {
    h.XMax = m_fScanEnd;
    h.XMin = m_fScanStart;
    h.SampleValue = toIntSat(m_fScanStep * 100.0f);
  } else {
    h.XMax = m_fXMax;
    h.XMin = 0.0f;
    h.SampleValue = m_lSamplePeriod;
  }
  h.BkColor = m_crBack;
  h.CurveColor = m_crLine;
  h.BaselineColor = m_crBase;
  plat::setField(h.SignalUnit, m_strUnit);
  h.FormatNumber = 2;
}

ChromDisplay::SaveResult ChromDisplay::SaveSrcFile(const std::vector<float>& samples,
                                                   std::string& path,
                                                   const std::string& projectName, int station) {
  SaveResult result;
  if (path.empty()) return result;
  std::string bytes;
  StringSink sink(bytes);
  SrcFileHeader h;
  FillSrcHeader(h, static_cast<int>(samples.size()));
  if (!WriteSrcHeader(sink, h) || !WriteSampleBlock(samples, sink)) return result;
  if (host_) {
    if (std::optional<AnalysisRecord> rec = host_->runRecord(projectName, station)) {
      rec->Param.UseZero = m_pParam ? m_pParam->UseZero : 0;
      rec->Param.ZeroValue = m_pParam ? m_pParam->ZeroValue : 0.0f;
      if (!WriteAnalysisRecord(sink, *rec)) return result;
    }
  }
  // The complete file goes to a temporary name and is then moved to a name that does not
  // exist yet: an earlier chromatogram is never replaced.
  const std::string temp = plat::fmt("%s.%d.part", path, static_cast<int>(::getpid()));
  if (!plat::fs::writeFileAtomic(temp, bytes)) return result;
  const std::size_t dot = path.rfind('.');
  const std::size_t slash = path.rfind('/');
  const bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  const std::string stem = hasExt ? path.substr(0, dot) : path;
  const std::string ext = hasExt ? path.substr(dot) : std::string(".src");
  std::string target = path;
  for (int k = 1; k < 10000; ++k) {
    if (plat::fs::moveNoReplace(temp, target)) {
      result.ok = 1;
      result.renamed = target != path;
      if (result.renamed && host_) {
        host_->setStatusPaneText(2, target);
        host_->audit(plat::fmt("File [%s] exists, run saved as [%s]", path, target));
      }
      path = target;
      return result;
    }
    if (!plat::fs::exists(target)) break;  // the move failed for another reason
    target = plat::fmt("%s-%d%s", stem, k, ext);
  }
  plat::fs::removeFile(temp);
  return result;
}

bool ChromDisplay::ApplySrcHeader(const SrcFileHeader& h) {
  if (!h.isValid()) return false;
  const bool rangesOk = std::isfinite(h.YMax) && std::isfinite(h.YMin) && std::isfinite(h.XMax) &&
                        std::isfinite(h.XMin) && h.YMax >= h.YMin &&
                        (h.isScan() || h.XMax >= h.XMin);
  if (rangesOk) {
    m_fYMax = h.YMax;
    m_fYMin = h.YMin;
    m_fXMax = h.XMax;
    m_fXMin = h.XMin;
  }
  m_lSamplePeriod = std::max(1, h.SampleValue);
  m_lFirst = toIntSat(static_cast<double>(m_fXMin) * 60000.0 / m_lSamplePeriod);
  if (h.isScan()) {
    const float a = std::isfinite(h.XMax) ? h.XMax : 700.0f;
    const float b = std::isfinite(h.XMin) ? h.XMin : 190.0f;
    m_fScanEnd = std::max(a, b);
    m_fScanStart = std::min(a, b);
    if (rangesOk) {
      m_fXMax = m_fScanEnd;
      m_fXMin = m_fScanStart;
    }
    SetScanStep(static_cast<float>(h.SampleValue) * 0.01f);
    m_bScanData = 1;
    m_lSamplePeriod = kScanPeriodMs;
    SetDetectorCode("108");
    m_lFirst = 0;
  }
  m_crBack = h.BkColor;
  m_crLine = h.CurveColor;
  m_crBase = h.BaselineColor;
  m_strUnit = plat::getField(h.SignalUnit);
  rangesFromFile_ = rangesOk;
  return true;
}

bool ChromDisplay::WriteHeaderAndSamples(ByteSink& out) const {
  SrcFileHeader h;
  FillSrcHeader(h, sampleCount());
  return WriteSrcHeader(out, h) && WriteSampleBlock(m_vSamples, out);
}

int ChromDisplay::LoadSrcFile(const std::string& path, AnalysisRecord* out) {
  if (path.empty()) return 0;
  ChromatogramFile file;
  if (readChromatogramFile(path, file) != SrcStatus::Ok) return 0;
  return LoadSrcFile(file, out);
}

int ChromDisplay::LoadSrcFile(ChromatogramFile& file, AnalysisRecord* out) {
  if (!ApplySrcHeader(file.file.header)) return 0;
  if (m_vSamples.empty()) {
    m_vSamples.share(file.samples);
    pyramid_ = std::move(file.pyramid);
    pyramidRevision_ = file.pyramidRevision;
    file.pyramid.clear();
  } else {
    m_vSamples.insert(m_vSamples.end(), file.samples.begin(), file.samples.end());
  }
  if (file.file.recordStatus == 1) {
    m_Record = file.file.record;
    m_pParam = &m_Record.Param;
  }
  if (out) *out = m_Record;
  fittedOnLoad_.reset();
  if (rangesFromFile_ && m_fXMax > m_fXMin && m_fYMax > m_fYMin && showsAllSamples()) {
    UpdateDivisions();
  } else {
    // A file opens showing all of its data. Its stored ranges are those of the window that
    // wrote it (at the end of a run the acquisition window's, which may cut the tallest peaks
    // off), or have no width or height, or cannot be drawn at all.
    fullView(false);
    fittedOnLoad_ = currentZoom();
  }
  m_bFromFile = 1;
  return 1;
}

int ChromDisplay::StoreRangesInHeader(SrcFileHeader& h) const {
  bool differed = !FloatEqual(h.YMax, m_fYMax) || !FloatEqual(h.YMin, m_fYMin) ||
                  !FloatEqual(h.XMax, m_fXMax) || !FloatEqual(h.XMin, m_fXMin);
  if (differed && fittedOnLoad_) {
    // Still the view the file opened in: nothing the analyst changed.
    const ZoomState& v = *fittedOnLoad_;
    auto near = [](float a, float b, float span) {
      return std::fabs(a - b) <= 1e-5f * std::max(1.0f, std::fabs(span));
    };
    const float xs = v.xMax - v.xMin, ys = v.yMax - v.yMin;
    if (near(v.xMin, m_fXMin, xs) && near(v.xMax, m_fXMax, xs) && near(v.yMin, m_fYMin, ys) &&
        near(v.yMax, m_fYMax, ys))
      differed = false;
  }
  h.YMax = m_fYMax;
  h.YMin = m_fYMin;
  if (!m_bScanData) {
    h.XMax = m_fXMax;
    h.XMin = m_fXMin;
  }
  return differed ? 1 : 0;
}

}  // namespace kv
