/*
 * Shows and edits a PumpModel: mode, limits, gradient program and starting proportions. pumpRows
 * describes the controls for the deriving page, and most of them are bound to model members, so
 * updateData moves values either way. The percent edits are not bound; showPercents and typed
 * carry their values instead. The usual path of an action is to read the controls, let the model
 * do the work, then redraw the list and plot from its table. The list and plot exist only after
 * the form has built their rows, so code that may run earlier checks for null.
 */
#include "instcond/ui/pump_wnd.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

#include "instcond/condition_limits.h"
#include "instcond/texts.h"
#include "data/project_files.h"
#include "instcond/ui/condition_host.h"
#include "plat/core/format.h"
#include "plat/ui/file_dialog.h"
#include "plat/ui/text.h"

using namespace plat::ui;
using C = CPumpWnd::Control;

namespace {

// The first index is the set, 0 for the step editor and 1 for the initial ratios; the second is
// the column from A to D. showPercents, typed and EnableForMode rely on this order.
constexpr C kPercents[2][4] = {{C::PctA, C::PctB, C::PctC, C::PctD},
                               {C::RatioA, C::RatioB, C::RatioC, C::RatioD}};
// These are enabled and disabled together, by one flag of the model.
constexpr C kStepButtons[] = {C::Add, C::Modify, C::Delete, C::Clear, C::Load, C::Save};
// A button's position here is the mode number given to chooseMode and the index into the model's
// enable flags, so the order must not change.
constexpr C kModes[] = {C::Isocratic, C::Binary, C::Quaternary};

// Builds the text key from the control's number: Isocratic gives "pump.1052". Renumbering a
// control therefore changes the key of its text.
Text pumpText(C id) { return Text::key("pump." + std::to_string(int(id))); }
Text pumpText(const char* name) { return Text::key(std::string("pump.") + name); }

QString programFilter() { return qtext(txt::instcond::pumpProgramFilter); }

}  // namespace

CPumpWnd::CPumpWnd(int dialogId, kv::PumpModel& pump) : CWizardPage(dialogId), pump_(pump) {}

std::vector<ControlRow> CPumpWnd::pumpRows() {
  kv::PumpModel& m = pump_;
  // The position of an entry is the value bound to stepFunction, so the order of these texts
  // matters.
  const QStringList functions = {qtext(txt::instcond::stepFlow), qtext(txt::instcond::stepFunction),
                                 qtext(txt::instcond::stepPumpStop)};
  std::vector<ControlRow> rows = {
      ctl::group(C::ModeGroup).text(pumpText("mode")).columns(3),
  };
  for (int i = 0; i < 3; ++i) {
    ControlRow r = ctl::radio(kModes[i]).in(C::ModeGroup).text(pumpText(kModes[i])).disabled();
    // The handler captures i by value, as the loop variable is gone when the click comes. The
    // model takes the mode first, because EnableForMode reads its flags.
    r.onClick([this, i] {
      pump_.chooseMode(i);
      EnableForMode();
    });
    // Only the first button carries the binding, which covers all three.
    if (i == 0) r.bindRadio({C::Isocratic, C::Binary, C::Quaternary}, m.pumpMode);
    rows.push_back(std::move(r));
  }
  // The handlers below capture this, so the page must outlive the controls built from these rows.
  const ControlRow more[] = {
      ctl::group(C::LimitGroup).text(pumpText("limits")),
      ctl::edit(C::LowLimit).in(C::LimitGroup).label(pumpText(C::LowLimit)).bind(m.lowLimit),
      ctl::edit(C::HighLimit)
          .in(C::LimitGroup)
          .beside()
          .label(pumpText(C::HighLimit))
          .bind(m.highLimit),
      ctl::combo(C::Unit).in(C::LimitGroup).beside().items({"Mpa", "bar", "psi"}).bind(m.pressUnit),
      ctl::button(C::SetLimits)
          .in(C::LimitGroup)
          .bar()
          .text(pumpText(C::SetLimits))
          .onClick([this] { OnSetLimits(); }),
      ctl::button(C::PressureAdjust)
          .in(C::LimitGroup)
          .beside()
          .text(pumpText(C::PressureAdjust))
          .onClick([this] { OnPressureAdjust(); }),
      ctl::group(C::GradientGroup).text(pumpText("gradient")),
      ctl::edit(C::StepTime)
          .in(C::GradientGroup)
          .label(pumpText(C::StepTime))
          .unit(Text::literal("min"))
          .bind(m.stepTime, kv::kProgramTimeRange.min, kv::kProgramTimeRange.max),
      ctl::combo(C::Function)
          .in(C::GradientGroup)
          .beside()
          .label(pumpText(C::Function))
          .items(functions)
          .bind(m.stepFunction),
      ctl::edit(C::TotalFlow)
          .in(C::GradientGroup)
          .beside()
          .label(C::TotalFlowTitle, Text(txt::instcond::totalFlowTitle))
          .unit(Text::literal("mL/min"))
          .bind(m.totalFlow, kv::kPumpFlowRange.min, kv::kPumpFlowRange.max),
      ctl::edit(C::PctA)
          .in(C::GradientGroup)
          .label(Text::literal("A"))
          .unit(Text::literal("%"))
          .disabled(),
      ctl::edit(C::PctB)
          .in(C::GradientGroup)
          .beside()
          .label(Text::literal("B"))
          .unit(Text::literal("%")),
      ctl::edit(C::PctC)
          .in(C::GradientGroup)
          .beside()
          .label(Text::literal("C"))
          .unit(Text::literal("%"))
          .disabled(),
      ctl::edit(C::PctD)
          .in(C::GradientGroup)
          .beside()
          .label(Text::literal("D"))
          .unit(Text::literal("%"))
          .disabled(),
      ctl::button(C::Add).in(C::GradientGroup).bar().text(pumpText(C::Add)).onClick([this] {
        // False adds a step; the Modify button passes true to the same method.
        StoreStep(false);
      }),
      ctl::button(C::Modify)
          .in(C::GradientGroup)
          .beside()
          .text(pumpText(C::Modify))
          .onClick([this] { StoreStep(true); }),
      ctl::button(C::Delete)
          .in(C::GradientGroup)
          .beside()
          .text(pumpText(C::Delete))
          .onClick([this] { DeleteSelectedStep(); }),
      ctl::button(C::Clear).in(C::GradientGroup).beside().text(pumpText(C::Clear)).onClick([this] {
        OnClearSteps();
      }),
      ctl::button(C::Load).in(C::GradientGroup).beside().text(pumpText("load")).onClick([this] {
        OnLoadProgram();
      }),
      ctl::button(C::Save).in(C::GradientGroup).beside().text(pumpText("save")).onClick([this] {
        OnSaveProgram();
      }),
      ctl::widget(C::Steps,
                  [this](QWidget* parent) {
                    // Runs when the form builds the row, and list_ is null until then. The widget
                    // is created under the given parent, which owns it; list_ only points to it.
                    list_ = new CMyXTListCtrl(parent);
                    list_->setMinimumSize(400, 130);
                    return list_;
                  })
          .in(C::GradientGroup)
          .span(-1),
      ctl::widget(C::Plot,
                  [this](QWidget* parent) {
                    plot_ = new kv::CGradientPic(parent);
                    plot_->setMinimumSize(400, 170);
                    return plot_;
                  })
          .in(C::GradientGroup)
          .span(-1),
      ctl::group(C::RatioGroup).text(pumpText("ratios")).columns(4),
      ctl::edit(C::RatioA)
          .in(C::RatioGroup)
          .label(Text::literal("A"))
          .unit(Text::literal("%"))
          .disabled(),
      ctl::edit(C::RatioB)
          .in(C::RatioGroup)
          .label(Text::literal("B"))
          .unit(Text::literal("%"))
          .disabled(),
      ctl::edit(C::RatioC)
          .in(C::RatioGroup)
          .label(Text::literal("C"))
          .unit(Text::literal("%"))
          .disabled(),
      ctl::edit(C::RatioD)
          .in(C::RatioGroup)
          .label(Text::literal("D"))
          .unit(Text::literal("%"))
          .disabled(),
  };
  // The elements of the array are const, so the rows are copied here, not moved.
  rows.insert(rows.end(), std::begin(more), std::end(more));
  return rows;
}

bool CPumpWnd::onInitDialog() {
  // The base comes first: list_ and the percent edits used below must exist by then.
  CWizardPage::onInitDialog();
  list_->setColumnCount(6);
  // One text holds the titles separated by '|'. Titles past the sixth are dropped to fit the six
  // columns.
  QStringList titles = qtext(txt::instcond::pumpProgramColumns).split(QLatin1Char('|'));
  while (titles.size() > 6) titles.removeLast();
  list_->setHeaderLabels(titles);
  // The widths are scaled by 4/3 in whole numbers: 45 * 4 / 3 gives 60 for the first column and 55
  // * 4 / 3 gives 73 for the others.
  for (int c = 0; c < 6; ++c) list_->setColumnWidth(c, c == 0 ? 45 * 4 / 3 : 55 * 4 / 3);
  list_->onItemChanged = [this](int row) { OnStepSelected(row); };
  // Typing B, C or D balances the set: A takes up the difference to 100.
  for (int set = 0; set < 2; ++set)
    for (int col = 1; col < 4; ++col)
      if (auto* e = controlAs<QLineEdit>(kPercents[set][col]))
        QObject::connect(e, &QLineEdit::textEdited, e, [this, set, col](const QString& t) {
          typed(set == 0 ? kv::PercentSet::Step : kv::PercentSet::InitRatio, col, t);
        });
  return true;
}

// Writes all four edits of a set from the model. setText does not emit textEdited, so this does
// not call typed() again.
void CPumpWnd::showPercents(kv::PercentSet set) {
  const int s = set == kv::PercentSet::Step ? 0 : 1;
  const kv::Percents& p = s == 0 ? pump_.stepPct : pump_.initRatio;
  for (int i = 0; i < 4; ++i)
    if (auto* e = controlAs<QLineEdit>(kPercents[s][i]))
      e->setText(fromUtf8(kv::percentText(p[std::size_t(i)])));
}

// Handles typing in B, C or D; A has no handler, as it is computed. Text that is no number, such
// as an emptied edit, counts as 0.
void CPumpWnd::typed(kv::PercentSet set, int column, const QString& text) {
  bool ok = false;
  const float v = text.trimmed().toFloat(&ok);
  pump_.typePercent(set, column, ok ? v : 0.0f);
  // Only the computed A and a column cut back are written again; the typed text stays.
  const int s = set == kv::PercentSet::Step ? 0 : 1;
  const kv::Percents& p = s == 0 ? pump_.stepPct : pump_.initRatio;
  for (int i = 0; i < 4; ++i) {
    // If 30 was typed and the model still shows 30, the edit is left alone, so the cursor and a
    // half-typed number survive. If the model cut the value back, the edit is rewritten.
    if (i == column && kv::shownPercent(p[std::size_t(i)]) == (ok ? v : 0.0f)) continue;
    if (auto* e = controlAs<QLineEdit>(kPercents[s][i]))
      e->setText(fromUtf8(kv::percentText(p[std::size_t(i)])));
  }
}

// Takes every enable flag from the model's controls(), so it must be called again after a mode
// change.
void CPumpWnd::EnableForMode() {
  if (!created()) return;
  const kv::PumpControls c = pump_.controls();
  for (C b : kStepButtons) enable(b, c.stepButtons);
  if (QLabel* title = labelOf(C::TotalFlow)) title->setText(qtext(c.totalFlowTitle));
  enable(C::TotalFlow, c.totalFlowEdit);
  for (int i = 0; i < 3; ++i) enable(kModes[i], c.modes[std::size_t(i)]);
  for (int i = 0; i < 4; ++i) {
    enable(kPercents[0][i], c.stepPercents[std::size_t(i)]);
    enable(kPercents[1][i], c.initRatios[std::size_t(i)]);
  }
  if (plot_) plot_->SetChannelCount(kv::kGradientChannels);
}

void CPumpWnd::FillStepList() {
  if (!list_) return;
  // Holds back the list's signals while its rows are rewritten, so that filling it is not handled
  // as a selection.
  QSignalBlocker quiet(list_);
  list_->setRowCount(int(pump_.table.size()));
  for (std::size_t r = 0; r < pump_.table.size(); ++r) {
    const auto texts = pump_.rowTexts(r);
    for (int c = 0; c < 6; ++c) list_->setText(int(r), c, fromUtf8(texts[std::size_t(c)]));
  }
  // List and plot are refreshed from the same table here, so a change of the table needs just this
  // one call.
  if (plot_) plot_->SetProgram(pump_.table.steps());
}

void CPumpWnd::UpdateControls() {
  if (!created()) return;
  // Fills the bound controls only; the percent edits are written separately below.
  updateData(false);
  EnableForMode();
  FillStepList();
  // The editor is reset after the exchange above, so the function box is set by hand from the
  // reset member, as are the percents.
  pump_.resetEditor();
  showPercents(kv::PercentSet::Step);
  showPercents(kv::PercentSet::InitRatio);
  if (auto* f = controlAs<QComboBox>(C::Function)) f->setCurrentIndex(pump_.stepFunction);
}

std::optional<std::size_t> CPumpWnd::selectedRow() const {
  if (!list_) return std::nullopt;
  QTreeWidgetItem* it = list_->currentItem();
  // An item can be current without being selected; such a row does not count, so nothing is
  // changed or deleted through it.
  if (!it || !it->isSelected()) return std::nullopt;
  return std::size_t(list_->indexOfTopLevelItem(it));
}

void CPumpWnd::StoreStep(bool modify) {
  // A refused entry leaves the table as it was.
  if (!updateData(true)) return;
  // The model decides where the step lands and returns its row, or nothing. The selected row is
  // passed for adding as well as for modifying.
  const auto at = pump_.storeStep(modify, selectedRow());
  FillStepList();
  // Refilling may have moved the rows, so the stored step is selected again by its new position,
  // with the list's signals held back.
  if (at && list_ && *at < std::size_t(list_->rowCount())) {
    QSignalBlocker quiet(list_);
    list_->setCurrentItem(list_->topLevelItem(int(*at)));
  }
}

void CPumpWnd::DeleteSelectedStep() {
  const auto row = selectedRow();
  // Nothing is redrawn when no row is selected or the model declines to delete it.
  if (!row || !pump_.deleteStep(*row)) return;
  FillStepList();
}

void CPumpWnd::OnClearSteps() {
  pump_.clearSteps();
  FillStepList();
}

void CPumpWnd::OnStepSelected(int row) {
  // Guards against a row that is negative or past the table, for example when the list reports no
  // row.
  if (row < 0 || std::size_t(row) >= pump_.table.size()) return;
  // Other entries, such as a limit just typed, go to the members first; otherwise
  // updateData(false) below would put the old values back over them.
  updateData(true);
  pump_.selectStep(std::size_t(row));
  updateData(false);
  // The percent edits are unbound, so the selected step's proportions need this call of their own.
  showPercents(kv::PercentSet::Step);
}

void CPumpWnd::OnLoadProgram() {
  const auto paths = fileDialog(FileDialogMode::Open, programFilter(), QStringLiteral("pgr"),
                                fromUtf8(kv::GetDataFolder()), {},
                                FileDialogFlags::OverwritePrompt | FileDialogFlags::MustExist);
  if (paths.empty()) return;
  // Keeps what is typed elsewhere on the page, since a successful load writes all bound members
  // back to the controls.
  updateData(true);
  const std::string path = toUtf8(paths.front());
  const kv::ProgramFileStatus status = pump_.loadProgram(path);
  if (auto n = kv::programFileNotice(status, path)) kv::showNotice(*n, this);
  FillStepList();
  // After a failed load the controls keep their contents; only the list and plot are redrawn.
  if (status == kv::ProgramFileStatus::Ok) updateData(false);
}

void CPumpWnd::OnSaveProgram() {
  // The controls are checked before the file dialog opens, so a refused entry ends the action
  // before a path is asked for.
  if (!updateData(true)) return;
  const auto paths =
      fileDialog(FileDialogMode::Save, programFilter(), QStringLiteral("pgr"),
                 fromUtf8(kv::GetDataFolder()), {}, FileDialogFlags::OverwritePrompt);
  if (paths.empty()) return;
  const std::string path = toUtf8(paths.front());
  if (auto n = kv::programFileNotice(pump_.saveProgram(path), path)) kv::showNotice(*n, this);
  FillStepList();
}

// The button reaches this through a virtual call, so a deriving dialog can send the limits its own
// way. GetPumpIndex is virtual too and tells the model which pump is meant.
void CPumpWnd::OnSetLimits() {
  if (!updateData(true)) return;
  kv::sendPlan(pump_.setLimits(kv::hostAddress(), GetPumpIndex(), kv::hostAcquiring()), this);
}

void CPumpWnd::OnPressureAdjust() {
  const int pump = GetPumpIndex();
  if (pump == -1) return;  // the condition page's pressure buttons act on no single pump
  // No entry is read first, because the steps depend only on the address and the pump number.
  kv::sendSteps(inst::pressureAdjustSteps(kv::hostAddress(), pump), this);
}
