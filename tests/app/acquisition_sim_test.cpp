// An injection through the whole program: the simulated instrument starts a run, the
// acquisition window records it, and at the stop the chromatogram file holds exactly the run's
// samples with the project's record, is registered and opened. And a window thread that stalls
// for two seconds at 100 samples per second loses none of them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <atomic>
#include <csignal>
#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>

#include "app/acquisition_frame.h"
#include "app/chrom_frame.h"
#include "app/main_frame.h"
#include "app/serial_instrument_link.h"
#include "app/templates.h"
#include "app/zelo_app.h"
#include "audit/audit_log.h"
#include "data/src_file.h"
#include "display/ui/draw_pic_view.h"
#include "plat/core/files.h"
#include "plat/core/folders.h"
#include "plat/core/gbk.h"
#include "plat/core/settings.h"
#include "plat/ui/dc.h"
#include "plat/ui/doc_template.h"
#include "plat/ui/document.h"
#include "plat/ui/message_box.h"
#include "project/project_store.h"
#include "project/ui/project_view.h"
#include "report/report_doc.h"
#include "results/ui/ana_result_view.h"
#include "sim/instrument_model.h"
#include "sim/sim_host.h"
#include "tests/app/pty_instrument.h"
#include "tests/ui/qt_test_env.h"

namespace {

using namespace plat::ui;
using namespace std::chrono_literals;

// How long a test waits for what it expects of the program and the simulator: generous, since
// the machine may be loaded; a passing test waits only until it happens.
constexpr std::chrono::milliseconds kGenerous = 30s;

bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

class AcquisitionSimTest : public ::testing::Test {
 protected:
  AcquisitionSimTest() { kv::auditLog().setSink(&audit); }
  ~AcquisitionSimTest() override {
    CZeloApp::frameWiring() = nullptr;
    kv::auditLog().setSink(nullptr);
    kvtest::pump();
  }
  std::vector<std::string> auditTexts() const {
    std::vector<std::string> out;
    for (const auto& e : audit.entries()) out.push_back(plat::gbkToUtf8(e.text));
    return out;
  }
  // The path in the last audit line that begins with `head` and ends with "]".
  std::string auditPath(const std::string& head) const {
    std::string found;
    for (const std::string& t : auditTexts())
      if (t.rfind(head, 0) == 0 && t.back() == ']')
        found = t.substr(head.size(), t.size() - head.size() - 1);
    return found;
  }
  // The acquisition window of the detector, once it is open.
  CDblChlChildFrame* detectorFrame(CZeloApp& app) {
    DocTemplate* acq = app.templateById(kTemplateAcquisition);
    CDblChlChildFrame* frame = nullptr;
    pumpUntil(
        [&] {
          if (acq->documents().empty()) return false;
          frame = dynamic_cast<CDblChlChildFrame*>(acq->documents().front()->frame());
          return frame != nullptr;
        },
        5s);
    return frame;
  }
  static kv::CDrawPicView* chartOf(CDblChlChildFrame* frame) {
    for (View* v : frame->frameViews())
      if (auto* c = dynamic_cast<kv::CDrawPicView*>(v)) return c;
    return nullptr;
  }

  // The first station talks to a simulated instrument started with these arguments.
  static void wireSimulator(std::vector<std::string> args) {
    CZeloApp::frameWiring() = [args = std::move(args)](CMainFrame& f) {
      SerialInstrumentLink::SimulatorSetup setup;
      setup.executable = std::string(KV_BUILD_DIR) + "/sim/kv7400-sim";
      setup.extraArgs = args;
      f.setInstrumentLink(std::make_unique<SerialInstrumentLink>(1, setup));
    };
  }
  // Project p1 is current before the program starts, so the first window is prepared with it;
  // its runs store the values as they came (no response-time filter).
  static bool currentProjectBeforeStart() {
    kv::ProjectStore store(1);
    store.load();
    kv::AnalysisRecord rec;
    rec.setProjectName("p1");
    rec.InstCond.ResponseTime = 0.0f;
    return store.StoreProjectRecord(rec) == kv::StoreStatus::Ok &&
           store.setCurrentProject("p1") == kv::StoreStatus::Ok;
  }

  kvtest::Sandbox box;
  kv::AuditCapture audit;
};

TEST_F(AcquisitionSimTest, TheInstrumentsRunBecomesAnOpenedChromatogramOfExactlyItsSamples) {
  const std::string scenario = box.path().toStdString() + "/scenario.txt";
  std::ofstream(scenario) << "noise 0.01\npeak 0.05 200 1.5\nstart-run 2500\n";
  wireSimulator({"--scenario", scenario});
  CZeloApp app;
  ASSERT_TRUE(app.InitInstance({}));
  CMainFrame* main = app.mainWnd();
  ASSERT_TRUE(main->instrumentLink()->isOpen());

  // A current project: the run goes to its folder and carries its record.
  auto* tree = dynamic_cast<CProjectView*>(main->workspaceView(CMainFrame::ProjectTab));
  ASSERT_NE(tree, nullptr);
  kv::AnalysisRecord rec;
  rec.setProjectName("p1");
  ASSERT_EQ(tree->store().StoreProjectRecord(rec), kv::StoreStatus::Ok);
  ASSERT_EQ(tree->store().setCurrentProject("p1"), kv::StoreStatus::Ok);

  CDblChlChildFrame* frame = detectorFrame(app);
  ASSERT_NE(frame, nullptr);
  kv::CDrawPicView* view = chartOf(frame);
  ASSERT_NE(view, nullptr) << "the acquisition view is the window's chart";

  // The instrument starts the run by itself.
  ASSERT_TRUE(pumpUntil([&] { return view->IsRunning() != 0; }, kGenerous));
  EXPECT_TRUE(frame->isAcquiring());
  ASSERT_TRUE(pumpUntil([&] { return view->Chart().GetSampleCount() >= 400; }, kGenerous));

  // Stop from the window (confirmed). Everything up to here is the run.
  const std::vector<float> shown = view->Chart().m_vSamples;
  box.prompter().push(IDYES);
  ASSERT_TRUE(sendCommand(frame, Cmd::AcqStop));
  EXPECT_FALSE(view->IsRunning());

  const std::string path = auditPath("Write file[");
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(plat::folderOf(path), tree->store().projectFolder("p1"));
  kv::SrcFile file;
  ASSERT_EQ(kv::readSrcFile(path, file, kv::SrcReadDepth::Record), kv::SrcStatus::Ok);
  EXPECT_EQ(file.samples, shown);
  EXPECT_EQ(plat::getField(file.record.ProjectName), "p1");
  EXPECT_GT(*std::max_element(file.samples.begin(), file.samples.end()), 100.0f)
      << "the simulated peak is in the run";
  // The safety copy holds the same samples.
  const auto copy = plat::fs::readFile(kv::runTempFolder(1) + "/UVD1.tmp");
  ASSERT_TRUE(copy.has_value());
  EXPECT_EQ(copy->size(), shown.size() * sizeof(float));

  // Registered with the project and opened (the injection options open it after the run).
  const auto& files = tree->store().openProjects().at("p1");
  EXPECT_NE(std::find(files.begin(), files.end(), plat::fileNameOf(path)), files.end());
  Document* opened = app.findDocument(QString::fromStdString(path));
  ASSERT_NE(opened, nullptr);
  ASSERT_FALSE(opened->views().empty());
  auto* openedView = dynamic_cast<kv::CDrawPicView*>(opened->views().front());
  ASSERT_NE(openedView, nullptr);
  EXPECT_EQ(openedView->Chart().m_vSamples, shown);

  // Opened integrated: the window lists the simulated peak at the run's highest sample, and
  // the same peaks went back into the file's result sections behind the unchanged samples and
  // record.
  auto* chromFrame = dynamic_cast<CChildFrame1*>(opened->frame());
  ASSERT_NE(chromFrame, nullptr);
  const std::vector<kv::PeakResult>& listed = chromFrame->GetAnaResultView()->result().m_vPeaks;
  const int apex = int(std::max_element(shown.begin(), shown.end()) - shown.begin());
  const float apexMinutes = float(apex) * float(file.header.SampleValue) / 60000.0f;
  EXPECT_TRUE(std::any_of(listed.begin(), listed.end(),
                          [&](const kv::PeakResult& p) {
                            return p.lStart < apex && apex < p.lEnd &&
                                   std::abs(p.fRetTime - apexMinutes) < 0.005f;
                          }))
      << listed.size() << " peaks listed, apex at sample " << apex;
  EXPECT_EQ(openedView->Chart().m_vPeaks.size(), listed.size()) << "the chart marks them";
  kv::SrcFile stored;
  ASSERT_EQ(kv::readSrcFile(path, stored, kv::SrcReadDepth::Results), kv::SrcStatus::Ok);
  EXPECT_EQ(stored.samples, shown);
  EXPECT_EQ(plat::getField(stored.record.ProjectName), "p1");
  ASSERT_TRUE(stored.hasStoredResults()) << "the results were written back";
  ASSERT_EQ(stored.results.peaks.size(), listed.size());
  for (std::size_t i = 0; i < listed.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_FLOAT_EQ(stored.results.peaks[i].fRetTime, listed[i].fRetTime);
    EXPECT_FLOAT_EQ(stored.results.peaks[i].fArea, listed[i].fArea);
  }

  main->close();
  app.ExitInstance();
}

// The first run after start-up, as an analyst starts it: the program has just opened the line
// and the detector idles while the window shows its trace; the run is started from the toolbar.
// The zero at the start takes the detector's baseline, so the run starts on it (nothing was
// injected before: no peak comes before the run's own). The run's negative peak takes the
// trace below the window's range, and a mark at the bottom edge says so.
TEST_F(AcquisitionSimTest, TheFirstRunAfterStartUpStartsOnItsBaselineAndMarksATraceOffTheScale) {
  const std::string scenario = box.path().toStdString() + "/scenario.txt";
  // 9 s after each start, a sample that absorbs 200 mAU less than the mobile phase.
  std::ofstream(scenario) << "noise 0.01\npeak 0.15 -200 1.5\n";
  {
    kv::ProjectStore store(1);
    store.load();
    kv::AnalysisRecord rec;
    rec.setProjectName("p1");
    ASSERT_EQ(rec.InstCond.DetMode, 0) << "a single wavelength: the run is zeroed at its start";
    ASSERT_EQ(store.StoreProjectRecord(rec), kv::StoreStatus::Ok);
    ASSERT_EQ(store.setCurrentProject("p1"), kv::StoreStatus::Ok);
  }
  CZeloApp::frameWiring() = [&](CMainFrame& f) {
    SerialInstrumentLink::SimulatorSetup setup;
    setup.executable = std::string(KV_BUILD_DIR) + "/sim/kv7400-sim";
    setup.extraArgs = {"--scenario", scenario};
    f.setInstrumentLink(std::make_unique<SerialInstrumentLink>(1, setup));
  };
  CZeloApp app;
  ASSERT_TRUE(app.InitInstance({}));
  CMainFrame* main = app.mainWnd();
  main->resize(1366, 740);
  main->show();
  CDblChlChildFrame* frame = detectorFrame(app);
  ASSERT_NE(frame, nullptr);
  kv::CDrawPicView* view = chartOf(frame);
  ASSERT_NE(view, nullptr);
  kv::CDrawPic& chart = view->Chart();
  const auto shown = [&](float v) { return v + chart.zeroOffset(); };

  // The idle detector for twelve seconds, the scenario's peak time after power-up among them;
  // the run is started at once should the idle trace move.
  ASSERT_TRUE(pumpUntil(
      [&] {
        const int n = chart.GetSampleCount();
        return n >= 600 || (n > 0 && std::abs(shown(chart.m_vSamples.back())) > 100);
      },
      60s));
  float idleLow = 0;
  for (float v : chart.m_vSamples) idleLow = std::min(idleLow, v);
  EXPECT_GT(idleLow, -1.0f) << "an idle detector shows its baseline";

  // The start button of the program's toolbar.
  main->updateActions(main->mainToolbar()->actions());
  QToolButton* button = main->toolButton(main->mainToolbar(), Cmd::AcqStart);
  ASSERT_TRUE(button && button->isEnabled());
  QTest::mouseClick(button, Qt::LeftButton);
  ASSERT_TRUE(view->IsRunning());
  // The first second of the run, before its peak.
  ASSERT_TRUE(pumpUntil([&] { return chart.GetSampleCount() >= 50; }, 15s));
  const float first = shown(chart.m_vSamples.back());
  EXPECT_NEAR(first, 0.0f, 1.0f) << "the run starts on its baseline";
  EXPECT_GE(first, chart.m_fYMin);
  EXPECT_LE(first, chart.m_fYMax);
  EXPECT_EQ(chart.offScale(), 0);

  // The trace falls below the range and stays there for three seconds.
  const float bottom = chart.m_fYMin;
  ASSERT_GT(bottom, -150.0f);
  ASSERT_TRUE(pumpUntil(
      [&] {
        const kv::SampleBuffer& v = chart.m_vSamples;
        return v.size() >= 150 &&
               std::all_of(v.end() - 150, v.end(), [&](float s) { return shown(s) < bottom; });
      },
      15s));
  EXPECT_EQ(chart.offScale(), -1) << "the newest value lies below the range";
  // The mark, in the trace's colour, at the bottom edge below the newest sample: the trace
  // itself is out of sight there.
  const QImage picture = chart.renderImage();
  const int x = kv::CDrawPic::kMarginLeft + chart.SampleToX(chart.GetSampleCount() - 1);
  const int edge = kv::CDrawPic::kMarginTop + chart.plotHeight();
  const QRgb trace = plat::ui::toQColor(chart.m_crLine).rgb() & 0xFFFFFF;
  int marked = 0;
  for (int y = edge - 14; y < edge; ++y) marked += (picture.pixel(x, y) & 0xFFFFFF) == trace;
  EXPECT_GE(marked, 4) << "column " << x << " above row " << edge;

  box.prompter().push(IDYES);
  sendCommand(frame, Cmd::AcqCancel);
  main->close();
  app.ExitInstance();
}

// A detector value the simulated instrument sent, in mAU (computed here from the two
// energies), and when, in ms since that instrument started.
struct SentValue {
  std::uint32_t ms;
  double value;
};
std::vector<SentValue> sentDetector(const std::vector<sim::Captured>& captured) {
  std::vector<SentValue> out;
  for (const sim::Captured& c : captured) {
    const std::vector<std::uint8_t>& p = c.payload;
    if (p.size() != 16 || p[1] != 0x70 || p[2] != 0xA0) continue;
    auto le32 = [&](int at) {
      std::uint32_t v = 0;
      for (int i = 3; i >= 0; --i) v = v << 8 | p[std::size_t(at + i)];
      return v;
    };
    const std::uint32_t reference = le32(4), sample = le32(8);
    if (le32(12) != 0 || reference == 0 || sample == 0) continue;
    out.push_back({c.ms, 1000.0 * (std::log10(double(reference)) - std::log10(double(sample)))});
  }
  return out;
}

// The detector values the simulated instrument sent, in order (its own capture: "<ms> <hex
// payload>" lines).
std::vector<double> sentDetectorValues(const std::string& capture) {
  std::vector<double> out;
  for (const SentValue& v : sentDetector(sim::readCaptureFile(capture))) out.push_back(v.value);
  return out;
}

// Where in the sent values the stored run begins: its first sample is the value sent, and each
// later one is the first-order filter of time constant `T` (seconds) over `e` seconds per sample,
// y = (e x + T y') / (e + T), applied to the value sent and the sample stored before it, within
// 1e-4. Nothing when no place, or more than one, fits.
std::optional<std::size_t> runOffset(const std::vector<double>& sent,
                                     const std::vector<float>& stored, double e, double T,
                                     double* worst) {
  std::optional<std::size_t> found;
  *worst = 1e9;
  for (std::size_t k = 0; !stored.empty() && k + stored.size() <= sent.size(); ++k) {
    if (std::abs(sent[k] - stored[0]) > 1e-4) continue;
    double dev = 0;
    for (std::size_t i = 1; i < stored.size(); ++i) {
      const double want = (e * sent[k + i] + T * double(stored[i - 1])) / (e + T);
      dev = std::max(dev, std::abs(double(stored[i]) - want));
    }
    *worst = std::min(*worst, dev);
    if (dev > 1e-4) continue;
    if (found) return std::nullopt;
    found = k;
  }
  return found;
}

// A response time of 0 in the project stores the instrument's values as they came; one of 2 s
// smooths them with a 2-second first-order filter. The window takes the response time when it
// is prepared and again when the project's conditions change.
TEST_F(AcquisitionSimTest, TheRunFileHoldsTheSentValuesThroughTheConditionsResponseTime) {
  const std::string scenario = box.path().toStdString() + "/scenario.txt";
  const std::string sent = box.path().toStdString() + "/sent.txt";
  // A 100 mAU peak 3 s after each start.
  std::ofstream(scenario) << "noise 0.01\npeak 0.05 100 1.2\n";
  ASSERT_TRUE(currentProjectBeforeStart());
  wireSimulator({"--scenario", scenario, "--capture-sent", sent});
  CZeloApp app;
  ASSERT_TRUE(app.InitInstance({}));
  CMainFrame* main = app.mainWnd();
  auto* tree = dynamic_cast<CProjectView*>(main->workspaceView(CMainFrame::ProjectTab));
  ASSERT_NE(tree, nullptr);
  ASSERT_EQ(tree->store().GetCurrentProjectName(0), "p1");
  CDblChlChildFrame* frame = detectorFrame(app);
  ASSERT_NE(frame, nullptr);
  kv::CDrawPicView* view = chartOf(frame);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->Chart().m_fTimeConstant, 0.0f) << "prepared with the project's conditions";

  for (const float T : {0.0f, 2.0f}) {
    SCOPED_TRACE(T);
    if (T != 0.0f) {
      // The analyst changes the project's conditions: the open window takes them at once.
      kv::AnalysisRecord rec = *tree->store().GetCurrentProjectRecord(0);
      rec.InstCond.ResponseTime = T;
      ASSERT_EQ(tree->store().UpdateProjectInstCond(rec), kv::StoreStatus::Ok);
      main->ApplyCurrentProjectToChannels();
      EXPECT_EQ(view->Chart().m_fTimeConstant, T);
    }
    // A run of the peak: started and stopped in the window.
    ASSERT_TRUE(pumpUntil([&] { return view->Chart().GetSampleCount() >= 20; }, kGenerous));
    ASSERT_TRUE(sendCommand(frame, Cmd::AcqStart));
    ASSERT_TRUE(view->IsRunning());
    ASSERT_TRUE(pumpUntil([&] { return view->Chart().GetSampleCount() >= 400; }, kGenerous));
    box.prompter().push(IDYES);
    ASSERT_TRUE(sendCommand(frame, Cmd::AcqStop));
    ASSERT_FALSE(view->IsRunning());
    const std::string path = auditPath("Write file[");
    ASSERT_FALSE(path.empty());
    kv::SrcFile file;
    ASSERT_EQ(kv::readSrcFile(path, file, kv::SrcReadDepth::Record), kv::SrcStatus::Ok);
    EXPECT_EQ(file.record.InstCond.ResponseTime, T) << "the file says what was applied";

    const std::vector<double> values = sentDetectorValues(sent);
    const double e = double(file.header.SampleValue) / 1000.0;
    double worst = 0;
    const auto at = runOffset(values, file.samples, e, T, &worst);
    ASSERT_TRUE(at.has_value()) << file.samples.size() << " samples, " << values.size()
                                << " values sent, closest fit off by " << worst;
    // Smoothing that was not asked for, or not done, shows as far more than 1e-4.
    double unfiltered = 0, peakSent = 0, peakStored = 0;
    for (std::size_t i = 0; i < file.samples.size(); ++i) {
      unfiltered = std::max(unfiltered, std::abs(double(file.samples[i]) - values[*at + i]));
      peakSent = std::max(peakSent, values[*at + i]);
      peakStored = std::max(peakStored, double(file.samples[i]));
    }
    EXPECT_GT(peakSent, 95.0) << "the peak is in the run";
    if (T == 0.0f) {
      EXPECT_LE(unfiltered, 1e-4);
      EXPECT_NEAR(peakStored, peakSent, 1e-4);
    } else {
      EXPECT_GT(unfiltered, 1.0);
      EXPECT_LT(peakStored, peakSent - 10.0);
    }
  }

  main->close();
  app.ExitInstance();
}

// With the automatic report on, the run's report is built beside its chromatogram, saved and
// closed again; it reopens with the chromatogram, the result table and the information blocks.
TEST_F(AcquisitionSimTest, AnAutomaticReportLeavesTheRunsReportBesideIt) {
  const std::string scenario = box.path().toStdString() + "/scenario.txt";
  std::ofstream(scenario) << "noise 0.01\npeak 0.05 200 1.5\nstart-run 2500\n";
  {
    auto k = plat::reg::openKey(plat::SettingsKeys::settings(), plat::reg::Open::Create);
    ASSERT_TRUE(k && k->setDword("JYAdvanceMask", 2));  // report only: nothing stays open
  }
  wireSimulator({"--scenario", scenario});
  CZeloApp app;
  ASSERT_TRUE(app.InitInstance({}));
  CMainFrame* main = app.mainWnd();
  CDblChlChildFrame* frame = detectorFrame(app);
  ASSERT_NE(frame, nullptr);
  kv::CDrawPicView* view = chartOf(frame);
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(pumpUntil([&] { return view->IsRunning() != 0; }, kGenerous));
  ASSERT_TRUE(pumpUntil([&] { return view->Chart().GetSampleCount() >= 400; }, kGenerous));
  box.prompter().push(IDYES);
  ASSERT_TRUE(sendCommand(frame, Cmd::AcqStop));
  kvtest::pump();

  const std::string path = auditPath("Write file[");
  ASSERT_FALSE(path.empty());
  const std::string report = path.substr(0, path.size() - 4) + ".rpt";
  const auto bytes = plat::fs::readFile(report);
  ASSERT_TRUE(bytes) << report;
  kv::CDrawRptDoc doc;
  doc.loadBytes(*bytes);
  std::vector<std::string> classes;
  for (const auto& o : doc.objects()) classes.push_back(o->className());
  for (const char* c : {"CDrawRptPic", "CDrawAR"})
    EXPECT_NE(std::find(classes.begin(), classes.end(), c), classes.end()) << c;
  EXPECT_EQ(app.findDocument(QString::fromStdString(report)), nullptr) << "closed again";
  EXPECT_EQ(app.findDocument(QString::fromStdString(path)), nullptr);

  main->close();
  app.ExitInstance();
}

// The instrument end of a pseudo-terminal driven by the test: detector payloads exactly when
// the test sends them.
class PtyDetector : public kvtest::PtyInstrument {
 public:
  PtyDetector() : kvtest::PtyInstrument(kvtest::quietInstrument()) {}
  // One detector value of absorbance `mAU`.
  void send(double mAU) {
    constexpr double kReference = 1.0e6;
    std::uint8_t p[12] = {};
    put32(p, std::uint32_t(kReference));
    put32(p + 4, std::uint32_t(std::lround(kReference / std::pow(10.0, mAU / 1000.0))));
    host().sendBurst({sim::InstrumentModel::payload(0x70, 0xA0, p)});
  }

 private:
  static void put32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = std::uint8_t(v >> (8 * i));
  }
};

TEST_F(AcquisitionSimTest, AStalledWindowCatchesUpWithoutLosingASample) {
  PtyDetector detector;
  ASSERT_FALSE(detector.path().empty());
  detector.wireProgram();
  CZeloApp app;
  ASSERT_TRUE(app.InitInstance({}));
  ASSERT_TRUE(app.mainWnd()->instrumentLink()->isOpen());
  detector.send(0.0);
  CDblChlChildFrame* frame = detectorFrame(app);
  ASSERT_NE(frame, nullptr);
  kv::CDrawPicView* view = chartOf(frame);
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(pumpUntil([&] { return view->Chart().GetSampleCount() >= 1; }, kGenerous));
  const int before = view->Chart().GetSampleCount();

  // 100 samples per second for four seconds, a rising signal so their order shows.
  constexpr int kCount = 400;
  std::atomic<int> sent{0};
  std::thread instrument([&] {
    auto next = std::chrono::steady_clock::now();
    for (int i = 1; i <= kCount; ++i) {
      detector.send(0.5 * i);
      sent = i;
      next += 10ms;
      std::this_thread::sleep_until(next);
    }
  });
  // A handler on the window thread that does not return for two seconds.
  pumpUntil([&] { return sent >= 100; }, 5s);
  std::this_thread::sleep_for(2s);
  instrument.join();

  ASSERT_TRUE(
      pumpUntil([&] { return view->Chart().GetSampleCount() >= before + kCount; }, kGenerous))
      << view->Chart().GetSampleCount() - before;
  kvtest::pump(200);
  EXPECT_EQ(view->Chart().GetSampleCount(), before + kCount);
  const std::vector<float>& s = view->Chart().m_vSamples;
  for (std::size_t i = std::size_t(before) + 1; i < s.size(); ++i)
    ASSERT_GT(s[i], s[i - 1]) << "sample " << i << " out of order";

  app.mainWnd()->close();
  app.ExitInstance();
}

}  // namespace

namespace {

// The real-time integration switch reaches the open acquisition window at once, and the next
// start of the program keeps it.
TEST_F(AcquisitionSimTest, RealTimeIntegrationReachesTheOpenWindowAndIsRemembered) {
  PtyDetector detector;
  ASSERT_FALSE(detector.path().empty());
  detector.wireProgram();
  CZeloApp app;
  ASSERT_TRUE(app.InitInstance({}));
  CMainFrame* main = app.mainWnd();
  detector.send(0.0);
  CDblChlChildFrame* frame = detectorFrame(app);
  ASSERT_NE(frame, nullptr);
  kv::CDrawPicView* view = chartOf(frame);
  ASSERT_NE(view, nullptr);
  const auto checked = [&] { return plat::ui::routeUpdate({main}, Cmd::RealTimeIntegration); };
  EXPECT_TRUE(checked().enabled);
  EXPECT_FALSE(checked().checked.value_or(true));
  EXPECT_EQ(view->Chart().m_bRealTime, 0);

  for (const int on : {1, 0}) {
    SCOPED_TRACE(on);
    ASSERT_TRUE(main->route(Cmd::RealTimeIntegration));
    EXPECT_EQ(view->Chart().m_bRealTime, on);
    EXPECT_EQ(checked().checked.value_or(on == 0), on == 1);
    const auto key = plat::reg::openKey(plat::SettingsKeys::settings(), plat::reg::Open::Existing);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->getDword("AutoPeak"), std::optional<std::uint32_t>(std::uint32_t(on)));
  }

  main->close();
  app.ExitInstance();
}

}  // namespace

namespace {

// The simulated instrument killed during a run and a new one connected with the Link button.
// The file has no times of its own (sample i is at i periods), so the run ends where the link
// went: its file holds the samples the first instrument sent from the start on, in order, at
// their own times, and nothing of the second. The analyst is told; the alarm log and the audit
// trail say when the link went and when it came back.
TEST_F(AcquisitionSimTest, ARunEndsWhereTheLinkWentAndTheLogsSayWhenItCameBack) {
  const std::string scenario = box.path().toStdString() + "/scenario.txt";
  const std::string sent = box.path().toStdString() + "/sent.txt";
  std::ofstream(scenario) << "noise 0.01\npeak 0.05 100 1.2\n";
  ASSERT_TRUE(currentProjectBeforeStart());
  wireSimulator({"--scenario", scenario, "--capture-sent", sent});
  CZeloApp app;
  ASSERT_TRUE(app.InitInstance({}));
  CMainFrame* main = app.mainWnd();
  auto* link = dynamic_cast<SerialInstrumentLink*>(main->instrumentLink());
  ASSERT_TRUE(link && link->simulator());
  CDblChlChildFrame* frame = detectorFrame(app);
  ASSERT_NE(frame, nullptr);
  kv::CDrawPicView* view = chartOf(frame);
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(pumpUntil([&] { return view->Chart().GetSampleCount() >= 20; }, kGenerous));
  ASSERT_TRUE(sendCommand(frame, Cmd::AcqStart));
  ASSERT_TRUE(view->IsRunning());
  ASSERT_TRUE(pumpUntil([&] { return view->Chart().GetSampleCount() >= 300; }, kGenerous));

  // The instrument goes away in the middle of the run.
  box.prompter().clear();
  ASSERT_EQ(::kill(link->simulator()->pid(), SIGKILL), 0);
  ASSERT_TRUE(pumpUntil([&] { return !main->linkState().linkUp(); }, kGenerous));
  EXPECT_TRUE(pumpUntil([&] { return !view->IsRunning(); }, kGenerous))
      << "the run ends at the loss";
  const std::vector<SentValue> first = sentDetector(sim::readCaptureFile(sent));
  ASSERT_FALSE(first.empty());

  // A new instrument, reached with the Link button; its samples arrive.
  QToolButton* linkButton = main->toolButton(main->mainToolbar(), Cmd::Reconnect);
  ASSERT_NE(linkButton, nullptr);
  linkButton->click();
  ASSERT_TRUE(pumpUntil([&] { return main->linkState().linkUp(); }, kGenerous));
  const int shown = view->Chart().GetSampleCount();
  ASSERT_TRUE(pumpUntil([&] { return view->Chart().GetSampleCount() >= shown + 100; }, kGenerous));
  if (view->IsRunning()) {  // the run went on across the outage: its file shows what it joined
    box.prompter().push(IDYES);
    sendCommand(frame, Cmd::AcqStop);
  }

  const std::string path = auditPath("Write file[");
  ASSERT_FALSE(path.empty());
  kv::SrcFile file;
  ASSERT_EQ(kv::readSrcFile(path, file, kv::SrcReadDepth::Record), kv::SrcStatus::Ok);
  const int period = file.header.SampleValue;
  ASSERT_GT(period, 0);
  std::vector<double> values;
  for (const SentValue& v : first) values.push_back(v.value);
  double worst = 0;
  const auto at = runOffset(values, file.samples, period / 1000.0, 0.0, &worst);
  ASSERT_TRUE(at.has_value()) << file.samples.size() << " samples in the file, " << values.size()
                              << " sent before the loss; closest fit off by " << worst;
  // The file's last sample is n - 1 periods after its first: as far apart as the instrument sent
  // them, give or take how late its loop stamped them.
  const std::size_t n = file.samples.size();
  ASSERT_GE(n, 300u);
  const double sentOver = double(first[*at + n - 1].ms) - double(first[*at].ms);
  EXPECT_NEAR(double(n - 1) * period, sentOver, 2000.0);
  // The run ends with what reached the program before the loss: at most what was still on the
  // way (sent, not yet read) is missing at its end.
  EXPECT_LE(values.size() - (*at + n), std::size_t(1000 / period + 20));

  // Told, with the file.
  bool told = false;
  for (const auto& b : box.prompter().boxes())
    told = told || (b.text.contains(QStringLiteral("连接中断")) &&
                    b.text.contains(QString::fromStdString(path)));
  EXPECT_TRUE(told);

  // The alarm log and the audit trail: the loss (with the time of the last data), the run's
  // file, then the return.
  const auto lines = plat::fs::readLines(plat::dataRoot() + "/KV7400_clean.log");
  ASSERT_TRUE(lines);
  const auto indexOf = [](const std::vector<std::string>& texts, const std::string& part) {
    for (std::size_t i = 0; i < texts.size(); ++i)
      if (plat::gbkToUtf8(texts[i]).find(part) != std::string::npos) return int(i);
    return -1;
  };
  const int went = indexOf(*lines, "与仪器的连接中断（最后收到数据：");
  const int ended = indexOf(*lines, "进样在连接中断处结束，数据已保存到 " + path);
  const int back = indexOf(*lines, "与仪器的连接恢复。");
  EXPECT_GE(went, 0);
  EXPECT_GT(ended, went);
  EXPECT_GT(back, ended);
  std::vector<std::string> audited;
  for (const auto& e : audit.entries()) audited.push_back(e.text);
  const int auditWent = indexOf(audited, "与仪器的连接中断（最后收到数据：");
  EXPECT_GE(auditWent, 0);
  EXPECT_GT(indexOf(audited, "与仪器的连接恢复。"), auditWent);

  main->close();
  app.ExitInstance();
}

}  // namespace
