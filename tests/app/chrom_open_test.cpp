// Opening a chromatogram in the program, offscreen: the file is read once, the chart and the
// result panel share its samples, which are the file's bytes and are written back as they were;
// a slow opening shows its progress, and Cancel leaves no window behind.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QProgressDialog>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "app/chrom_frame.h"
#include "app/main_frame.h"
#include "app/templates.h"
#include "app/zelo_app.h"
#include "app/zelo_doc.h"
#include "display/ui/draw_pic_view.h"
#include "plat/core/files.h"
#include "plat/ui/doc_template.h"
#include "plat/ui/file_dialog.h"
#include "plat/ui/tabbed_mdi.h"
#include "results/ui/ana_result_view.h"
#include "tests/app/quiet_link.h"
#include "tests/ui/qt_test_env.h"

using namespace plat::ui;
using namespace std::chrono_literals;

namespace {

// A chromatogram file laid out by hand: the 72-byte header and n samples (two peaks on a
// slow ramp), nothing after them.
std::string handWrittenFile(std::size_t n, std::int32_t periodMs) {
  std::string b(72 + 4 * n, '\0');
  const std::int32_t count = static_cast<std::int32_t>(n), format = 2;
  std::memcpy(b.data(), "Version1.0", 10);
  std::memcpy(b.data() + 12, &count, 4);
  std::memcpy(b.data() + 44, &periodMs, 4);
  std::memcpy(b.data() + 48, "mV", 2);
  std::memcpy(b.data() + 68, &format, 4);
  for (std::size_t i = 0; i < n; ++i) {
    const double a = (double(i) - 0.3 * n) / 400.0, c = (double(i) - 0.7 * n) / 900.0;
    const float v = static_cast<float>(1e-5 * double(i) + 40.0 * std::exp(-0.5 * a * a) +
                                       15.0 * std::exp(-0.5 * c * c));
    std::memcpy(b.data() + 72 + 4 * i, &v, 4);
  }
  return b;
}

std::string sampleBytes(const std::string& file, std::size_t n) { return file.substr(72, 4 * n); }

QProgressDialog* shownDialog() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<QProgressDialog*>(w); d && d->isVisible()) return d;
  return nullptr;
}

class ChromOpen : public ::testing::Test {
 protected:
  static constexpr std::size_t kSamples = 5 * kv::kSampleStretch + 7;

  ChromOpen() : realReader_(CZeloDoc::reader()) {
    CZeloApp::frameWiring() = [](CMainFrame& f) {
      f.setInstrumentLink(std::make_unique<kvtest::QuietLink>());
    };
    path = box.path() + "/run.src";
    bytes = handWrittenFile(kSamples, 2);
    EXPECT_TRUE(plat::fs::writeFileAtomic(path.toStdString(), bytes));
    // Every reading is counted; a delay per stretch makes it as slow as a large file on a slow
    // disk.
    CZeloDoc::reader() = [this](const std::string& p, kv::ChromatogramFile& out,
                                const kv::ReadProgress& progress) {
      ++reads;
      return realReader_(p, out, [&](double f) {
        ++stretches;
        std::this_thread::sleep_for(delay);
        return progress(f);
      });
    };
    EXPECT_TRUE(app.InitInstance({}));
  }
  ~ChromOpen() override {
    app.ExitInstance();
    CZeloApp::frameWiring() = nullptr;
    CZeloDoc::reader() = realReader_;
    setFileDialogHook(nullptr);
  }

  // Opens the file as a menu command does, from inside the event loop; `duringIt` runs every
  // 20 ms meanwhile.
  Document* openFromTheMenu(std::function<void(QTimer&)> duringIt = {}) {
    Document* doc = nullptr;
    QEventLoop loop;
    QTimer probe;
    if (duringIt) QObject::connect(&probe, &QTimer::timeout, [&] { duringIt(probe); });
    QTimer::singleShot(0, [&] {
      probe.start(20);
      doc = app.openDocumentFile(path, true);
      probe.stop();
      loop.quit();
    });
    loop.exec();
    return doc;
  }

  CZeloDoc::Reader realReader_;
  kvtest::Sandbox box;
  CZeloApp app;
  QString path;
  std::string bytes;
  std::atomic<int> reads{0}, stretches{0};
  std::chrono::milliseconds delay{0};
};

TEST_F(ChromOpen, TheFileIsReadOnceAndItsSamplesAreSharedAndWrittenBackAsTheyWere) {
  Document* doc = openFromTheMenu();
  auto* w = doc ? dynamic_cast<CChildFrame1*>(doc->frame()) : nullptr;
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(reads.load(), 1);
  const kv::SampleBuffer& chart = w->GetDrawPicView()->Chart().m_vSamples;
  const kv::SampleBuffer& result = w->GetAnaResultView()->result().m_vSamples;
  EXPECT_TRUE(chart.sharesWith(result)) << "one copy of the samples for the window";
  ASSERT_EQ(chart.size(), kSamples);
  EXPECT_EQ(std::memcmp(chart.data(), bytes.data() + 72, 4 * kSamples), 0);
  EXPECT_FALSE(w->GetAnaResultView()->result().m_vPeaks.empty());

  // The results were written back on opening: the samples in the file are untouched.
  const std::string onDisk = plat::fs::readFile(path.toStdString()).value_or("");
  EXPECT_EQ(sampleBytes(onDisk, kSamples), sampleBytes(bytes, kSamples));

  // Save As writes the same samples into the new file.
  const QString other = box.path() + "/copy.src";
  setFileDialogHook([&](const FileDialogRequest&) { return std::vector<QString>{other}; });
  ASSERT_TRUE(sendCommand(doc, Cmd::FileSaveAs));
  const std::string copy = plat::fs::readFile(other.toStdString()).value_or("");
  EXPECT_EQ(sampleBytes(copy, kSamples), sampleBytes(bytes, kSamples));

  // Opened hidden (for a report after a run), its views take the file once as well.
  w->closeFrame();
  kvtest::pump();
  reads = 0;
  Document* hidden = app.openDocumentFile(path, false);
  auto* h = hidden ? dynamic_cast<CChildFrame1*>(hidden->frame()) : nullptr;
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(reads.load(), 1);
  EXPECT_TRUE(h->GetDrawPicView()->Chart().m_vSamples.sharesWith(
      h->GetAnaResultView()->result().m_vSamples));
  EXPECT_EQ(h->GetDrawPicView()->Chart().m_vSamples.size(), kSamples);
}

TEST_F(ChromOpen, AQuickOpeningShowsNoProgress) {
  bool sawDialog = false;
  Document* doc = openFromTheMenu([&](QTimer&) { sawDialog = sawDialog || shownDialog(); });
  EXPECT_NE(doc, nullptr);
  EXPECT_FALSE(sawDialog);
}

TEST_F(ChromOpen, ASlowOpeningShowsItsProgressAndCancelLeavesNoWindow) {
  delay = 150ms;  // six stretches: about 0.9 s
  const std::size_t framesBefore = app.mainWnd()->mdi()->children().size();
  QString label;
  Document* doc = openFromTheMenu([&](QTimer& probe) {
    QProgressDialog* d = shownDialog();
    if (!d) return;
    label = d->labelText();
    probe.stop();
    for (QAbstractButton* b : d->findChildren<QAbstractButton*>()) b->click();
  });
  EXPECT_EQ(doc, nullptr);
  EXPECT_TRUE(label.contains(QStringLiteral("run.src"))) << label.toStdString();
  EXPECT_LT(stretches.load(), 6) << "the reading stopped";
  EXPECT_EQ(app.mainWnd()->mdi()->children().size(), framesBefore);
  EXPECT_TRUE(app.templateById(kTemplateSource)->documents().empty());
  EXPECT_FALSE(app.isFileOpen(App::canonicalPath(path)));
  EXPECT_TRUE(box.prompter().boxes().empty()) << "a cancelled opening needs no message";
  kvtest::pump();
  EXPECT_EQ(shownDialog(), nullptr);

  // Left alone, the same slow opening ends with its window and without the dialog.
  bool sawDialog = false;
  doc = openFromTheMenu([&](QTimer&) { sawDialog = sawDialog || shownDialog(); });
  ASSERT_NE(doc, nullptr);
  EXPECT_TRUE(sawDialog);
  EXPECT_NE(dynamic_cast<CChildFrame1*>(doc->frame()), nullptr);
  EXPECT_EQ(shownDialog(), nullptr);
}

}  // namespace
