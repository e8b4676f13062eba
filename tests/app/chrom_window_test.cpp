// The chromatogram window on the running program, offscreen: a .src file opens with its chart
// above the result panel, the manual-integration tools act through the chart's mouse and are
// undone, the tools of the window menu and the chart menu's user axes work as a person reaches
// them, Save As under an existing name moves the window to that file (never onto one that
// another window shows), results go only into the samples they were found in, and the document
// refuses damaged chromatograms by their extension only. A result row picked shows its text; the
// calibration is chosen on the quantitation tab.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cmath>

#include "app/acquisition_frame.h"
#include "app/chrom_frame.h"
#include "app/main_frame.h"
#include "app/templates.h"
#include "app/zelo_app.h"
#include "app/zelo_doc.h"
#include "data/src_file.h"
#include "display/ui/color_set_dlg.h"
#include "display/ui/draw_pic_view.h"
#include "display/ui/user_axis_page.h"
#include "display/view_options.h"
#include "methods/adjust_file.h"
#include "plat/core/files.h"
#include "plat/core/settings.h"
#include "plat/ui/doc_template.h"
#include "plat/ui/file_dialog.h"
#include "plat/ui/grid.h"
#include "plat/ui/menu.h"
#include "plat/ui/status_bar.h"
#include "plat/ui/tabbed_mdi.h"
#include "plat/ui/text.h"
#include "plat/ui/window_classes.h"
#include "results/ui/ana_result_view.h"
#include "tests/app/quiet_link.h"
#include "tests/ui/list_rows.h"
#include "tests/ui/menu_clicks.h"
#include "tests/ui/popup_watch.h"
#include "tests/ui/qt_test_env.h"

using namespace plat::ui;

namespace {

// The page a dialog shows (the page class has no meta-object of its own: found by its type).
kv::CUserAxisPage* userAxisPageIn(QWidget& w) {
  for (QWidget* c : w.findChildren<QWidget*>())
    if (auto* page = dynamic_cast<kv::CUserAxisPage*>(c)) return page;
  return nullptr;
}

// Three Gaussian peaks at samples 1000, 2500 and 4200 of a five-minute run at 50 ms.
std::vector<float> threePeaks() {
  std::vector<float> v(6000, 0.0f);
  for (const auto& [c, sd, h] :
       {std::array<double, 3>{1000, 40, 50}, {2500, 60, 120}, {4200, 50, 20}})
    for (int i = 0; i < 6000; ++i)
      v[i] += static_cast<float>(h * std::exp(-0.5 * ((i - c) / sd) * ((i - c) / sd)));
  return v;
}

void writeRun(const QString& path, const std::vector<float>& samples) {
  kv::AnalysisRecord rec;
  rec.Param.UseHandEvents = 1;
  ASSERT_EQ(kv::writeSrcFile(path.toStdString(),
                             kv::SrcFileHeader::chromatogram(static_cast<int>(samples.size()), 50),
                             samples, rec),
            kv::SrcStatus::Ok);
}

class ChromWindow : public ::testing::Test {
 protected:
  ChromWindow() {
    CZeloApp::frameWiring() = [](CMainFrame& f) {
      f.setInstrumentLink(std::make_unique<kvtest::QuietLink>());
    };
    run = box.path() + "/run.src";
    writeRun(run, threePeaks());
    EXPECT_TRUE(app.InitInstance({}));
    kv::ManualToolIndex = -1;
    kv::ChartToolMode = 0;
  }
  ~ChromWindow() override {
    kv::ManualToolIndex = -1;
    app.ExitInstance();
    CZeloApp::frameWiring() = nullptr;
    setFileDialogHook(nullptr);
  }

  CChildFrame1* open(const QString& path) {
    Document* doc = app.openDocumentFile(path);
    return doc ? dynamic_cast<CChildFrame1*>(doc->frame()) : nullptr;
  }

  // A double click of the chart at a sample index, as the mouse gives it to the view.
  static void doubleClickAt(CChildFrame1& w, int sample) {
    kv::CDrawPicView* view = w.GetDrawPicView();
    kv::CDrawPic& chart = view->Chart();
    int best = 0, bestDistance = 1 << 30;
    const int y = chart.height() / 2;
    for (int x = 0; x < chart.width(); ++x) {
      const int d = std::abs(chart.XToSample(chart.toPlot(QPoint(x, y)).x) - sample);
      if (d < bestDistance) best = x, bestDistance = d;
    }
    const QPointF at = chart.mapTo(view, QPointF(best, y));
    QMouseEvent dbl(QEvent::MouseButtonDblClick, at, view->mapToGlobal(at), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &dbl);
  }

  void chooseFromMenuBar(Cmd id) {
    EXPECT_TRUE(kvtest::clickMenuBarItem(app.mainWnd()->menuBar(), id))
        << "no enabled menu item " << plat::commandName(id);
  }

  // A second chromatogram, other.src: the first 5000 samples of run.src (two of its peaks).
  QString otherRun() {
    const QString other = box.path() + "/other.src";
    std::vector<float> samples = threePeaks();
    samples.resize(5000);
    writeRun(other, samples);
    return other;
  }

  kvtest::Sandbox box;
  QString run;
  CZeloApp app;
};

TEST_F(ChromWindow, OpensWithTheChartAboveTheResultPanel) {
  CChildFrame1* w = open(run);
  ASSERT_NE(w, nullptr);
  EXPECT_NE(dynamic_cast<CZeloDoc*>(w->document()), nullptr);
  kv::CAnaResultView* panel = w->GetAnaResultView();
  EXPECT_EQ(w->splitter()->widget(0), w->GetDrawPicView());
  EXPECT_EQ(w->splitter()->widget(1), panel);

  EXPECT_EQ(panel->resultList()->rowCount(), 4) << "three peaks and the totals";
  EXPECT_EQ(panel->resultList()->text(3, 3), QStringLiteral("总计:"));
  EXPECT_EQ(panel->resultList()->header()->logicalIndex(0), 1) << "the peak number comes first";
  EXPECT_EQ(w->GetDrawPicView()->Chart().m_vPeaks.size(), 3u) << "the chart shows the peaks";
  EXPECT_EQ(app.mainWnd()->statusPanes()->paneText(2), w->document()->pathName())
      << "the path pane shows the active chromatogram";
  QStringList tabs;
  for (int i = 0; i < panel->tabs()->count(); ++i) tabs << panel->tabs()->tabText(i);
  EXPECT_EQ(tabs.join(','),
            QStringLiteral("分析结果,系统评价,积分参数,定量参数,组分表,手动事件,仪器条件"));
  ASSERT_NE(panel->evaluationList(), nullptr);
  EXPECT_EQ(panel->evaluationList()->rowCount(), 3);

  // The system-evaluation option of the View menu reaches the open window.
  EXPECT_TRUE(app.mainWnd()->route(Cmd::ViewSystemEvaluation));
  EXPECT_EQ(panel->tabs()->count(), 6);
  EXPECT_EQ(panel->tabs()->indexOf(panel->evaluationList()), -1);
  EXPECT_TRUE(app.mainWnd()->route(Cmd::ViewSystemEvaluation));
  EXPECT_EQ(panel->tabs()->indexOf(panel->evaluationList()), 1);

  // A name typed into the list names the peak, and the chart shows it.
  panel->resultList()->editLabel(0);
  panel->resultList()->labelEditor()->setText(QStringLiteral("苯"));
  panel->resultList()->endEdit(true);
  EXPECT_EQ(panel->result().m_vPeaks[0].name(), toGbk(QStringLiteral("苯")));
  EXPECT_EQ(w->GetDrawPicView()->Chart().m_vPeaks[0].name(), toGbk(QStringLiteral("苯")));
  EXPECT_EQ(panel->result().userChanged(), 1);
  panel->resultList()->editLabel(3);  // the totals row has no name to change
  panel->resultList()->labelEditor()->setText(QStringLiteral("Y"));
  panel->resultList()->endEdit(true);
  EXPECT_EQ(panel->resultList()->text(3, 0), QString());

  // "套取峰" makes the peaks the component table.
  auto* take = panel->page3().controlAs<QAbstractButton>(CAnalysisPage3::Control::TakePeaks);
  ASSERT_NE(take, nullptr);
  ASSERT_TRUE(take->isEnabled());
  take->click();
  EXPECT_EQ(panel->page3().grid()->rows(), 4) << "the header and one row per peak";

  // A stored method chosen on the integration page integrates again.
  kv::AnalysisParam strict = panel->GetAnalysisRecord()->Param;
  strict.MinHeight = 60000.0f;  // only the 120 mV peak is high enough
  sendMsg<Msg::LOADMETHOD>(panel, &strict);
  EXPECT_EQ(panel->result().m_vPeaks.size(), 1u);
  EXPECT_EQ(panel->resultList()->rowCount(), 2);

  // The automatic text export goes beside the chromatogram, or into the result folder.
  EXPECT_EQ(panel->ExportResultText(1), 1);
  EXPECT_TRUE(QFile::exists(box.path() + "/run.txt"));
  app.mainWnd()->m_strARDir = (box.path() + "/results").toStdString();
  ASSERT_TRUE(QDir().mkpath(box.path() + "/results"));
  EXPECT_EQ(panel->ExportResultText(1), 1);
  EXPECT_TRUE(QFile::exists(box.path() + "/results/run.txt"));

  // Opening the same file again brings its window forward instead.
  EXPECT_EQ(app.openDocumentFile(run), w->document());
  EXPECT_EQ(app.templateById(kTemplateSource)->documents().size(), 1u);
}

// The result row picked with the mouse is readable on the selection colour.
TEST_F(ChromWindow, AResultRowPickedWithTheMouseStaysReadable) {
  app.mainWnd()->show();
  CChildFrame1* w = open(run);
  ASSERT_NE(w, nullptr);
  kvtest::pump();
  plat::ui::CMyXTListCtrl* list = w->GetAnaResultView()->resultList();
  ASSERT_EQ(list->rowCount(), 4);
  kvtest::clickRow(list, 1);
  EXPECT_TRUE(kvtest::selectedRowIsReadable(list, 1));
  EXPECT_TRUE(kvtest::cellLinesShown(list, 2));
}

// The calibration is chosen where the chromatogram is: on the panel's quantitation tab the list
// offers the calibrations of the workstation, also one made while the window was open; one
// chosen there, after the external-standard method, quantifies the peaks when "分析" is pressed.
// Each peak's area is that of its Gaussian, h x sd x sqrt(2 pi) samples of 50 ms in uV*s, and its
// line gives it the content written here.
TEST_F(ChromWindow, TheCalibrationChosenOnTheQuantitationTabQuantifiesThePeaks) {
  struct Peak {
    const char* name;
    double sample, sd, height, content;
  };
  const Peak peaks[] = {
      {"A", 1000, 40, 50, 2.0}, {"B", 2500, 60, 120, 4.0}, {"C", 4200, 50, 20, 1.0}};
  kv::AdjustInfo cal = kv::AdjustInfo::create("Cal", kv::QuantMethod::ExternalStandard);
  kv::AdjustSample standard;
  standard.setFileName("std.src");
  for (const Peak& p : peaks) {
    kv::AdjustPoint point;
    point.setName(p.name);
    point.retTime = static_cast<float>(p.sample * 50 / 60000);
    point.conc = 1;
    point.slope = static_cast<float>(p.height * p.sd * std::sqrt(2 * M_PI) * 50 / p.content);
    standard.points.push_back(point);
  }
  cal.samples.push_back(standard);
  kv::AdjustInfo other = kv::AdjustInfo::create("Other", kv::QuantMethod::InternalStandard);
  other.samples.push_back(standard);
  const std::string folder = app.mainWnd()->m_strDataFolder.toStdString();
  ASSERT_TRUE(kv::saveAdjustFile(folder, {other}));
  app.mainWnd()->OnAdjustChanged();  // as the calibration window leaves it saved

  CChildFrame1* w = open(run);
  ASSERT_NE(w, nullptr);
  kv::CAnaResultView* panel = w->GetAnaResultView();
  // "Cal" is made while the chromatogram is open; the window offers it once it is in front again.
  app.mainWnd()->OnShowLogWindow();
  ASSERT_TRUE(kv::saveAdjustFile(folder, {other, cal}));
  app.mainWnd()->OnAdjustChanged();
  app.mainWnd()->mdi()->activate(w);
  kvtest::pump();
  QTabBar* tabBar = panel->tabs()->tabBar();
  const int quantTab = 3;
  ASSERT_EQ(panel->tabs()->tabText(quantTab), QStringLiteral("定量参数"));
  QTest::mouseClick(tabBar, Qt::LeftButton, {}, tabBar->tabRect(quantTab).center());
  kvtest::pump();
  CAnalysisPage2& quant = panel->page2();
  ASSERT_TRUE(quant.isVisible());
  auto* external = quant.controlAs<QAbstractButton>(CAnalysisPage2::Control::ExternalStandard);
  ASSERT_NE(external, nullptr);
  QTest::mouseClick(external, Qt::LeftButton, {}, QPoint(8, external->height() / 2));  // its dot
  auto* calibrations = quant.controlAs<QComboBox>(CAnalysisPage2::Control::Calibration);
  ASSERT_NE(calibrations, nullptr);
  ASSERT_TRUE(calibrations->isEnabled());
  QStringList offered;
  for (int i = 0; i < calibrations->count(); ++i) offered << calibrations->itemText(i);
  ASSERT_EQ(offered, QStringList({QString(), QStringLiteral("Cal")}))
      << "the external-standard calibrations, after the empty choice";

  QTest::mouseClick(calibrations, Qt::LeftButton);
  kvtest::pump();
  QAbstractItemView* popup = calibrations->view();
  ASSERT_TRUE(popup->isVisible());
  // The list that dropped down takes the keys: down to "Cal", Enter.
  QTest::keyClick(popup, Qt::Key_Down);
  QTest::keyClick(popup, Qt::Key_Return);
  kvtest::pump();
  EXPECT_EQ(calibrations->currentText(), QStringLiteral("Cal"));
  EXPECT_EQ(panel->page3().grid()->rows(), 4) << "the calibration's components";

  QToolButton* analyse = app.mainWnd()->toolButton(app.mainWnd()->mainToolbar(), Cmd::Reanalyse);
  ASSERT_NE(analyse, nullptr);
  QTest::mouseClick(analyse, Qt::LeftButton);
  kvtest::pump();
  plat::ui::CMyXTListCtrl* list = panel->resultList();
  ASSERT_EQ(list->rowCount(), 4);
  EXPECT_TRUE(list->headerItem()->text(7).contains(QStringLiteral("mg/mL")));
  for (int r = 0; r < 3; ++r) {
    SCOPED_TRACE(peaks[r].name);
    EXPECT_EQ(list->text(r, 0), QString::fromLatin1(peaks[r].name));
    EXPECT_NEAR(list->text(r, 7).toDouble(), peaks[r].content, 0.02 * peaks[r].content);
  }
}

// The chart's context menu names every item, and its last item closes the window.
TEST_F(ChromWindow, TheChartsMenuIsNamedAndClosesTheWindow) {
  CChildFrame1* w = open(run);
  ASSERT_NE(w, nullptr);
  std::unique_ptr<QMenu> menu(w->GetDrawPicView()->buildContextMenu());
  const QList<QAction*> items = menu->actions();
  ASSERT_FALSE(items.empty());
  for (QAction* a : items) {
    if (a->isSeparator()) continue;
    SCOPED_TRACE(plat::commandName(plat::ui::commandIdOf(a)));
    EXPECT_FALSE(a->text().isEmpty());
  }
  ASSERT_EQ(plat::ui::commandIdOf(items.back()), Cmd::CloseChartWindow);
  ASSERT_TRUE(items.back()->isEnabled());
  menu.reset();
  ASSERT_TRUE(sendCommand(w->GetDrawPicView(), Cmd::CloseChartWindow));
  kvtest::pump();
  EXPECT_TRUE(app.templateById(kTemplateSource)->documents().empty());
}

TEST_F(ChromWindow, MouseToolsEditThroughTheChartAndUndo) {
  CChildFrame1* w = open(run);
  ASSERT_NE(w, nullptr);
  w->resize(1000, 700);
  w->show();
  kv::CAnaResultView* panel = w->GetAnaResultView();
  kv::CDrawPic& chart = w->GetDrawPicView()->Chart();
  Grid* events = panel->page4().grid();
  const int eventRows = events->rows();

  struct Case {
    const char* name;
    plat::Cmd tool;
    std::vector<int> at;
    int peaks;
  };
  const Case cases[] = {
      {"delete the middle peak", Cmd::DeletePeak, {2700, 2300}, 2},
      {"delete one peak", Cmd::DeleteSinglePeak, {1000}, 2},
      {"add a peak at the end", Cmd::AddPeak, {5200, 5700}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(sendCommand(w->GetDrawPicView(), c.tool));
    for (int at : c.at) doubleClickAt(*w, at);
    EXPECT_EQ(chart.m_vPeaks.size(), static_cast<std::size_t>(c.peaks));
    EXPECT_EQ(panel->resultList()->rowCount(), c.peaks + 1);
    ASSERT_EQ(events->rows(), eventRows + 1) << "the edit is a new row of the event page";
    EXPECT_EQ(panel->CanUndo(), 1);

    ASSERT_TRUE(sendCommand(w->GetDrawPicView(), Cmd::UndoHandEvent));
    EXPECT_EQ(panel->CanUndo(), 0);
    EXPECT_EQ(chart.m_vPeaks.size(), 3u);
    EXPECT_EQ(panel->resultList()->rowCount(), 4);
    EXPECT_EQ(events->cellChecked(events->rows() - 1, CAnalysisPage4::Enabled), 2)
        << "the undone edit's row is switched off";
    events->setRows(eventRows);  // the next case starts from the stored events
    EXPECT_EQ(kv::ManualToolIndex, -1) << "undo ends the tool";
  }

  // Without a tool a click selects the peak's row.
  panel->SelectPeakAt(2500);
  EXPECT_EQ(panel->resultList()->currentIndex().row(), 1);
}

// The six tools that only the window menu "手动积分" offers, chosen there and applied by double
// clicks on the chart: a split line added, moved and removed, the baseline extended at the
// level of a peak's start and of its end, and two peaks grouped.
TEST_F(ChromWindow, TheWindowMenusOwnToolsActThroughTheChart) {
  // The baseline steps up under the first peak and down under the last: the first ends above
  // its start and the last starts above its end, so each can be given the other end's level.
  std::vector<float> samples = threePeaks();
  const auto step = [](double i, double at) { return 1.0 / (1.0 + std::exp(-(i - at) / 100.0)); };
  for (std::size_t i = 0; i < samples.size(); ++i)
    samples[i] += static_cast<float>(2.0 * (step(double(i), 1000) - step(double(i), 4200)));
  writeRun(run, samples);
  CChildFrame1* w = open(run);
  ASSERT_NE(w, nullptr);
  w->resize(1000, 700);
  w->show();
  kv::CAnaResultView* panel = w->GetAnaResultView();
  kv::CAnaResult& result = panel->result();
  kv::CDrawPic& chart = w->GetDrawPicView()->Chart();
  const auto lastEvent = [&] { return panel->page4().grid()->rows(); };
  const auto use = [&](Cmd tool, std::initializer_list<int> at, int index) {
    chooseFromMenuBar(tool);
    EXPECT_EQ(kv::ManualToolIndex, index);
    QAction* item = kvtest::openMenuBarItem(app.mainWnd()->menuBar(), tool);
    EXPECT_TRUE(item && item->isChecked()) << "the menu shows the chosen tool";
    kvtest::closePopups();
    const int rows = lastEvent();
    for (int s : at) doubleClickAt(*w, s);
    EXPECT_EQ(lastEvent(), rows + 1) << "the edit is a new row of the event page";
  };
  const auto eventType = [&] { return result.pages().events.back().EventType; };
  ASSERT_EQ(result.m_vPeaks.size(), 3u);

  use(Cmd::AddDivider, {2560}, 8);
  EXPECT_EQ(eventType(), 13);
  ASSERT_EQ(result.m_vPeaks.size(), 4u) << "the middle peak is split in two";
  const int split = result.m_vPeaks[1].lEnd;
  EXPECT_NEAR(split, 2560, 10);
  EXPECT_EQ(result.m_vPeaks[2].lStart, split);
  EXPECT_EQ(chart.m_vPeaks.size(), 4u) << "the chart shows the split";

  use(Cmd::MoveDivider, {2640}, 7);
  EXPECT_EQ(eventType(), 15);
  ASSERT_EQ(result.m_vPeaks.size(), 4u);
  const int moved = result.m_vPeaks[1].lEnd;
  EXPECT_NEAR(moved, 2640, 10);
  EXPECT_EQ(result.m_vPeaks[2].lStart, moved) << "both parts follow the split line";

  use(Cmd::DeleteDivider, {moved + 5}, 9);
  EXPECT_EQ(eventType(), 14);
  ASSERT_EQ(result.m_vPeaks.size(), 3u) << "the parts are one peak again";

  const auto levelPiece = [&](const kv::PeakResult& p) {
    const auto it = result.m_mapBaseLine.find({p.lStart, p.lEnd});
    return it == result.m_mapBaseLine.end() ? std::optional<kv::BaseLine>{} : it->second;
  };
  ASSERT_GT(result.m_vPeaks[0].fEndValue, result.m_vPeaks[0].fStartValue + 1.0f);
  ASSERT_GT(result.m_vPeaks[2].fStartValue, result.m_vPeaks[2].fEndValue + 1.0f);
  use(Cmd::ExtendBaselineBefore, {800, 1200}, 14);
  EXPECT_EQ(eventType(), 19);
  const auto first = levelPiece(result.m_vPeaks[0]);
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->fStartValue, result.m_vPeaks[0].fStartValue) << "at the level of its start";
  EXPECT_EQ(first->fEndValue, result.m_vPeaks[0].fStartValue);

  use(Cmd::ExtendBaselineAfter, {4000, 4400}, 15);
  EXPECT_EQ(eventType(), 20);
  const auto last = levelPiece(result.m_vPeaks[2]);
  ASSERT_TRUE(last.has_value());
  EXPECT_EQ(last->fStartValue, result.m_vPeaks[2].fEndValue) << "at the level of its end";
  EXPECT_EQ(last->fEndValue, result.m_vPeaks[2].fEndValue);

  use(Cmd::GroupComponents, {800, 2800}, 16);
  EXPECT_EQ(eventType(), 21);
  EXPECT_EQ(result.m_vGroupPeaks.size(), 1u) << "the first two peaks make one group";

  // Choosing the selected tool again leaves none.
  chooseFromMenuBar(Cmd::GroupComponents);
  EXPECT_EQ(kv::ManualToolIndex, -1);
}

// "使用用户坐标" of the chart's menu shows the stored user ranges, and the zoom history keeps the
// view before them.
TEST_F(ChromWindow, TheChartsMenuShowsTheStoredUserAxes) {
  CChildFrame1* w = open(run);
  ASSERT_NE(w, nullptr);
  w->resize(1000, 700);
  w->show();
  auto key = plat::reg::openKey(plat::SettingsKeys::settings(), plat::reg::Open::Create);
  ASSERT_TRUE(key);
  for (const auto& [name, value] : {std::pair{"XMinValue", "1.000"},
                                    {"XMaxValue", "3.000"},
                                    {"YMinValue", "-10.000"},
                                    {"YMaxValue", "60.000"}})
    ASSERT_TRUE(key->setSz(name, value));
  kv::CDrawPicView* view = w->GetDrawPicView();
  kv::CDrawPic& chart = view->Chart();
  const float fullMax = chart.m_fXMax;

  kvtest::PopupWatch menu(Cmd::UseUserAxes);
  const QPoint at = view->rect().center();
  QTest::mousePress(view, Qt::RightButton, Qt::NoModifier, at);
  QTest::mouseRelease(view, Qt::RightButton, Qt::NoModifier, at);
  ASSERT_TRUE(menu.seen());
  ASSERT_TRUE(menu.chose()) << "the item is offered enabled";
  for (Cmd offered : {Cmd::UserRange, Cmd::SetUserAxes}) {
    ASSERT_NE(menu.item(offered), nullptr);
    EXPECT_TRUE(menu.item(offered)->enabled);
  }

  EXPECT_NEAR(chart.m_fXMin, 0.0f, 1e-4) << "the stored X range starts at zero";
  EXPECT_NEAR(chart.m_fXMax, 2.0f, 1e-4);
  EXPECT_NEAR(chart.m_fYMin, -10.0f, 1e-3);
  EXPECT_NEAR(chart.m_fYMax, 60.0f, 1e-3);
  ASSERT_TRUE(app.mainWnd()->queryCommand(Cmd::ZoomPrevious).enabled);
  ASSERT_TRUE(app.mainWnd()->route(Cmd::ZoomPrevious));
  EXPECT_FLOAT_EQ(chart.m_fXMax, fullMax) << "back to the view before";
}

// Page 169 from the chart's menu: the ranges shown now, typed over; then the user's default
// ranges, which the page stores; the colours from the Options menu.
TEST_F(ChromWindow, TheRangesAndColoursAreSetThroughTheirDialogs) {
  CChildFrame1* w = open(run);
  ASSERT_NE(w, nullptr);
  w->resize(1000, 700);
  w->show();
  kv::CDrawPicView* view = w->GetDrawPicView();
  kv::CDrawPic& chart = view->Chart();
  using Axis = kv::CUserAxisPage::Control;
  auto fromMenu = [&](Cmd id, std::function<void(kv::CUserAxisPage&, QDialog&)> act) {
    // The dialog opens from the menu's own loop: watched for until it is up.
    auto* watch = new QTimer;
    watch->setInterval(5);
    QObject::connect(watch, &QTimer::timeout, [watch, act] {
      auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!dlg) return;
      watch->stop();
      watch->deleteLater();
      auto* page = userAxisPageIn(*dlg);
      ASSERT_NE(page, nullptr);
      act(*page, *dlg);
    });
    watch->start();
    kvtest::PopupWatch menu(id);
    const QPoint at = view->rect().center();
    QTest::mousePress(view, Qt::RightButton, Qt::NoModifier, at);
    QTest::mouseRelease(view, Qt::RightButton, Qt::NoModifier, at);
    ASSERT_TRUE(menu.chose());
  };
  auto ok = [](QDialog& dlg) {
    dlg.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  };
  const float xMax = chart.m_fXMax;
  fromMenu(Cmd::UserRange, [&](kv::CUserAxisPage& page, QDialog& dlg) {
    EXPECT_FALSE(page.control(Axis::Mode)->isEnabled());
    EXPECT_EQ(page.text(Axis::XMax).toFloat(), std::round(xMax * 100) / 100);
    page.setText(Axis::XMin, QStringLiteral("1"));
    page.setText(Axis::XMax, QStringLiteral("2.5"));
    page.setText(Axis::YMin, QStringLiteral("-3"));
    page.setText(Axis::YMax, QStringLiteral("40"));
    ok(dlg);
  });
  EXPECT_FLOAT_EQ(chart.m_fXMin, 1.0f);
  EXPECT_FLOAT_EQ(chart.m_fXMax, 2.5f);
  EXPECT_FLOAT_EQ(chart.m_fYMin, -3.0f);
  EXPECT_FLOAT_EQ(chart.m_fYMax, 40.0f);
  auto key = plat::reg::openKey(plat::SettingsKeys::settings(), plat::reg::Open::Create);
  EXPECT_FALSE(key->getSz("XMaxValue")) << "the ranges shown are not the defaults";

  fromMenu(Cmd::SetUserAxes, [&](kv::CUserAxisPage& page, QDialog& dlg) {
    page.setText(Axis::XMin, QStringLiteral("0"));
    page.setText(Axis::XMax, QStringLiteral("3"));
    page.setText(Axis::YMin, QStringLiteral("0"));
    page.setText(Axis::YMax, QStringLiteral("12.3456"));
    ok(dlg);
  });
  EXPECT_FLOAT_EQ(chart.m_fXMax, 3.0f);
  EXPECT_NEAR(chart.m_fYMax, 12.346f, 0.01f) << "the chart keeps its own scale steps";
  EXPECT_EQ(key->getSz("YMaxValue"), "12.346");
  EXPECT_EQ(key->getSz("XMaxValue"), "3.000");

  // The colours: the dialog writes them, the chart reads them back.
  auto* watch = new QTimer;
  watch->setInterval(5);
  QObject::connect(watch, &QTimer::timeout, [watch] {
    auto* dlg = dynamic_cast<kv::CColorSetDlg*>(QApplication::activeModalWidget());
    if (!dlg) return;
    watch->stop();
    watch->deleteLater();
    plat::ui::setPickColorHook(
        [](std::uint32_t) { return std::optional<std::uint32_t>(0x00E0E0E0); });
    dlg->picker(kv::CColorSetDlg::Control::Back)->click();
    plat::ui::setPickColorHook(nullptr);
    dlg->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  });
  watch->start();
  app.mainWnd()->mdi()->activate(w);
  ASSERT_TRUE(kvtest::clickMenuBarItem(app.mainWnd()->menuBar(), Cmd::ColourSettings));
  EXPECT_EQ(key->getDword("BackColor"), 0x00E0E0E0u);
  EXPECT_EQ(chart.m_crBack, 0x00E0E0E0u);
  EXPECT_EQ(key->getDword("LineColor"), 0x000000FFu);
}

TEST_F(ChromWindow, ThePdfReportIsWrittenFromTheChartsMenu) {
  CChildFrame1* w = open(run);
  ASSERT_NE(w, nullptr);
  w->resize(1000, 700);
  w->show();
  kv::CDrawPicView* view = w->GetDrawPicView();
  std::vector<FileDialogRequest> asked;
  QString answer = box.path() + "/out/run report.pdf";
  setFileDialogHook([&](const FileDialogRequest& r) {
    asked.push_back(r);
    return std::vector<QString>{answer};
  });
  auto choosePdf = [&] {
    kvtest::PopupWatch menu(Cmd::PdfReport);
    const QPoint at = view->rect().center();
    QTest::mousePress(view, Qt::RightButton, Qt::NoModifier, at);
    QTest::mouseRelease(view, Qt::RightButton, Qt::NoModifier, at);
    ASSERT_TRUE(menu.seen());
    ASSERT_TRUE(menu.chose()) << "the item is offered enabled";
  };
  // A folder that does not exist: the analyst is told, with the path, and no file appears.
  box.prompter().clear();
  choosePdf();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].name, box.path() + "/run.pdf");
  EXPECT_EQ(asked[0].folder, box.path());
  ASSERT_EQ(box.prompter().boxes().size(), 1u);
  EXPECT_TRUE(box.prompter().boxes()[0].text.contains(answer));
  EXPECT_FALSE(QFileInfo::exists(answer));

  answer = box.path() + "/run report.pdf";
  box.prompter().clear();
  choosePdf();
  EXPECT_TRUE(box.prompter().boxes().empty());
  const auto bytes = plat::fs::readFile(answer.toStdString());
  ASSERT_TRUE(bytes);
  EXPECT_EQ(bytes->substr(0, 5), "%PDF-");
}

TEST_F(ChromWindow, SaveAsOverAnExistingFileMovesTheWindowToIt) {
  const QString other = box.path() + "/other.src";
  writeRun(other, std::vector<float>(100, 1.0f));
  CChildFrame1* w = open(run);
  ASSERT_NE(w, nullptr);
  auto* doc = dynamic_cast<CZeloDoc*>(w->document());
  const QString runKey = App::canonicalPath(run), otherKey = App::canonicalPath(other);
  ASSERT_TRUE(app.isFileOpen(runKey));

  setFileDialogHook([&](const FileDialogRequest&) { return std::vector<QString>{other}; });
  ASSERT_TRUE(sendCommand(doc, Cmd::FileSaveAs));
  kv::SrcFile saved;
  ASSERT_EQ(kv::readSrcFile(other.toStdString(), saved, kv::SrcReadDepth::Results),
            kv::SrcStatus::Ok);
  EXPECT_EQ(saved.samples, threePeaks()) << "the chromatogram replaced the other file";
  EXPECT_EQ(saved.results.peaks.size(), 3u);
  EXPECT_TRUE(app.isFileOpen(otherKey));
  EXPECT_FALSE(app.isFileOpen(runKey));
  EXPECT_EQ(doc->title(), QStringLiteral("other.src"));
  EXPECT_EQ(doc->filePath(), otherKey);

  // Saving under its own name rewrites it in place and leaves the list alone.
  w->GetAnaResultView()->result().RenameResultRow(0, "X");
  box.prompter().push(IDYES);  // the renamed peak is a change to confirm
  ASSERT_TRUE(sendCommand(doc, Cmd::FileSave));
  ASSERT_EQ(kv::readSrcFile(other.toStdString(), saved, kv::SrcReadDepth::Results),
            kv::SrcStatus::Ok);
  EXPECT_EQ(saved.results.peaks.front().name(), "X");
  EXPECT_EQ(app.openFiles().size(), 1u);
}

// Save As onto a chromatogram that another window shows is refused: that window would go on
// showing, and later save its peaks into, samples that are no longer in its file.
TEST_F(ChromWindow, SaveAsOntoAChromatogramOpenInAnotherWindowIsRefused) {
  const QString other = otherRun();
  CChildFrame1* a = open(run);
  CChildFrame1* b = open(other);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  const std::string otherBytes = *plat::fs::readFile(other.toStdString());  // with its results
  auto* docA = dynamic_cast<CZeloDoc*>(a->document());

  box.prompter().clear();
  setFileDialogHook([&](const FileDialogRequest&) { return std::vector<QString>{other}; });
  EXPECT_TRUE(sendCommand(docA, Cmd::FileSaveAs));
  ASSERT_EQ(box.prompter().boxes().size(), 1u);
  EXPECT_TRUE(box.prompter().boxes()[0].text.contains(QStringLiteral("已在另一个窗口中打开")))
      << box.prompter().boxes()[0].text.toStdString();
  EXPECT_TRUE(box.prompter().boxes()[0].text.contains(QStringLiteral("other.src")));
  EXPECT_TRUE(*plat::fs::readFile(other.toStdString()) == otherBytes) << "the other file changed";
  EXPECT_EQ(docA->title(), QStringLiteral("run.src"));
  EXPECT_TRUE(app.isFileOpen(App::canonicalPath(run)));
  EXPECT_TRUE(app.isFileOpen(App::canonicalPath(other)));

  // Under its own name the window still saves.
  a->GetAnaResultView()->result().RenameResultRow(0, "X");
  box.prompter().clear();
  box.prompter().push(IDYES);
  setFileDialogHook([&](const FileDialogRequest&) { return std::vector<QString>{run}; });
  EXPECT_TRUE(sendCommand(docA, Cmd::FileSaveAs));
  kv::SrcFile saved;
  ASSERT_EQ(kv::readSrcFile(run.toStdString(), saved, kv::SrcReadDepth::Results),
            kv::SrcStatus::Ok);
  ASSERT_FALSE(saved.results.peaks.empty());
  EXPECT_EQ(saved.results.peaks.front().name(), "X");
}

// Results are written only into the samples they were found in: a file replaced behind its
// window (here by another chromatogram of 6000 samples) keeps what it holds.
TEST_F(ChromWindow, ResultsAreNotSavedIntoAFileThatNoLongerHoldsTheirSamples) {
  const QString other = otherRun();
  CChildFrame1* b = open(other);
  ASSERT_NE(b, nullptr);
  ASSERT_TRUE(QFile::remove(other));
  ASSERT_TRUE(QFile::copy(run, other));
  const std::string replaced = *plat::fs::readFile(other.toStdString());

  b->GetAnaResultView()->result().RenameResultRow(0, "X");
  box.prompter().clear();
  box.prompter().push(IDYES);  // the renamed peak is a change to confirm
  EXPECT_TRUE(sendCommand(b->document(), Cmd::FileSave));
  EXPECT_TRUE(*plat::fs::readFile(other.toStdString()) == replaced) << "results were written";
  ASSERT_EQ(box.prompter().boxes().size(), 2u);
  EXPECT_TRUE(box.prompter().boxes()[1].text.contains(QStringLiteral("分析结果未写入")))
      << box.prompter().boxes()[1].text.toStdString();
}

// A run file stores the acquisition window's range, here 0 to 100 while the middle peak is
// 120 high. Opened visibly or hidden (for a report), the chart shows every peak whole; closing
// it asks nothing, and the acquisition window keeps its own range.
TEST_F(ChromWindow, ARunFileOpensWithItsTallestPeakWhole) {
  auto* acquisition = dynamic_cast<CDblChlChildFrame*>(app.mainWnd()->activeChild());
  ASSERT_NE(acquisition, nullptr);
  // The view class has no meta-object of its own: findChild would take any widget for it.
  auto* live = dynamic_cast<kv::CDrawPicView*>(acquisition->GetChartView());
  ASSERT_NE(live, nullptr);
  const float liveTop = live->Chart().m_fYMax;

  const std::vector<float> samples = threePeaks();
  kv::SrcFileHeader h = kv::SrcFileHeader::chromatogram(static_cast<int>(samples.size()), 50);
  h.XMin = 0, h.XMax = 7.5f, h.YMin = 0, h.YMax = 100;
  ASSERT_EQ(kv::writeSrcFile(run.toStdString(), h, samples, kv::AnalysisRecord{}),
            kv::SrcStatus::Ok);
  for (bool visible : {true, false}) {
    SCOPED_TRACE(visible ? "visible" : "hidden");
    Document* doc = app.openDocumentFile(run, visible);
    ASSERT_NE(doc, nullptr);
    auto* w = dynamic_cast<CChildFrame1*>(doc->frame());
    ASSERT_NE(w, nullptr);
    float xMin = 0, xMax = 0, yMin = 0, yMax = 0, off = 0;
    int zero = 0;
    w->GetDrawPicView()->Chart().GetRanges(&xMin, &xMax, &yMin, &yMax, &zero, &off);
    EXPECT_GT(yMax, 120.0f);
    EXPECT_LE(yMin, 0.0f);
    EXPECT_FLOAT_EQ(xMin, 0.0f);
    EXPECT_GE(xMax, 5.0f);
    EXPECT_EQ(w->GetAnaResultView()->result().m_vPeaks.size(), 3u);
    w->closeFrame();
    kvtest::pump();
    EXPECT_TRUE(box.prompter().boxes().empty()) << "opening in the whole view is no change";
    EXPECT_TRUE(app.templateById(kTemplateSource)->documents().empty());
  }
  EXPECT_FLOAT_EQ(live->Chart().m_fYMax, liveTop);
}

TEST_F(ChromWindow, DamagedChromatogramsAreRefusedByTheirExtension) {
  QFile::remove(run);
  const QString upper = box.path() + "/BAD.SRC";
  ASSERT_TRUE(plat::fs::writeFileAtomic(upper.toStdString(), "not a chromatogram"));
  EXPECT_EQ(app.openDocumentFile(upper), nullptr);
  ASSERT_FALSE(box.prompter().boxes().empty());
  EXPECT_EQ(box.prompter().boxes().back().text, QStringLiteral("谱图文件版本不正确！"));
  EXPECT_FALSE(app.isFileOpen(App::canonicalPath(upper)));

  // Another kind in a folder whose name holds ".src" is left to its own view.
  const QString folder = box.path() + "/x.src.d";
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString overlay = folder + "/a.msr";
  ASSERT_TRUE(plat::fs::writeFileAtomic(overlay.toStdString(), "overlay"));
  CZeloDoc doc;
  EXPECT_TRUE(doc.onOpenDocument(overlay));
  for (const auto& [path, src] : {std::pair{"a.src", true},
                                  {"A.SrC", true},
                                  {"a.src.msr", false},
                                  {"x.src/a.osr", false},
                                  {"src", false}}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(CZeloDoc::isSrcPath(QString::fromUtf8(path)), src);
  }
}

}  // namespace
