// Prints how the engine integrates the generated shapes of the sweep (tests/engine/shape_sweep.h)
// and chromatogram files: for looking at a case while working on the engine.
//
//   engine_shapes [-d] [-p] [-s] [-w DIR] [-h H] [-r FIRST LAST] [TEXT...]
//       every sweep case whose kind and name contain all the TEXTs; -d also lists its peaks and
//       baseline pieces, -s the peaks after each step of the run (-m FILE with it: the baseline
//       model of the detected peaks written to FILE), -w DIR writes each case to DIR as a
//       chromatogram file (KIND-N.src) for opening in the program; -h leaves out peaks lower than
//       H above the chord between their ends, -r those outside the samples FIRST..LAST; -p with -d
//       lists each sample of that range beside the true baseline, peaks and noise
//   engine_shapes [-s] [-h H] [-r FIRST LAST] FILE.src...
//       the peaks of the files, integrated with their own methods
//   engine_shapes -t TABLE.tsv [-v] FILE.src
//       the peaks of the file read against another data system's peak table of the same run
//       (tests/engine/reference_table.h): matched rows, area deviations, baseline marks; -v lists
//       every row
//   engine_shapes -N SEED ... FILE.src...
//       either of the above on the files with the tests' two microvolts of noise added, drawn
//       from SEED (tests/engine/other_detector.h)
//   engine_shapes -n N [-a] [-d] [-s] [TEXT...]
//       the selected sweep cases again over N other draws of their noise, listing the peaks that
//       fail (with -a every peak): how a change holds up beyond the one draw each case is tuned
//       with; -d and -s list each draw as they list a case
//   engine_shapes -D N [-d] [-s] [TEXT...]
//       the selected sweep cases with their Nth other draw of the noise (as -n numbers them) in
//       place of their own: for looking at a draw that fails
//   engine_shapes -L N ...
//       the sweep with the Nth other layout of the peaks of its whole runs (the GC-FID-like run and
//       the runs whose widths grow): places, widths and heights drawn anew, as a run the engine
//       was never tuned on
//   engine_shapes -z MV ...
//       any of the above with each run's or file's level MV higher: as a detector whose zero
//       lies that far below reports them (a run must read alike wherever its zero lies)
//   engine_shapes -x
//       one hash of every peak record, baseline piece and drop line of the whole sweep: a change
//       that is meant to keep every result shows the same hash before and after
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "data/src_file.h"
#include "tests/engine/other_detector.h"
#include "tests/engine/reference_table.h"
#include "tests/engine/run_shapes.h"
#include "tests/engine/shape_sweep.h"

namespace {

using kv::CPeakProcess;
using kv::test::shapes::SweepCase;
using kv::test::shapes::Tally;

// What the lists show: peaks at least this high, inside these samples; the steps of a run.
double shown = 0;
int firstShown = 0, lastShown = 1 << 30;
bool stages = false;

// With a generated run: the true baseline at each peak's ends, and how high the peaks' curves
// stand there.
const kv::test::KnownRun* truthOf = nullptr;

void listPeaks(const CPeakProcess& e) {
  std::vector<double> base, clean;
  if (truthOf) {
    base = truthOf->baseline();
    clean = truthOf->clean();
  }
  for (int k = 0; k < e.peakCount(); ++k) {
    const kv::PeakResult& p = e.m_vPeaks[k];
    // The height above the chord between its ends: before the baselines fHeight is the raw
    // extreme.
    const int apex = e.apexIndexOf(p);
    const kv::BaseLine chord{p.lStart, p.lEnd, p.fStartValue, p.fEndValue};
    const double rise =
        apex >= 0 && apex < e.sampleCount() ? e.m_vSamples[apex] - chord.valueAt(apex) : 0.0;
    if (std::fabs(rise) < shown || p.lEnd < firstShown || p.lStart > lastShown) continue;
    bool found = false;
    const kv::BaseLine b = e.FindBaseLine(p, found);
    std::printf("  %3d %-3s %7d..%-7d apex %7d  h %10.4f (%8.4f) area %10.5f  ends %9.4f %9.4f", k,
                p.szType, p.lStart, p.lEnd, apex, p.fHeight, rise, p.fArea, p.fStartValue,
                p.fEndValue);
    if (found) std::printf("  piece %d..%d %9.4f %9.4f", b.lStart, b.lEnd, b.fStartValue, b.fEndValue);
    if (!base.empty())
      std::printf("  true %9.4f %9.4f (+%.4f +%.4f)", base[p.lStart], base[p.lEnd], clean[p.lStart],
                  clean[p.lEnd]);
    std::printf("\n");
  }
  if (!e.m_vTailStart.empty()) {
    std::printf("  tail ranges:");
    for (std::size_t r = 0; r < e.m_vTailStart.size() && r < e.m_vTailEnd.size(); ++r)
      std::printf(" %d..%d", e.m_vTailStart[r], e.m_vTailEnd[r]);
    std::printf("\n");
  }
}

// With -a and -n: a line for every true peak of every draw, not only those that fail.
bool allLines = false;

// With -p and -d: each sample of the shown range beside the true baseline and peaks under it.
bool samplesShown = false;

// With -w: the folder the selected cases are written to as chromatogram files.
const char* writeTo = nullptr;

// With -z: how far (mV) the detector's zero lies below the generated runs' or the files' (their
// level moves up).
double zeroShift = 0;

// With -N: the seed of the noise added to the files' samples (0: none).
unsigned noiseSeed = 0;

// A file's samples as this run reads them: with the noise of -N and the level of -z.
std::vector<float> samplesOf(const kv::SrcFile& file) {
  return kv::test::withZeroMoved(
      noiseSeed ? kv::test::withNoise(file.samples, noiseSeed) : file.samples,
      static_cast<float>(zeroShift));
}

// With -m: the baseline model of the detected peaks, one stretch a line, to this file.
const char* modelFile = nullptr;

void writeModel(const CPeakProcess& e) {
  if (!modelFile) return;
  std::FILE* f = std::fopen(modelFile, "a");  // one block per case
  if (!f) return;
  const kv::engine::BaselineModel m = e.makeBaselineModel();
  std::fprintf(f, "# %d samples\n", e.sampleCount());
  for (const kv::engine::RestingStretch& s : m.stretches())
    std::fprintf(f, "%d %d %.6f %.6f %.6f\n", s.first, s.last, s.firstLevel, s.lastLevel, s.wander);
  std::fclose(f);
}

// The run's steps one by one, the peaks after each (and the model made after detection).
class StepPrinter : public kv::EngineHost {
 public:
  void logText(const std::string&) override {}
  void stepDone(std::string_view step, const CPeakProcess& e) override {
    std::printf(" %.*s:\n", static_cast<int>(step.size()), step.data());
    listPeaks(e);
    if (step.starts_with("tails kept whole")) writeModel(e);
  }
};

void listStages(kv::test::Engine& t) {
  StepPrinter printer;
  t.e.setHost(&printer);
  t.run();
  t.e.setHost(&t.host);
}

int files(int argc, char** argv) {
  for (int a = 1; a < argc; ++a) {
    kv::SrcFile file;
    if (kv::readSrcFile(argv[a], file) != kv::SrcStatus::Ok) {
      std::fprintf(stderr, "%s: cannot read\n", argv[a]);
      return 1;
    }
    kv::test::Engine t(samplesOf(file), file.header.SampleValue, kv::test::Engine::AsOpened{});
    t.method = file.record.Param;
    std::printf("%s: %zu samples at %d ms\n", argv[a], file.samples.size(),
                file.header.SampleValue);
    if (stages)
      listStages(t);
    else
      listPeaks(t.run());
  }
  return 0;
}

// The run of a chromatogram file against a reference table.
int againstTable(const char* table, const char* path, bool verbose) {
  const std::vector<kv::test::TableRow> rows = kv::test::readTable(table);
  kv::SrcFile file;
  if (rows.empty() || kv::readSrcFile(path, file) != kv::SrcStatus::Ok) {
    std::fprintf(stderr, "cannot read %s or %s\n", table, path);
    return 1;
  }
  kv::test::Engine t(samplesOf(file), file.header.SampleValue, kv::test::Engine::AsOpened{});
  t.method = file.record.Param;
  const CPeakProcess& e = t.run();
  const double shift = kv::test::tableShift(file.header.SampleValue);
  kv::test::printReading(rows, e, kv::test::readAgainst(rows, e, shift), shift, verbose);
  return 0;
}

// With -s and -d: the steps of a case's run, its true peaks and reported peaks.
void showCase(const SweepCase& c, bool dump) {
  if (stages) {
    kv::test::Engine t(c.run.samples(), c.run.period, kv::test::Engine::AsOpened{});
    kv::test::shapes::applyMethod(c, t.method);
    listStages(t);
  }
  if (dump) {
    kv::test::Engine t(c.run.samples(), c.run.period, kv::test::Engine::AsOpened{});
    kv::test::shapes::applyMethod(c, t.method);
    const CPeakProcess& e = t.run();
    const kv::test::KnownRun::Truth truth = c.run.truth();
    const std::vector<double> own = c.run.ownAreas();
    truthOf = &c.run;
    std::printf("  true peaks (apex, height, sigma, tau, own area):\n");
    for (std::size_t k = 0; k < truth.apex.size(); ++k) {
      const kv::test::TruePeak& t = c.run.peaks[k];
      if (truth.apex[k] < firstShown || truth.apex[k] > lastShown) continue;
      std::printf("    %3zu %7d %8.3f %7.1f %7.1f %10.5f\n", k + 1, truth.apex[k], t.height,
                  t.sigma, t.tau, own[k]);
    }
    listPeaks(e);
    truthOf = nullptr;
    if (samplesShown) {
      const std::vector<double> base = c.run.baseline(), clean = c.run.clean();
      const std::vector<float>& v = e.m_vSamples;
      const int from = std::max(0, firstShown), to = std::min<int>(lastShown, int(v.size()) - 1);
      for (int i = from; i <= to; ++i)
        std::printf("    %7d %10.4f  base %10.4f  peaks %10.4f  noise %+8.4f\n", i, v[i], base[i],
                    clean[i], v[i] - base[i] - clean[i]);
    }
  }
}

}  // namespace

// FNV-1a over bytes.
void hashBytes(std::uint64_t& h, const void* data, std::size_t size) {
  const auto* b = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) h = (h ^ b[i]) * 1099511628211ull;
}

int hashSweep() {
  std::uint64_t h = 14695981039346656037ull;
  for (const SweepCase& c : kv::test::shapes::sweep()) {
    kv::test::Engine t(c.run.samples(), c.run.period, kv::test::Engine::AsOpened{});
    const CPeakProcess& e = t.run();
    for (const kv::PeakResult& p : e.m_vPeaks) hashBytes(h, &p, sizeof p);
    for (const auto& [key, seg] : e.m_mapBaseLine) hashBytes(h, &seg, sizeof seg);
    for (const auto& [key, seg] : e.m_mapVBaseLine) hashBytes(h, &seg, sizeof seg);
  }
  std::printf("%016llx\n", static_cast<unsigned long long>(h));
  return 0;
}

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "-x") == 0) return hashSweep();
  bool dump = false, verbose = false;
  const char* table = nullptr;
  int draws = 0, oneDraw = 0;
  unsigned layout = 0;
  std::vector<std::string> words;
  int a = 1;
  for (; a < argc && argv[a][0] == '-'; ++a) {
    if (std::strcmp(argv[a], "-d") == 0)
      dump = true;
    else if (std::strcmp(argv[a], "-s") == 0)
      stages = true;
    else if (std::strcmp(argv[a], "-p") == 0)
      samplesShown = true;
    else if (std::strcmp(argv[a], "-a") == 0)
      allLines = true;
    else if (std::strcmp(argv[a], "-n") == 0 && a + 1 < argc)
      draws = std::max(0, std::atoi(argv[++a]));
    else if (std::strcmp(argv[a], "-L") == 0 && a + 1 < argc)
      layout = static_cast<unsigned>(std::max(0, std::atoi(argv[++a])));
    else if (std::strcmp(argv[a], "-D") == 0 && a + 1 < argc)
      oneDraw = std::max(0, std::atoi(argv[++a]));
    else if (std::strcmp(argv[a], "-m") == 0 && a + 1 < argc)
      modelFile = argv[++a];
    else if (std::strcmp(argv[a], "-w") == 0 && a + 1 < argc)
      writeTo = argv[++a];
    else if (std::strcmp(argv[a], "-z") == 0 && a + 1 < argc)
      zeroShift = std::atof(argv[++a]);
    else if (std::strcmp(argv[a], "-N") == 0 && a + 1 < argc)
      noiseSeed = static_cast<unsigned>(std::max(0, std::atoi(argv[++a])));
    else if (std::strcmp(argv[a], "-t") == 0 && a + 1 < argc)
      table = argv[++a];
    else if (std::strcmp(argv[a], "-v") == 0)
      verbose = true;
    else if (std::strcmp(argv[a], "-h") == 0 && a + 1 < argc)
      shown = std::atof(argv[++a]);
    else if (std::strcmp(argv[a], "-r") == 0 && a + 2 < argc) {
      firstShown = std::atoi(argv[++a]);
      lastShown = std::atoi(argv[++a]);
    }
  }
  if (table) {
    if (a < argc) return againstTable(table, argv[argc - 1], verbose);
    std::fprintf(stderr, "-t TABLE needs the run's file after it\n");
    return 2;
  }
  if (a < argc && std::strstr(argv[argc - 1], ".src")) return files(argc - a + 1, argv + a - 1);
  for (; a < argc; ++a) {
    words.emplace_back(argv[a]);
  }
  std::map<std::string, Tally> tallies;
  int cases = 0, failed = 0;
  std::vector<SweepCase> all = kv::test::shapes::sweep(layout);
  for (SweepCase& c : kv::test::shapes::runShapes(layout)) all.push_back(std::move(c));
  for (SweepCase& c : all) {
    c.run.level += zeroShift;
    if (oneDraw > 0) {
      c = kv::test::shapes::drawn(std::move(c), static_cast<unsigned>(oneDraw));
      c.name += " draw " + std::to_string(oneDraw);
    }
    const std::string label = c.kind + " " + c.name;
    bool match = true;
    for (const std::string& w : words) match = match && label.find(w) != std::string::npos;
    if (!match) continue;
    if (draws > 0) {
      for (int d = 1; d <= draws; ++d) {
        SweepCase other = kv::test::shapes::drawn(c, static_cast<unsigned>(d));
        other.name += " draw " + std::to_string(d);
        ++cases;
        if (!check(other, tallies[c.kind], allLines)) ++failed;
        showCase(other, dump);
      }
      continue;
    }
    ++cases;
    if (!check(c, tallies[c.kind], true)) ++failed;
    if (writeTo) {
      const std::string path = std::string(writeTo) + "/" + c.kind + "-" + std::to_string(cases) + ".src";
      if (c.run.write(path) != kv::SrcStatus::Ok) std::fprintf(stderr, "%s: cannot write\n", path.c_str());
      else std::printf("  written to %s\n", path.c_str());
    }
    if (c.kind == "fid") {
      kv::test::Engine t(c.run.samples(), c.run.period, kv::test::Engine::AsOpened{});
      const kv::test::shapes::Reading r = readingOf(c, t.run(), true);
      std::printf(
          "  %d measured: median %.2f %%, p90 %.2f %%, %d within 5 %%; %d of %d apart are BB; %d "
          "pieces stray\n",
          r.measured, 100 * r.median, 100 * r.p90, r.within5, r.apartOwn, r.apart, r.strayed);
    }
    showCase(c, dump);
  }
  for (const auto& [kind, t] : tallies)
    std::printf("%-8s %4d true peaks: %4d found, %4d within tolerance, %d false peaks\n",
                kind.c_str(), t.peaks, t.found, t.within, t.falsePeaks);
  std::printf("%d of %d cases pass\n", cases - failed, cases);
  return 0;
}
