/*
 * Runs the form that combines two chromatograms into a result curve. The state lives in in_:
 * showInputs copies it into the controls, and OnCompute collects the controls back into it before
 * computing on the attached chart. The chart comes from attachChart, and until then computing,
 * colouring and exporting do nothing and saving fails. When the chart has loaded a stored document
 * it calls back through arithmeticLoaded, which refills in_ from the curves and shows it.
 */
#include "app/zelo_oper_view.h"

#include <QLabel>
#include <cmath>
#include <QLineEdit>
#include <QRadioButton>

#include "plat/core/texts.h"
#include "plat/ui/texts.h"
#include "data/texts.h"
#include "app/texts.h"
#include "app/draw_multi_pic_view.h"
#include "display/display_host.h"
#include "display/ui/color_button.h"
#include "display/ui/file_dialogs.h"
#include "display/ui/run_services.h"
#include "plat/core/format.h"
#include "plat/ui/app.h"
#include "plat/ui/document.h"
#include "plat/ui/file_dialog.h"
#include "plat/ui/form.h"
#include "plat/ui/message_box.h"
#include "plat/ui/messages.h"
#include "plat/ui/text.h"

namespace kv {

using namespace plat::ui;
using C = CZeloOperView::Control;

namespace {

// The position in this array is the operation's number, so the order has to match the CurveOp
// values and not the order on the form: m_nOperation 0 checks Difference and 2 checks Segments.
constexpr std::array<C, 5> kRadios{C::Difference, C::Sum, C::Segments, C::YShift, C::Flip};
// Same order as m_fWindows: start and end of the first window, then of the second.
constexpr std::array<C, 4> kWindowEdits{C::Window1Start, C::Window1End, C::Window2Start,
                                        C::Window2End};

}  // namespace

C CZeloOperView::radioOf(int op) {
  // A number outside the table, such as -1 or 5, falls back to Sum.
  return op >= 0 && op < int(kRadios.size()) ? kRadios[std::size_t(op)] : C::Sum;
}

FormDescription CZeloOperView::describe() {
  // Returns a factory that runs when the form is built and notes the new button in swatches_. The
  // callback is set after the initial colour, so that colour cannot reach OnColorButton.
  auto swatch = [this](int i) {
    return [this, i](QWidget* parent) {
      auto* b = new CColorButton(parent);
      b->setFixedSize(20, 20);
      b->setColor(in_.m_vColors[std::size_t(i)]);
      b->onColorChanged = [this, i](COLORREF c) { OnColorButton(i, c); };
      swatches_[std::size_t(i)] = b;
      return b;
    };
  };
  auto radio = [this](C id, int op) {
    return ctl::radio(id).onCheck([this, op](bool on) {
      // The button that loses its check reports too; only the one switched on sets the operation.
      if (on) OnOperation(op);
    });
  };
  const Text dots = Text::literal(QStringLiteral("..."));
  // File names and offsets are bound to members and move with updateData. The four window edits
  // have no binding: ShowWindows writes them and ReadWindows parses them, so their content is
  // checked only when the operation uses it.
  return {.dialog = 233,
          .rows = {
              // Line 1: chromatogram 1, its window or the Y shift, and the computation.
              ctl::edit(C::File1).label("file1").chars(40).bind(files_[0]),
              ctl::button(C::Browse1).beside().text(dots).onClick([this] { OnBrowse(0); }),
              ctl::widget(C::Colour1, swatch(0)).beside(),
              ctl::edit(C::Window1Start).beside().at(4).label(C::Window1Label).chars(6),
              ctl::edit(C::Window1End).beside().at(6).chars(6),
              ctl::edit(C::YOffset).beside().at(4).label(C::YLabel).chars(8).bind(in_.m_fYOffset),
              ctl::button(C::Compute).beside().at(8).onClick([this] { OnCompute(); }),
              // Line 2: chromatogram 2, its window or the X offset.
              ctl::edit(C::File2).label("file2").chars(40).bind(files_[1]),
              ctl::button(C::Browse2).beside().text(dots).onClick([this] { OnBrowse(1); }),
              ctl::widget(C::Colour2, swatch(1)).beside(),
              ctl::edit(C::Window2Start).beside().at(4).label(C::Window2Label).chars(6),
              ctl::edit(C::Window2End).beside().at(6).chars(6),
              ctl::edit(C::XOffset)
                  .beside()
                  .at(4)
                  .label(C::XLabel)
                  .unit(Text::of(C::XUnit), C::XUnit)
                  .chars(8)
                  .bind(in_.m_fXOffset),
              // Line 3: the operations, the result's colour and the export.
              radio(C::Sum, int(CurveOp::Sum)).bar(),
              radio(C::Difference, int(CurveOp::Difference)).beside(),
              radio(C::Segments, int(CurveOp::Segments)).beside(),
              radio(C::YShift, int(CurveOp::YShift)).beside(),
              radio(C::Flip, int(CurveOp::Flip)).beside(),
              ctl::widget(C::Colour3, swatch(2)).beside(),
              ctl::button(C::Export).beside().onClick([this] { OnExport(); }),
          }};
}

CZeloOperView::CZeloOperView() : Form(this), host_(std::make_unique<RunServicesHost>()) {
  // Has to come first: it creates the controls looked up below and fills swatches_, which
  // showInputs uses without a null check.
  build(*this, describe(), this);
  // Numbers need no more room than their own.
  for (C id :
       {C::XOffset, C::YOffset, C::Window1Start, C::Window1End, C::Window2Start, C::Window2End})
    if (QWidget* w = control(id))
      w->setMaximumWidth(w->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 12);
}

CZeloOperView::~CZeloOperView() {
  // The chart's control holds plain pointers to this form and to host_, which both end here. If
  // the chart went first, m_pChart is already null and there is nothing to detach.
  if (m_pChart) {
    m_pChart->Chart().setOverlayHost(nullptr);
    m_pChart->Chart().setOuterHost(nullptr);
  }
}

void CZeloOperView::attachChart(CDrawMultiPicView& chart) {
  m_pChart = &chart;
  CMultiDrawPic& control = chart.Chart();
  // Before the chart reads its document: an ".osr" restores the inputs only in this mode.
  control.SetOverlayMode(0);
  control.setOverlayHost(this);
  control.setOuterHost(host_.get());
}

void CZeloOperView::onInitialUpdate() {
  View::onInitialUpdate();
  showInputs();
}

void CZeloOperView::showInputs() {
  // files_ has to be filled before updateData(false), which copies the bound members into the
  // edits.
  for (std::size_t i = 0; i < 2; ++i) files_[i] = fromUtf8(in_.m_strFile[i]);
  updateData(false);
  UpdateRadios();
  for (std::size_t i = 0; i < 3; ++i) swatches_[i]->setColor(in_.m_vColors[i]);
  ShowWindows();
  ShowControlsForOp(in_.m_nOperation);
}

void CZeloOperView::UpdateRadios() {
  // An operation number outside the table matches no button and leaves them all cleared.
  for (std::size_t op = 0; op < kRadios.size(); ++op)
    if (auto* r = controlAs<QRadioButton>(kRadios[op])) {
      // Exclusive buttons cannot all be cleared one by one.
      r->setAutoExclusive(false);
      r->setChecked(int(op) == in_.m_nOperation);
      r->setAutoExclusive(true);
    }
}

void CZeloOperView::ShowWindows() {
  // The text is rounded to one decimal, and ReadWindows later parses that text: 1.26 is shown as
  // 1.3 and read back as 1.3.
  for (std::size_t k = 0; k < 4; ++k)
    setText(kWindowEdits[k], QString::fromStdString(plat::fmt("%.1f", in_.m_fWindows[k])));
}

void CZeloOperView::ShowControlsForOp(int op) {
  const ArithmeticControls c = controlsFor(op);
  auto show = [this](C id, bool on) {
    showControl(id, on);
    if (QLabel* l = labelOf(id)) l->setVisible(on);
    if (QLabel* u = unitOf(id)) u->setVisible(on);
  };
  // What the operation does not need is hidden together with its label and unit, whereas the
  // second file's edit and browse button stay visible and are only disabled.
  for (C id : kWindowEdits) show(id, c.windows);
  show(C::XOffset, c.x);
  show(C::YOffset, c.y);
  enable(C::File2, c.secondFile);
  enable(C::Browse2, c.secondFile);
}

void CZeloOperView::OnOperation(int op) {
  in_.m_nOperation = op;
  ShowControlsForOp(op);
}

bool CZeloOperView::ReadWindows() {
  std::array<float, 4> w{};
  for (std::size_t k = 0; k < 4; ++k) {
    const std::optional<double> v = parseWholeDouble(text(kWindowEdits[k]));
    // The limit lies just below the largest float (about 3.4e38), so the conversion to float below
    // stays in range; infinities are refused as well.
    if (!v || std::fabs(*v) > 3.0e38) {
      msgBox(qtext(txt::core::enterNumber), MB_OK | MB_ICONWARNING);
      if (auto* e = controlAs<QLineEdit>(kWindowEdits[k])) {
        e->setFocus();
        e->selectAll();
      }
      return false;
    }
    w[k] = float(*v);
  }
  // Stored only once all four edits have parsed, so a bad number leaves the earlier windows as
  // they were. An inverted window is stored before it is reported.
  in_.m_fWindows = w;
  const WindowError err = checkWindows(w);
  if (err == WindowError::None) return true;
  msgBox(qtext(txt::app::windowInverted), MB_OK | MB_ICONWARNING);
  if (QWidget* e = control(err == WindowError::First ? C::Window1Start : C::Window2Start))
    e->setFocus();
  return false;
}

void CZeloOperView::OnCompute() {
  if (!m_pChart || !updateData(true)) return;
  for (std::size_t i = 0; i < 2; ++i) in_.m_strFile[i] = toUtf8(files_[i].trimmed());
  // The windows matter only to Segments. With a file name missing they are not read, so the user
  // hears about the file from compute() and not about a window first.
  if (in_.m_nOperation == int(CurveOp::Segments) && !in_.m_strFile[0].empty() &&
      !in_.m_strFile[1].empty() && !ReadWindows())
    return;
  const CombineResult r = in_.compute(m_pChart->Chart());
  m_pChart->Chart().update();
  const std::string text = messageOf(r, in_.m_strFile[0], in_.m_strFile[1]);
  if (!text.empty()) msgBox(fromUtf8(text), MB_OK | MB_ICONWARNING);
}

void CZeloOperView::OnBrowse(int i) {
  CUDFileDialog dlg({.open = true,
                     .defaultExt = QStringLiteral("src"),
                     .flags = FileDialogFlags::MustExist,
                     .filter = qtext(txt::data::chromFileFilter),
                     .parent = this});
  if (dlg.DoModal() != IDOK) return;
  // Only the edit changes here; files_ takes the name over at the next updateData(true) in
  // OnCompute.
  setText(i == 0 ? C::File1 : C::File2, dlg.GetPathName());
}

void CZeloOperView::OnColorButton(int i, COLORREF c) {
  if (!m_pChart) return;
  in_.setColour(m_pChart->Chart(), i, c);
  m_pChart->Chart().update();
}

void CZeloOperView::OnExport() {
  // Three curves mean two sources and a result, which is the one at index 2; with any other count
  // there is nothing to export.
  if (!m_pChart || m_pChart->Chart().curveCount() != 3) return;
  const std::vector<QString> chosen =
      fileDialog(FileDialogMode::Save, qtext(txt::data::chromFileFilter), QStringLiteral("src"), {},
                 {}, FileDialogFlags::OverwritePrompt);
  if (chosen.empty()) return;
  std::string path = toUtf8(chosen.front());
  RunServices& s = runServices();
  const auto [project, group] = s.projectOfFile(path);
  // A file outside any project is saved with the current project's name as its record, but is not
  // added to that project below.
  const std::string record = project.empty() ? s.currentProjectName(0) : project;
  const std::string folderGroup = group;
  CMultiDrawPic& chart = m_pChart->Chart();
  const std::vector<float> samples = chart.m_vCurves[2].samples;
  // A name that cannot be written asks for another; an existing run is never replaced.
  if (!chart.SaveWithPrompt(samples, path, record, 0)) return;
  if (!project.empty()) s.addFileToProject(project, folderGroup, path);
}

bool CZeloOperView::OnDocumentSave(const QString& path) {
  if (!m_pChart) return false;
  const MultiFileStatus st = m_pChart->SaveMultiFile(path, 0, {});
  const std::string text = messageOf(st, toUtf8(path));
  // An empty message means success. On false the document keeps its modified mark and its path.
  if (!text.empty()) {
    msgBox(fromUtf8(text), MB_OK | MB_ICONERROR);
    return false;
  }
  return true;
}

void CZeloOperView::RestoreFromFile() {
  // When the curves yield no inputs, the form stays as it is.
  if (!m_pChart || !in_.restoreFrom(m_pChart->Chart().m_vCurves)) return;
  showInputs();
}

}  // namespace kv
