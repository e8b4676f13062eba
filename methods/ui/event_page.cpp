/*
 * Edits a method's integration events in a grid and passes negative-peak inversions on to the
 * page's host. UpdateControls fills the grid from the model, and SaveControls rebuilds the model's
 * events from it. Switching an inversion's check box sends the event to the host at once, and
 * deleting or clearing an enabled one sends it switched off. The Finish button sets changed_,
 * which the next onQuerySiblings reports and clears.
 */
#include "methods/ui/event_page.h"

#include "methods/ui/grid_cells.h"
#include "methods/ui/page_host.h"
#include "plat/ui/grid.h"
#include "plat/ui/message_box.h"
#include "plat/ui/text.h"

using namespace plat::ui;
using namespace kv;
using kv::ui::cellNumber;
using kv::ui::cellText;
using kv::ui::pageHost;
using Control = CAnalysisPage4::Control;

namespace {
constexpr int kHeaderIds[] = {62028, 62029, 62030, 62031, 62032, 62033};
constexpr int kWidths[] = {600, 1400, 1500, 1500, 1500, 700};
// The grid's check states differ from HandEvent::Enabled, which is 1 or 0; writeRow and readRow
// translate between them.
constexpr int kChecked = 1, kUnchecked = 2;
}  // namespace

CAnalysisPage4::CAnalysisPage4(kv::MethodModel& model) : CWizardPage(kDialogId), model_(model) {}

FormDescription CAnalysisPage4::describe() {
  return {.dialog = kDialogId,
          .rows = {
              ctl::widget(Control::Grid,
                          [this](QWidget* parent) {
                            return grid_ = kv::ui::makeTableGrid(parent, kHeaderIds, kWidths);
                          }),
              ctl::button(Control::Add).bar().onClick([this] { addRow(); }),
              ctl::button(Control::Insert).beside().onClick([this] { insertRow(); }),
              ctl::button(Control::Delete).beside().onClick([this] { deleteRow(); }),
              ctl::button(Control::Clear).beside().onClick([this] { clearRows(); }),
          }};
}

bool CAnalysisPage4::onInitDialog() {
  grid_->setColComboList(Type, qstr(62133));
  for (int c : {Start, End, Value}) grid_->setColFormat(c, QStringLiteral("0.####"));
  // Only the start, end and value cells open their editor on entry; moving onto the type or the
  // check box does not.
  grid_->EnterCell = [this] {
    const int c = grid_->col();
    if (grid_->row() >= 1 && c >= Start && c <= Value) grid_->editCell();
  };
  grid_->KeyPressEdit = [](int, int c, int& key) {
    // Times and values may be negative only where the value is (a drift, a slope).
    if (!kv::ui::numericKey(key, c == Value)) key = 0;
  };
  // The event is sent with its new state, so the host hears of switching on and off alike. A row
  // without a type is ignored. The pointer refers to a local copy that is gone after the call.
  grid_->AfterEdit = [this](int r, int c) {
    if (c != Enabled) return;
    if (auto e = readRow(r); e && e->EventType == kInvertNegativePeak) {
      sendMsg<Msg::HANDEVENT>(pageHost(this, Msg::HANDEVENT), &*e);
    }
  };
  CWizardPage::onInitDialog();
  UpdateControls();
  return true;
}

bool CAnalysisPage4::onSetActive() {
  changed_ = false;
  if (PropertySheet* s = sheet()) s->setWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
  return PropertyPage::onSetActive();
}

bool CAnalysisPage4::onWizardFinish() {
  // Set before the page change, so that a query arriving during the change already sees it.
  changed_ = true;
  if (PropertySheet* s = sheet()) s->setActivePage(1);
  return false;
}

// Reading the flag clears it: after Finish the first query returns 1 and the next returns 0.
std::intptr_t CAnalysisPage4::onQuerySiblings(std::intptr_t, std::intptr_t) {
  const bool was = changed_;
  changed_ = false;
  return was ? 1 : 0;
}

void CAnalysisPage4::onDestroyWindow() {
  // The cells are read before the base class handles the destruction.
  SaveControls();
  CWizardPage::onDestroyWindow();
}

void CAnalysisPage4::UpdateControls() {
  if (!created()) return;
  grid_->setRows(int(model_.events.size()) + 1);
  for (std::size_t i = 0; i < model_.events.size(); ++i) writeRow(int(i) + 1, model_.events[i]);
}

void CAnalysisPage4::writeRow(int r, const HandEvent& e) {
  grid_->setText(r, Number, QString::number(r));
  grid_->setText(r, Type, QString::number(e.EventType));
  grid_->setText(r, Start, cellText("%.4f", e.StartMin));
  grid_->setText(r, End, cellText("%.4f", e.EndMin));
  grid_->setText(r, Value, cellText("%.4f", e.Value));
  grid_->setCellChecked(r, Enabled, e.Enabled == 1 ? kChecked : kUnchecked);
  grid_->setCellAlignment(r, Enabled, Grid::Align::Center);
}

std::optional<HandEvent> CAnalysisPage4::readRow(int r) const {
  const QString type = grid_->text(r, Type);
  // The type decides whether a row is an event. An empty one gives nullopt, and SaveControls drops
  // the row; blank times or values simply read as 0.
  if (type.isEmpty()) return std::nullopt;
  HandEvent e;
  e.EventType = int(cellNumber(type));
  e.StartMin = float(cellNumber(grid_->text(r, Start)));
  e.EndMin = float(cellNumber(grid_->text(r, End)));
  e.Value = float(cellNumber(grid_->text(r, Value)));
  e.Enabled = grid_->cellChecked(r, Enabled) == kChecked ? 1 : 0;
  return e;
}

void CAnalysisPage4::SaveControls() {
  if (!created()) return;
  grid_->finishEditing();
  model_.events.clear();
  for (int r = 1; r < grid_->rows();) {
    if (auto e = readRow(r)) {
      model_.events.push_back(*e);
      ++r;
    } else {
      // The next row moves up to r, so r does not advance here.
      grid_->removeItem(r);
    }
  }
}

void CAnalysisPage4::renumber(int from) {
  for (int r = from; r < grid_->rows(); ++r) grid_->setText(r, Number, QString::number(r));
}

// A new row starts enabled but without a type, and editing begins in the type cell because
// SaveControls removes a row that has none.
void CAnalysisPage4::newGridRow(int at) {
  grid_->addItem(QString(), at);
  renumber(at);
  grid_->setCellChecked(at, Enabled, kChecked);
  grid_->setCellAlignment(at, Enabled, Grid::Align::Center);
  grid_->setCurrent(at, Type);
  grid_->editCell();
}

void CAnalysisPage4::addRow() {
  if (created()) newGridRow(grid_->rows());
}

void CAnalysisPage4::insertRow() {
  if (!created()) return;
  const int r = grid_->row();
  // Takes the current row's place, or goes to the end when no event row is current.
  newGridRow(r >= 1 && r < grid_->rows() ? r : grid_->rows());
}

// Works on its own copy, so the grid keeps its check mark. Other event types and inversions
// already off send nothing.
void CAnalysisPage4::withdraw(HandEvent e) {
  if (e.EventType != kInvertNegativePeak || e.Enabled != 1) return;
  e.Enabled = 0;
  sendMsg<Msg::HANDEVENT>(pageHost(this, Msg::HANDEVENT), &e);
}

void CAnalysisPage4::deleteRow() {
  if (!created()) return;
  const int r = grid_->row();
  if (r < 1 || r >= grid_->rows()) return;
  // The row must be read before it is removed; afterwards r holds the next event.
  if (auto e = readRow(r)) withdraw(*e);
  grid_->removeItem(r);
  renumber(r);
}

// Each enabled inversion is withdrawn while its row can still be read. The model's events are
// cleared even when there is no grid.
void CAnalysisPage4::clearRows() {
  if (created()) {
    for (int r = 1; r < grid_->rows(); ++r)
      if (auto e = readRow(r)) withdraw(*e);
    grid_->setRows(1);
  }
  model_.events.clear();
}

// The event goes into both model and grid. In the model alone it would be lost at the next
// SaveControls, which rebuilds the events from the grid.
void CAnalysisPage4::AddEvent(const HandEvent& e) {
  model_.AddEvent(e);
  if (!created()) return;
  const int r = grid_->rows();
  grid_->setRows(r + 1);
  writeRow(r, e);
}

void CAnalysisPage4::DisableLastEvent() {
  model_.DisableLastEvent();
  // The last grid row stands for the last event; the row count check keeps the header out of it.
  if (created() && grid_->rows() > 1) grid_->setCellChecked(grid_->rows() - 1, Enabled, kUnchecked);
}
