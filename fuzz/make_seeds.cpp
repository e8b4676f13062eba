// Writes the first inputs of the fuzz targets into a folder: a default report with every block
// filled (chromatogram picture, tables, information blocks with a gradient and a wavelength
// program, calibration curves) and a chromatogram file with peaks. Templates (".pan") are the
// same format; the fuzzer finds the placeholder flag itself.
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>
#include <cstdio>
#include <string>

#include "data/src_file.h"
#include "plat/core/files.h"
#include "report/default_layout.h"
#include "report/default_report.h"

namespace {

// Two peaks in `n` samples (at a sixth and at five twelfths of the run).
std::vector<float> peaks(int n = 6000) {
  std::vector<float> v(std::size_t(n), 0.5f);
  for (const auto [c, sd, h] :
       {std::array<double, 3>{n / 6.0, n / 150.0, 50}, {n * 5 / 12.0, n / 100.0, 120}})
    for (int i = 0; i < n; ++i)
      v[std::size_t(i)] += float(h * std::exp(-0.5 * ((i - c) / sd) * ((i - c) / sd)));
  return v;
}

// The report data of a run of 60 samples: small inputs let the fuzzer try more of them.
kv::ReportData reportData() {
  kv::ReportData d;
  d.samples = peaks(60);
  d.samplePeriod = 50;
  for (const auto [start, apex, end] : {std::array<int, 3>{6, 10, 14}, {20, 25, 30}}) {
    kv::PeakResult p{};
    p.lStart = start;
    p.lEnd = end;
    p.fRetTime = float(apex) * 50.0f / 60000.0f;
    p.fHeight = d.samples[std::size_t(apex)];
    p.fArea = 1.5f;
    p.fStartValue = p.fEndValue = 0.5f;
    d.peaks.push_back(p);
    kv::BaseLine b{start, end, 0.5f, 0.5f};
    d.baseLines[{start, end}] = b;
  }
  kv::RptInstRecord& in = d.instrument;
  in.pumpCount = 2;
  in.detMode = 1;
  for (float t : {0.0f, 5.0f, 5.0f, 10.0f}) {
    kv::PumpGradStep s{};
    s.StepTime = t;
    s.StepFlow = 1.0f;
    s.StepRatio[0] = 60;
    s.StepRatio[1] = 40;
    s.StepFunction = 1;
    in.gradSteps.push_back(s);
  }
  in.gradStepCount = int(in.gradSteps.size());
  for (float t : {0.0f, 4.0f}) {
    kv::WaveProgStep w{};
    w.StepTime = t;
    w.StepWavelength = 254.0f + t;
    in.waveSteps.push_back(w);
  }
  in.waveStepCount = int(in.waveSteps.size());
  d.curves.quantMethod = 3;
  d.curves.names = {"Na"};
  kv::CurveEntry c;
  c.slope = 2.5f;
  c.intercept = 0.1f;
  c.determination = 0.999f;
  c.points = {{1, 2.6f, 1}, {2, 5.1f, 1}, {4, 10.1f, 1}};
  d.curves.curves["Na"] = c;
  return d;
}

// Little-endian words at their offsets, for the data files of other systems.
struct Words {
  std::string b;
  Words& at(std::size_t offset) {
    if (b.size() < offset) b.resize(offset, '\0');
    return *this;
  }
  Words& i32(std::int32_t v) {
    for (int i = 0; i < 4; ++i) b += char((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF);
    return *this;
  }
};

// One small file of each binary layout the import reads.
std::vector<std::pair<std::string, std::string>> importSeeds() {
  std::vector<std::pair<std::string, std::string>> out;
  Words org;
  org.i32(262).at(4);
  org.b += "ORG";
  org.at(104).i32(120).at(120).i32(4).i32(8).i32(0);
  for (int i = 0; i < 4; ++i) org.i32(1000 * i).i32(0);
  out.emplace_back("a.org", org.b);
  Words srd;
  srd.at(13).i32(3).i32(1).i32(2).i32(3);
  out.emplace_back("a.srd", srd.b);
  Words scaled;
  scaled.at(40).i32(2).i32(1000).i32(2000);
  out.emplace_back("a.dat", scaled.b);
  Words sla;
  sla.i32(2).at(256);
  sla.b += std::string("\x00\x00\x80\xff\xff\x7f", 6);
  out.emplace_back("a.sla", sla.b);
  Words che;
  che.at(254).i32(1).i32(0x447a0000).i32(0).at(322 + 56).i32(0x41a00000);  // 1000.0, mark 20.0
  out.emplace_back("a.che", che.b);
  Words raw;
  raw.at(11).i32(20).at(20).i32(0).i32(5).i32(6);
  out.emplace_back("a.raw", raw.b);
  Words sg;
  sg.at(16).i32(4).at(20).i32(1).i32(0).at(64).i32(2).i32(100).at(108).i32(3);
  out.emplace_back("a.sg", sg.b);
  out.emplace_back("a.txt", "min mV\n0 1.5\n0.5 2.5e1\n12:30 5\n");
  return out;
}

bool write(const std::string& path, const std::string& bytes) {
  if (plat::fs::writeFileAtomic(path, bytes)) return true;
  std::fprintf(stderr, "not written: %s\n", path.c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  kv::ReportSettings settings;
  settings.show = 0xFFFF;
  kv::CDrawRptDoc report;
  kv::createDefaultReport(report, reportData(), kv::ReportOptions{}, settings,
                          [&report] { report.AddPage(); });
  bool ok = write(dir + "/default.rpt", report.saveBytes());
  // One report per object, on one page.
  for (std::size_t i = 0; i < report.objects().size(); ++i) {
    kv::CDrawRptDoc one;
    kv::CDrawRptDoc copy;
    copy.loadBytes(report.saveBytes());
    const kv::CDrawObj* o = copy.objects()[i].get();
    auto* moved = const_cast<kv::CDrawObj*>(o);
    moved->MoveTo(moved->GetPosition().offset(0, -moved->GetPosition().normalized().top + 20),
                  nullptr);
    one.AddObject(copy.RemoveObject(moved));
    ok =
        write(dir + "/" + std::to_string(i) + "-" + o->className() + ".rpt", one.saveBytes()) && ok;
  }

  const std::vector<float> samples = peaks();
  ok = kv::writeSrcFile(dir + "/peaks.src", kv::SrcFileHeader::chromatogram(6000, 50), samples,
                        kv::AnalysisRecord{}) == kv::SrcStatus::Ok &&
       ok;
  for (const auto& [name, bytes] : importSeeds()) ok = write(dir + "/" + name, bytes) && ok;
  return ok ? 0 : 1;
}
