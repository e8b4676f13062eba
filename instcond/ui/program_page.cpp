/*
 * Runs the part that pump pages share: a time program edited step by step, its list, its files and
 * the pressure limits. Entries travel from the controls to bound model members through takeMembers
 * and back through showMembers; handlers take the entries before the model acts on them and refill
 * the list after the table may have changed. A derived page supplies the value row, an optional
 * valve row and the column titles, and joins the exchange through fromPage and toPage. Embedded in
 * a sheet the page only saves to the model, while standing alone its OK also sends.
 */
#include "instcond/ui/program_page.h"

#include <QComboBox>
#include <QSignalBlocker>

#include "instcond/condition_limits.h"
#include "instcond/texts.h"
#include "data/project_files.h"
#include "instcond/ui/condition_host.h"
#include "plat/ui/file_dialog.h"
#include "plat/ui/message_box.h"
#include "plat/ui/text.h"

using namespace plat::ui;
using C = CProgramPage::Control;

namespace {
// Base widths, enlarged by a third when the list is set up: 55 becomes 55 * 4 / 3 = 73 in whole
// pixels, 80 becomes 106.
constexpr int kColumnPixels[] = {55, 80, 110, 65};
// The control's number ends the key; the overload below takes a word instead, so "load" gives
// "prog.load".
Text progText(C id) { return Text::key("prog." + std::to_string(int(id))); }
Text progText(const char* name) { return Text::key(std::string("prog.") + name); }
}  // namespace

CProgramPage::CProgramPage(int dialogId, kv::PumpProgramModel& model, int pressurePump)
    : CWizardDlgPage(dialogId), model_(model), pressurePump_(pressurePump) {}

std::vector<ControlRow> CProgramPage::programRows(ControlRow valueRow,
                                                  std::optional<ControlRow> valveRow) {
  kv::PumpProgramModel& m = model_;
  std::vector<ControlRow> rows = {
      ctl::group(C::ProgramGroup).text(progText("program")),
      ctl::edit(C::StepTime)
          .in(C::ProgramGroup)
          .label(progText(C::StepTime))
          .unit(Text::literal("min"))
          .bind(m.stepTime, kv::kProgramTimeRange.min, kv::kProgramTimeRange.max),
      ctl::combo(C::Operation)
          .in(C::ProgramGroup)
          .beside()
          .label(progText(C::Operation))
          .text(Text::own())
          .bind(m.stepOperation)
          .onPick([this](int) { showValueControl(); }),
      std::move(valueRow.in(C::ProgramGroup).beside()),
  };
  if (valveRow) rows.push_back(std::move(valveRow->in(C::ProgramGroup).beside()));
  // These rows stand apart from the first ones because the optional valve row has to fall between
  // the value row and the buttons; beside() places a control by the order of the rows.
  const ControlRow more[] = {
      ctl::button(C::Add).in(C::ProgramGroup).bar().text(progText(C::Add)).onClick([this] {
        StoreStep(false);
      }),
      ctl::button(C::Modify).in(C::ProgramGroup).beside().text(progText(C::Modify)).onClick([this] {
        StoreStep(true);
      }),
      ctl::button(C::Delete).in(C::ProgramGroup).beside().text(progText(C::Delete)).onClick([this] {
        DeleteSelectedStep();
      }),
      ctl::button(C::Clear).in(C::ProgramGroup).beside().text(progText(C::Clear)).onClick([this] {
        OnClearSteps();
      }),
      ctl::button(C::Load).in(C::ProgramGroup).beside().text(progText("load")).onClick([this] {
        OnLoadProgram();
      }),
      ctl::button(C::Save).in(C::ProgramGroup).beside().text(progText("save")).onClick([this] {
        OnSaveProgram();
      }),
      ctl::widget(C::Steps,
                  [this](QWidget* parent) {
                    list_ = new CMyXTListCtrl(parent);
                    list_->setMinimumSize(400, 150);
                    return list_;
                  })
          .in(C::ProgramGroup)
          .span(-1),
      ctl::group(C::PressureGroup).text(progText("limits")),
      ctl::edit(C::LowLimit)
          .in(C::PressureGroup)
          .label(C::PressureLabel, progText(C::PressureLabel))
          .bind(m.lowLimit),
      ctl::edit(C::HighLimit)
          .in(C::PressureGroup)
          .beside()
          .label(Text::literal("-"))
          .bind(m.highLimit),
      ctl::combo(C::Unit)
          .in(C::PressureGroup)
          .beside()
          .items({"Mpa", "bar", "psi"})
          .bind(m.pressUnit),
      ctl::button(C::SetLimits)
          .in(C::PressureGroup)
          .bar()
          .text(progText(C::SetLimits))
          .onClick([this] { OnSetLimits(); }),
      ctl::button(C::PressureAdjust)
          .in(C::PressureGroup)
          .beside()
          .text(progText(C::PressureAdjust))
          .onClick([this] {
            // Sent at once, without taking the page's entries, since the steps depend only on the
            // address and the pump number.
            kv::sendSteps(inst::pressureAdjustSteps(kv::hostAddress(), pressurePump_), this);
          }),
  };
  rows.insert(rows.end(), std::begin(more), std::end(more));
  return rows;
}

bool CProgramPage::onInitDialog() {
  // The base comes first: list_ is set by the factory of the Steps row and is used below without a
  // null test.
  CWizardDlgPage::onInitDialog();
  // The titles come as one text parted by "|". Surplus parts are dropped so that there are never
  // more headings than the four columns.
  QStringList titles = qtext(columnTitles()).split(QLatin1Char('|'));
  while (titles.size() > 4) titles.removeLast();
  list_->setColumnCount(4);
  list_->setHeaderLabels(titles);
  for (int c = 0; c < 4; ++c) list_->setColumnWidth(c, kColumnPixels[c] * 4 / 3);
  list_->onItemChanged = [this](int row) { OnStepSelected(row); };
  showMembers();
  enableForMode();
  showValueControl();
  FillStepList();
  return true;
}

// The name is read from the combo box, so the list shows the same words as the box. A number
// outside its items gives an empty cell.
QString CProgramPage::operationText(int operation) const {
  auto* combo = controlAs<QComboBox>(C::Operation);
  return combo && operation >= 0 && operation < combo->count() ? combo->itemText(operation)
                                                               : QString();
}

void CProgramPage::FillStepList() {
  if (!list_) return;
  // The list emits no signals while its rows are rewritten, so no handler sees a half-filled
  // table. The blocker lifts this on return.
  QSignalBlocker quiet(list_);
  list_->setRowCount(int(model_.table.size()));
  for (std::size_t r = 0; r < model_.table.size(); ++r) {
    const kv::ProgramRow row = model_.row(r);
    list_->setText(int(r), 0, fromUtf8(row.number));
    list_->setText(int(r), 1, fromUtf8(row.time));
    list_->setText(int(r), 2, operationText(row.operation));
    list_->setText(int(r), 3, fromUtf8(row.value));
  }
}

std::optional<std::size_t> CProgramPage::selectedRow() const {
  if (!list_) return std::nullopt;
  QTreeWidgetItem* it = list_->currentItem();
  // In Qt an item can be current without being selected; such a row does not count, so Modify and
  // Delete do not act on a row that is not highlighted.
  if (!it || !it->isSelected()) return std::nullopt;
  return std::size_t(list_->indexOfTopLevelItem(it));
}

// Adding and modifying differ only in the flag; the selected row goes along in both cases and may
// be empty. Entries that fail their check stop here, before the model is asked. A refusal by the
// model is shown, and the list is refilled either way.
void CProgramPage::StoreStep(bool modify) {
  if (!takeMembers()) return;
  const kv::StepStore stored = model_.storeStep(modify, selectedRow());
  if (stored.refusal) kv::showNotice(*stored.refusal, this);
  FillStepList();
}

void CProgramPage::DeleteSelectedStep() {
  if (const auto row = selectedRow(); row && model_.deleteStep(*row)) FillStepList();
}

void CProgramPage::OnClearSteps() {
  model_.clearSteps();
  FillStepList();
}

void CProgramPage::OnStepSelected(int row) {
  if (row < 0 || std::size_t(row) >= model_.table.size()) return;
  // The entries are taken first because showMembers rewrites all bound controls, the pressure
  // limits among them; without this, limits just typed would be replaced by the model's older
  // ones. The result is not tested, so an entry that fails its check does not keep the step from
  // being selected.
  takeMembers();
  model_.selectStep(std::size_t(row));
  showMembers();
  showValueControl();
}

void CProgramPage::OnLoadProgram() {
  const auto paths = fileDialog(FileDialogMode::Open, qtext(txt::instcond::extractProgramFilter),
                                QStringLiteral("cgr"), fromUtf8(kv::GetDataFolder()), {},
                                FileDialogFlags::OverwritePrompt | FileDialogFlags::MustExist);
  if (paths.empty()) return;
  // Taken before the file is read, for the same reason as when a step is selected: showMembers
  // below writes the model's members back over the controls.
  takeMembers();
  const std::string path = toUtf8(paths.front());
  const kv::ProgramFileStatus status = model_.loadProgram(path);
  if (auto n = kv::programFileNotice(status, path)) kv::showNotice(*n, this);
  FillStepList();
  // The fields are shown again only after a full success; with any other status the controls keep
  // what the user typed, though the list is refilled from the table.
  if (status == kv::ProgramFileStatus::Ok) {
    showMembers();
    showValueControl();
  }
}

void CProgramPage::OnSaveProgram() {
  // The model is what gets written, so the entries must be valid and taken before a file is even
  // asked for.
  if (!takeMembers()) return;
  const auto paths = fileDialog(FileDialogMode::Save, qtext(txt::instcond::extractProgramFilter),
                                QStringLiteral("cgr"), fromUtf8(kv::GetDataFolder()), {},
                                FileDialogFlags::OverwritePrompt);
  if (paths.empty()) return;
  const std::string path = toUtf8(paths.front());
  if (auto n = kv::programFileNotice(model_.saveProgram(path), path)) kv::showNotice(*n, this);
}

void CProgramPage::OnSetLimits() {
  if (!takeMembers()) return;
  kv::sendPlan(model_.setLimits(kv::hostAddress(), kv::hostAcquiring()), this);
}

// The bound members are filled first and fromPage runs after them, only when every check passed.
// showMembers goes the opposite way, so toPage has to come before the controls are written.
bool CProgramPage::takeMembers() {
  if (!updateData(true)) return false;
  fromPage();
  return true;
}

void CProgramPage::showMembers() {
  toPage();
  updateData(false);
}

// A page whose window was never created has nothing to take and counts as saved; the model keeps
// its values.
bool CProgramPage::SaveControls() { return !created() || takeMembers(); }

bool CProgramPage::onKillActive() { return SaveControls(); }

void CProgramPage::onDestroyWindow() {
  // A stand-alone page takes its entries in onOK, so closing it by other means does not take them
  // here.
  if (!isStandAlone()) SaveControls();
}

void CProgramPage::onOK() {
  // Embedded, the work ends with saving, as sending and closing below are for a page running
  // alone.
  if (!SaveControls() || !isStandAlone()) return;
  const kv::SendPlan plan = model_.standaloneOk(kv::hostAddress(), kv::hostAcquiring());
  // The plan is handed over before its refusal is examined. No refusal, or the one for a running
  // acquisition, goes on to close with IDOK; any other returns with the dialog still open and the
  // entries already in the model.
  kv::sendPlan(plan, this);
  // Limits that cannot be sent keep the dialog open; an acquisition only withholds the sending.
  if (plan.refusal && plan.refusal->key != kv::acquiringNotice().key) return;
  endAlone(IDOK);
}
