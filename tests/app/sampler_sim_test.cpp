// The workstation with the simulated autosampler: the instrument's request for the queue is
// answered once however many acquisition windows are open, and a queue started as the status
// panel starts it runs in the simulator, each injection becoming a run whose chromatogram lands
// in its queue row's project and group under the row's file name, integrated.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <thread>

#include "app/acquisition_frame.h"
#include "app/main_frame.h"
#include "app/serial_instrument_link.h"
#include "app/templates.h"
#include "app/zelo_app.h"
#include "audit/audit_log.h"
#include "data/src_file.h"
#include "instcond/sampler_files.h"
#include "instcond/sampler_method_editor.h"
#include "instcond/sampler_para_editor.h"
#include "plat/core/files.h"
#include "plat/core/gbk.h"
#include "plat/ui/doc_template.h"
#include "plat/ui/document.h"
#include "project/project_store.h"
#include "project/ui/project_view.h"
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
using Bytes = std::vector<std::uint8_t>;

using kvtest::pumpUntil;

// A queue row of "sampler.pty".
std::string sample(std::uint8_t position, std::uint8_t injections, const char* project,
                   const char* group, const char* file) {
  std::string e(200, '\0');
  e[0] = char(position);
  e[1] = char(injections);
  e[4] = 10;
  std::memcpy(&e[40], project, std::strlen(project));
  std::memcpy(&e[72], group, std::strlen(group));
  std::memcpy(&e[104], file, std::strlen(file));
  return e;
}

class SamplerSimTest : public ::testing::Test {
 protected:
  SamplerSimTest() { kv::auditLog().setSink(&audit); }
  ~SamplerSimTest() override {
    CZeloApp::frameWiring() = nullptr;
    kv::auditLog().setSink(nullptr);
    kvtest::pump();
  }
  std::string dataFolder() const { return box.path().toStdString() + "/data_vu"; }
  void writeQueue(const std::string& bytes) {
    plat::fs::ensureFolders(dataFolder());
    ASSERT_TRUE(plat::fs::writeFileAtomic(dataFolder() + "/sampler.pty", bytes));
  }
  static std::size_t acquisitionWindows(CZeloApp& app) {
    return app.templateById(kTemplateAcquisition)->documents().size();
  }

  kvtest::Sandbox box;
  kv::AuditCapture audit;
};

TEST_F(SamplerSimTest, TheQueueRequestIsAnsweredOnceWithTwoAcquisitionWindowsOpen) {
  writeQueue(sample(0, 1, "", "", "a") + sample(1, 1, "", "", "b"));
  kvtest::PtyInstrument instrument(sim::InstrumentModel::Options{}, sim::Scenario::standard());
  ASSERT_TRUE(instrument.ok());
  instrument.wireProgram();
  CZeloApp app;
  ASSERT_TRUE(app.InitInstance({}));
  ASSERT_TRUE(app.mainWnd()->instrumentLink()->isOpen());
  ASSERT_TRUE(pumpUntil([&] { return acquisitionWindows(app) == 1; }, kGenerous));

  // Single values from the detector open the second acquisition window.
  std::uint8_t single[12] = {0x00, 0x12, 0x7A, 0x00, 0x00, 0x09, 0x3D, 0x00, 1};
  instrument.host().sendBurst({sim::InstrumentModel::payload(0x70, 0xA0, single)});
  ASSERT_TRUE(pumpUntil([&] { return acquisitionWindows(app) == 2; }, kGenerous));

  const std::uint8_t none[12] = {};
  instrument.host().sendBurst({sim::InstrumentModel::payload(0xA0, 0x27, none)});
  const Bytes end = {0x20, 0xA0, 0x81, 0x99, 0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  ASSERT_TRUE(pumpUntil([&] { return instrument.count(end) >= 1; }, kGenerous));
  pumpUntil([] { return false; }, 300ms);  // a second answer would have come by now
  std::size_t rows = 0;
  for (const Bytes& p : instrument.heard()) rows += p.size() == 16 && p[1] == 0xA0 && p[2] == 0x27;
  EXPECT_EQ(rows, 2u);
  EXPECT_EQ(instrument.count(end), 1u);
  app.mainWnd()->close();
  app.ExitInstance();
}

TEST_F(SamplerSimTest, TheParameterDialogShowsTheSimulatorsValvesAndAxisResults) {
  kvtest::PtyInstrument instrument(sim::InstrumentModel::Options{}, sim::Scenario::standard());
  ASSERT_TRUE(instrument.ok());
  instrument.wireProgram();
  CZeloApp app;
  ASSERT_TRUE(app.InitInstance({}));
  CMainFrame* main = app.mainWnd();
  ASSERT_TRUE(pumpUntil([&] { return !main->IsLinkStale(); }, kGenerous));  // the instrument spoke

  // The dialog open, as the status panel opens it: its answers reach it.
  kv::SamplerParaEditor para(main->sampler().params(), main->samplerLink());
  main->sampler().setOpenParams(&para);
  para.onFirstTimer();  // asks for the valve states
  ASSERT_TRUE(pumpUntil([&] { return para.valveStatesReceived(); }, kGenerous));
  EXPECT_EQ(para.valveText(1), "OFF");
  EXPECT_TRUE(para.switchValve(1, [] { return true; }));  // the administrator's gate passed
  ASSERT_TRUE(pumpUntil([&] { return para.valveText(1) == "ON"; }, kGenerous));
  EXPECT_FALSE(para.switchValve(0, [] { return false; }));
  para.checkAxis(2);
  ASSERT_TRUE(pumpUntil([&] { return para.axisChecked(2); }, kGenerous));
  EXPECT_EQ(para.axisResultText(2), "正确");
  main->sampler().setOpenParams(nullptr);
  // Switched once: the refused switch sent nothing.
  std::size_t switches = 0;
  for (const Bytes& p : instrument.heard()) switches += p.size() == 16 && p[2] == 0x83;
  EXPECT_EQ(switches, 1u);
  main->close();
  app.ExitInstance();
}

TEST_F(SamplerSimTest, EachInjectionOfTheQueueBecomesAnIntegratedRunInItsRowsGroup) {
  // Two injections from A05 into project p1, group g1, as "road"; the current project is
  // another one.
  writeQueue(sample(4, 2, "p1", "g1", "road"));
  const std::string scenario = box.path().toStdString() + "/scenario.txt";
  std::ofstream(scenario) << "noise 0.01\npeak 0.05 200 1.5\n";
  CZeloApp::frameWiring() = [&](CMainFrame& f) {
    SerialInstrumentLink::SimulatorSetup setup;
    setup.executable = std::string(KV_BUILD_DIR) + "/sim/kv7400-sim";
    setup.extraArgs = {"--scenario", scenario, "--sampler-prepare-ms", "1000"};
    f.setInstrumentLink(std::make_unique<SerialInstrumentLink>(1, setup));
  };
  CZeloApp app;
  ASSERT_TRUE(app.InitInstance({}));
  CMainFrame* main = app.mainWnd();
  ASSERT_TRUE(main->instrumentLink()->isOpen());
  auto* tree = dynamic_cast<CProjectView*>(main->workspaceView(CMainFrame::ProjectTab));
  ASSERT_NE(tree, nullptr);
  for (const char* name : {"cur", "p1"}) {
    kv::AnalysisRecord rec;
    rec.setProjectName(name);
    ASSERT_EQ(tree->store().StoreProjectRecord(rec), kv::StoreStatus::Ok);
  }
  ASSERT_EQ(tree->store().addGroup("p1", "g1"), kv::StoreStatus::Ok);
  ASSERT_EQ(tree->store().setCurrentProject("cur"), kv::StoreStatus::Ok);
  ASSERT_TRUE(pumpUntil([&] { return acquisitionWindows(app) == 1; }, kGenerous));
  ASSERT_TRUE(pumpUntil([&] { return !main->IsLinkStale(); }, kGenerous));  // the instrument spoke

  // The method dialog confirmed with method 1 lasting 0.1 min; the panel then has the frame
  // take the methods and their times.
  kv::SamplerMethodEditor methods(main->sampler().methods());
  kv::MethodForm form = methods.currentForm();
  form.analysisTime = "0.1";
  kv::InputRefusal why;
  struct Link : kv::SamplerLink {
    explicit Link(CMainFrame& f) : frame(f) {}
    std::uint8_t address() override { return GetInstAddress(); }
    void send(const inst::Command& c) override { frame.SendInstPacket(c.data(), int(c.size())); }
    CMainFrame& frame;
  } link(*main);
  ASSERT_TRUE(methods.confirm(form, main->dataFolderPath(), link, &why)) << why.message;
  main->sampler().setMethods(methods.methods());
  main->ReloadMethodTimes();
  EXPECT_FLOAT_EQ(main->GetSampleRunTime(1), 0.1f);

  // "启动" on the panel: the queue goes out, then the start.
  EXPECT_EQ(main->sampler().startStop(), kv::SamplerModel::Start::Started);
  // Its status reaches the program: analysing A05, the first of two injections of sample 1.
  ASSERT_TRUE(pumpUntil([&] { return main->sampler().stateText() == "分析"; }, kGenerous));
  EXPECT_EQ(main->sampler().vialText(), "A05");
  EXPECT_EQ(main->sampler().injectionText(), "1/2");
  EXPECT_EQ(main->sampler().currentSample(), 1);

  const std::string folder = tree->store().GetGroupFolder("p1", "g1");
  ASSERT_FALSE(folder.empty());
  std::vector<std::string> files;
  ASSERT_TRUE(pumpUntil(
      [&] {
        files = plat::fs::listFiles(folder, "*.src");
        return files.size() == 2;
      },
      40s))
      << files.size() << " runs written";
  EXPECT_EQ(files, (std::vector<std::string>{"road-0001.src", "road-0002.src"}));
  for (const std::string& name : files) {
    SCOPED_TRACE(name);
    kv::SrcFile run;
    ASSERT_TRUE(pumpUntil(
        [&] {
          return kv::readSrcFile(folder + "/" + name, run, kv::SrcReadDepth::Results) ==
                     kv::SrcStatus::Ok &&
                 run.hasStoredResults();
        },
        10s));
    EXPECT_FALSE(run.results.peaks.empty()) << "the simulated peak is integrated";
    // The run lasted the method's 0.1 min.
    const double minutes = double(run.samples.size()) * run.header.SampleValue / 60000.0;
    EXPECT_NEAR(minutes, 0.1, 0.01);
  }
  main->close();
  app.ExitInstance();
}

}  // namespace
