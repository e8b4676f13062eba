/*
 * Edits the detector settings of a condition and runs the two blank corrections. The controls, the
 * program grid and the plot are views of one DetectorModel: cell edits go into the model's grid,
 * readGrid turns that grid into program steps, and the plot is drawn from the steps. An open cell
 * edit therefore has to be finished before the grid is read. A program blank is followed by a
 * timer that polls the host's values, a scan blank by a modal progress dialog. The same page works
 * in a sheet, in the wizard or alone, where OK validates and sends the settings.
 */
#include "instcond/ui/vu_inst_page2.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>

#include "instcond/texts.h"
#include "instcond/ui/blank_correct_dlg.h"
#include "instcond/ui/condition_host.h"
#include "plat/ui/message_box.h"
#include "plat/ui/text.h"

using namespace plat::ui;
using C = CVuInstPage2::Control;
using kv::ProgramGrid;

namespace {
// Row number, then the three program columns. A twip is 1/1440 inch, so 600 is 40 pixels at 96
// dpi.
constexpr int kColumnTwips[] = {600, 1200, 1000, 1000};

QStringList itemsOf(const std::vector<std::string>& items) {
  QStringList out;
  for (const auto& s : items) out << fromUtf8(s);
  return out;
}
}  // namespace

CVuInstPage2::CVuInstPage2(kv::DetectorModel& model) : CWizardPage(kDialogId), model_(model) {}

FormDescription CVuInstPage2::describe() {
  kv::DetectorModel& m = model_;
  const double lo = kv::kWavelengthRange.min, hi = kv::kWavelengthRange.max;
  return {
      .dialog = kDialogId,
      .rows = {
          ctl::group(C::ModeGroup).text("mode").columns(3),
          ctl::radio(C::Single)
              .in(C::ModeGroup)
              .bindRadio({C::Single, C::Program, C::Scan}, m.detMode),
          ctl::radio(C::Program).in(C::ModeGroup),
          ctl::radio(C::Scan).in(C::ModeGroup),
          ctl::edit(C::Wavelength).label().unit(Text::literal("nm")).bind(m.wavelength, lo, hi),
          ctl::combo(C::Response)
              .beside()
              .label()
              .unit(Text::literal("s"))
              .items(itemsOf(kv::DetectorModel::responseItems()))
              .onPick([this](int i) { model_.chooseResponse(i); }),
          ctl::group(C::ProgramGroup).text("program"),
          ctl::widget(C::Grid,
                      [this](QWidget* parent) {
                        // The grid and plot pointers are set only when the form builds these
                        // widgets, which is why other methods test them for null.
                        grid_ = new Grid(parent);
                        grid_->setMinimumSize(300, 250);
                        return grid_;
                      })
              .in(C::ProgramGroup),
          ctl::widget(C::Plot,
                      [this](QWidget* parent) {
                        plot_ = new kv::CWaveProgPic(parent);
                        plot_->setMinimumSize(330, 250);
                        return plot_;
                      })
              .in(C::ProgramGroup)
              .beside(),
          ctl::button(C::UpdateProgram).in(C::ProgramGroup).bar().onClick([this] {
            OnUpdateProgram();
          }),
          ctl::button(C::ClearProgram).in(C::ProgramGroup).beside().onClick([this] {
            OnClearProgram();
          }),
          ctl::button(C::DeleteStep).in(C::ProgramGroup).beside().onClick([this] {
            OnDeleteStep();
          }),
          ctl::button(C::ProgramBlank).in(C::ProgramGroup).beside().onClick([this] {
            OnProgramBlank();
          }),
          ctl::group(C::ScanGroup).text("scan"),
          ctl::edit(C::ScanStart)
              .in(C::ScanGroup)
              .label()
              .unit(Text::literal("nm"))
              .bind(m.scanStart, lo, hi),
          ctl::edit(C::ScanEnd)
              .in(C::ScanGroup)
              .beside()
              .label()
              .unit(Text::literal("nm"))
              .bind(m.scanEnd, lo, hi),
          ctl::combo(C::ScanStep)
              .in(C::ScanGroup)
              .beside()
              .label()
              .unit(Text::literal("nm"))
              .items(itemsOf(kv::DetectorModel::scanStepItems()))
              .onPick([this](int i) { model_.chooseScanStep(i); }),
          ctl::radio(C::Absorbance)
              .in(C::ScanGroup)
              .label("signal")
              .bindRadio({C::Absorbance, C::Energy}, m.scanSignal),
          ctl::radio(C::Energy).in(C::ScanGroup).beside(),
          ctl::button(C::ScanBlank).in(C::ScanGroup).beside().onClick([this] { OnScanBlank(); }),
      }};
}

bool CVuInstPage2::onInitDialog() {
  CWizardPage::onInitDialog();
  grid_->setCols(4);
  // One extra row for the titles, so program step n sits in grid row n.
  grid_->setRows(ProgramGrid::kRows + 1);
  grid_->setFixedCols(1);
  QStringList titles = qtext(txt::instcond::blankColumns).split(QLatin1Char('|'));
  // Stops at the shorter of four columns and the titles in the text, so a short title text cannot
  // be read past its end.
  for (int c = 0; c < 4 && c < titles.size(); ++c) {
    grid_->setText(0, c, titles[c]);
    grid_->setColWidth(c, kColumnTwips[c]);
  }
  grid_->setEditable(2);
  grid_->BeforeEdit = [](int, int c, bool& cancel) { cancel = !ProgramGrid::mayEdit(c); };
  // Setting the key to 0 drops a character that the grid does not accept.
  grid_->KeyPressEdit = [](int, int, int& key) {
    if (!ProgramGrid::acceptsKey(char32_t(key))) key = 0;
  };
  // A refused entry is explained first, then cancelled so that it does not reach AfterEdit as a
  // valid value.
  grid_->ValidateEdit = [this](int, int c, bool& cancel) {
    if (auto n = ProgramGrid::checkEdit(c, toUtf8(grid_->editText()))) {
      kv::showNotice(*n, this);
      cancel = true;
    }
  };
  // The commit also works with the step list, so the whole grid is redrawn from the model rather
  // than just the edited cell.
  grid_->AfterEdit = [this](int r, int c) {
    model_.grid.commitEdit(r, c, toUtf8(grid_->text(r, c)), model_.steps);
    showGrid();
  };
  UpdateControls();
  // Alone, OK is refused from the start while a channel acquires.
  if (standalone_ && kv::hostAcquiring())
    if (auto* box = window()->findChild<QDialogButtonBox*>())
      if (QPushButton* ok = box->button(QDialogButtonBox::Ok)) ok->setEnabled(false);
  return true;
}

void CVuInstPage2::showGrid() {
  if (!grid_) return;
  for (int r = 1; r <= ProgramGrid::kRows; ++r) {
    grid_->setText(r, 0, QString::number(r));
    for (int c = 1; c <= 3; ++c) grid_->setText(r, c, fromUtf8(model_.grid.cell(r, c)));
  }
}

// What the grid shows is what the model holds, except an edit still open in a cell.
void CVuInstPage2::takeGridEdits() {
  if (grid_) grid_->finishEditing();
}

void CVuInstPage2::selectCombos() {
  if (auto* step = controlAs<QComboBox>(C::ScanStep)) step->setCurrentIndex(model_.scanStepIndex());
  if (auto* resp = controlAs<QComboBox>(C::Response)) {
    // The items are refilled before the index is set, because clearing a combo box also loses its
    // selection.
    resp->clear();
    resp->addItems(itemsOf(kv::DetectorModel::responseItems()));
    resp->setCurrentIndex(model_.responseIndex());
  }
}

void CVuInstPage2::UpdateControls() {
  if (!created()) return;
  updateData(false);
  selectCombos();
  if (plot_) plot_->SetProgram(model_.steps);
  // showGrid reads the model's grid, so the steps must be copied into it first.
  model_.fillGrid();
  showGrid();
  if (auto n = model_.programBeyondGrid()) kv::showNotice(*n, this);
}

bool CVuInstPage2::SaveControls() {
  if (!created()) return true;
  if (!updateData(true)) return false;
  // The open edit is finished first; otherwise readGrid would miss the cell still being typed in.
  takeGridEdits();
  model_.readGrid();
  return true;
}

void CVuInstPage2::OnUpdateProgram() {
  takeGridEdits();
  model_.readGrid();
  if (plot_) plot_->SetProgram(model_.steps);
}

void CVuInstPage2::OnClearProgram() {
  // Only the grid is emptied. The steps and the plot keep the old program until the grid is next
  // read, by the update button or by saving.
  model_.grid.clear();
  showGrid();
}

void CVuInstPage2::OnDeleteStep() {
  takeGridEdits();
  // Grid rows are passed on unchanged, counted from 1 below the titles; without a grid, row 0 is
  // passed.
  model_.grid.deleteRow(grid_ ? grid_->row() : 0);
  showGrid();
}

void CVuInstPage2::OnProgramBlank() {
  updateData(true);
  takeGridEdits();
  const kv::BlankStart start = model_.startProgramBlank(kv::hostAddress(), kv::hostAcquiring());
  // The start may have changed the model's grid, so it is shown again even when a refusal follows.
  showGrid();
  if (start.refusal) {
    kv::showNotice(*start.refusal, this);
    return;
  }
  if (!start.started()) return;
  const auto& host = kv::conditionHost();
  // Values of an earlier run are reset before the commands go out, so that polling does not pick
  // them up for this one.
  if (host.resetScanValues) host.resetScanValues();
  // Polling starts only if the commands were sent and the model asked for it.
  if (kv::sendSteps(start.steps, this) && start.pollProgram)
    setTimer(kProgramBlankTimer, kv::kProgramBlankPollMs);
}

void CVuInstPage2::pollProgramBlanks() {
  const auto& host = kv::conditionHost();
  const std::map<int, float> values = host.scanValues ? host.scanValues() : std::map<int, float>{};
  // The model says when the values it needs are in; until then the timer keeps running, and each
  // poll redraws the grid.
  if (model_.takeProgramBlanks(values)) killTimer(kProgramBlankTimer);
  showGrid();
}

void CVuInstPage2::onTimer(int id) {
  if (id == kProgramBlankTimer) pollProgramBlanks();
}

void CVuInstPage2::OnScanBlank() {
  if (!updateData(true)) return;
  const kv::BlankStart start = model_.startScanBlank(kv::hostAddress(), kv::hostAcquiring());
  if (start.refusal) {
    kv::showNotice(*start.refusal, this);
    return;
  }
  if (!start.started() || !start.progress) return;
  const auto& host = kv::conditionHost();
  if (host.resetBlankValues) host.resetBlankValues();
  // The progress dialog opens only after the commands were sent; a failed send ends the correction
  // here.
  if (!kv::sendSteps(start.steps, this)) return;
  CBlankCorrectDlg dlg(*start.progress);
  dlg.doModal();
}

bool CVuInstPage2::onApply() { return SaveControls(); }

bool CVuInstPage2::onKillActive() { return SaveControls(); }

bool CVuInstPage2::onSetActive() {
  CWizardPage::onSetActive();
  const auto& host = kv::conditionHost();
  // A missing callback counts as "not installed", here and in onWizardNext.
  const bool extract = host.extractPumpInstalled && host.extractPumpInstalled();
  const bool cmc = host.cmcPumpInstalled && host.cmcPumpInstalled();
  // With neither pump installed no further page follows, so the wizard offers Finish instead of
  // Next.
  if (sheet() && sheet()->isWizardMode() && !extract && !cmc)
    sheet()->setWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
  return true;
}

int CVuInstPage2::onWizardBack() { return kWizardBack; }

int CVuInstPage2::onWizardNext() {
  if (!SaveControls()) return -1;
  const auto& host = kv::conditionHost();
  // The extraction page takes precedence when both pumps are installed. The CMC page is also the
  // answer when neither is, a case in which onSetActive offers Finish.
  return host.extractPumpInstalled && host.extractPumpInstalled() ? kWizardExtract : kWizardCmc;
}

bool CVuInstPage2::onWizardFinish() {
  // Set before the page switch, so a sibling query raised during the switch already sees it.
  finished_ = true;
  if (sheet()) sheet()->setActivePage(2);
  return false;
}

std::intptr_t CVuInstPage2::onQuerySiblings(std::intptr_t, std::intptr_t) {
  // Reading the flag clears it: the first query after Finish gets 1, later ones 0.
  const bool was = finished_;
  finished_ = false;
  return was ? 1 : 0;
}

void CVuInstPage2::onDestroyWindow() {
  killTimer(kProgramBlankTimer);
  // In a sheet the last entries are kept on closing; a page standing alone stores them through OK,
  // so closing it otherwise does not save here.
  if (!standalone_) SaveControls();
}

void CVuInstPage2::onOK() {
  if (!SaveControls()) return;
  const auto& host = kv::conditionHost();
  const int blanks = host.blankValueCount ? host.blankValueCount() : 0;
  const std::vector<kv::Notice> refusals = model_.validate(blanks);
  // Every refusal is shown before the page decides to stay open, so the user sees all of them at
  // one press of OK.
  for (const kv::Notice& n : refusals) kv::showNotice(n, this);
  if (!refusals.empty()) return;
  kv::sendPlan(model_.sendSettings(kv::hostAddress(), kv::hostAcquiring()), this);
  endAlone(IDOK);
}
