/*
 * Keeps the dialog's table and tray buttons in step with one kv::SampleSequence, which holds the
 * data; grid cells and button states are redrawn from it. onInitDialog opens the sequence, then
 * sets up the grid and fills both views. Cell edits, tray clicks and the row buttons first change
 * the sequence and then rewrite the rows or positions they touched. Progress comes in through the
 * model's listener or SetCurID, and both end in showProgressChange. onOK closes the dialog only
 * when the sequence accepts the confirmation.
 */
#include "instcond/ui/sample_select_dlg.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include "instcond/sampler_files.h"
#include "instcond/texts.h"
#include "instcond/ui/rgn_button.h"
#include "plat/core/format.h"
#include "plat/core/gbk.h"
#include "plat/core/strings.h"
#include "plat/ui/file_dialog.h"
#include "plat/ui/grid.h"
#include "plat/ui/item_view_width.h"
#include "plat/ui/text.h"

using namespace plat::ui;
using C = CSampleSelectDlg::Control;
using Col = kv::SequenceColumn;

namespace {

// Gives the tray buttons' computed numbers an enum type, so that positionId can return them as a
// ControlId; the type names no values of its own.
enum class Position : int {};

// Tray geometry in pixels of the tray panel: 30-pixel circles, tray A 8 columns from x = 20,
// tray B 7 columns 28 pixels further right, 12 rows from y = 370 upwards.
constexpr int kButton = 30, kColumnStep = 33, kRowStep = 32, kTrayTop = 370;
// Twelve rows make 96 positions in the 8 columns of tray A and 84 in the 7 columns of tray B. The
// 96 written out in positionAt and makeTrays depends on this and must change with it.
constexpr int kTrayAx = 20, kTrayBx = 312, kRows = 12;
// The frames end 8 pixels below the lowest row; the trays' names stand 4 pixels below them.
constexpr int kFrameBottom = kTrayTop + kButton + 8, kNameTop = kFrameBottom + 4, kNameHeight = 20;
// Tray B's frame runs from x = 302 to 550, so a width of 556 leaves 6 pixels to its right.
constexpr int kTraysWidth = 556, kTraysHeight = kNameTop + kNameHeight;

// Positions count up a column from the bottom, then go on to the next column. Index 13 has i = 1
// and c = 1 and lands at (53, 338); index 100 is the fifth of tray B and lands at (312, 242).
QPoint positionAt(int p) {
  const bool b = p >= 96;
  const int i = (b ? p - 96 : p) % kRows, c = (b ? p - 96 : p) / kRows;
  return {(b ? kTrayBx : kTrayAx) + kColumnStep * c, kTrayTop - kRowStep * i};
}

// One width per grid column, in the order of SequenceColumn; setUpGrid indexes it by column
// number.
constexpr int kWidths[kv::kSequenceColumns] = {600,  600,  1200, 600,  600,
                                               1500, 1200, 1200, 1200, 1500};

int col(Col c) { return int(c); }

}  // namespace

// The tray buttons and the grid do not exist yet here; they are made by the callbacks that
// describe hands out.
CSampleSelectDlg::CSampleSelectDlg(kv::SamplerModel& sampler, kv::SamplerLink& link,
                                   kv::SequenceProjects& projects, const std::string& dataFolder,
                                   QWidget* parent)
    : Dialog(parent), sampler_(sampler), link_(link), sequence_(projects, dataFolder) {
  sequence_.setLoopVolume(sampler.params().loopVolume);
  // The autosampler's current sample reaches the dialog while it lives.
  sampler_.setOpenSequence(&sequence_);
  // The callback holds `this`, so the handle is kept for the destructor to remove it.
  listener_ = sampler_.addListener([this] { showProgressChange(); });
}

// The model is cut off in the destructor body, while sequence_ is still alive, because members are
// destroyed only after the body. Otherwise the model would keep a pointer to a dead sequence and a
// callback into a dead dialog.
CSampleSelectDlg::~CSampleSelectDlg() {
  sampler_.removeListener(listener_);
  sampler_.setOpenSequence(nullptr);
}

ControlId CSampleSelectDlg::positionId(int index) { return Position(kFirstPosition + index); }

// Null for an index outside the trays, and for each index until makeTrays has run.
CRgnButton* CSampleSelectDlg::position(int index) const {
  return index >= 0 && index < kv::kTrayPositions ? buttons_[std::size_t(index)] : nullptr;
}

// The three default fields start hidden and are shown by toggleDefaults. The trays and the grid
// are built by the widget callbacks, which set buttons_ and grid_.
FormDescription CSampleSelectDlg::describe() {
  const Text expand = Text::literal(QStringLiteral(">>"));
  return {.dialog = kDialogId,
          .caption = Text::own(),
          .rows = {ctl::widget(C::Trays, [this](QWidget* p) { return makeTrays(p); }),
                   ctl::widget(C::Grid, [this](QWidget* p) { return makeGrid(p); }).beside(),
                   ctl::button(C::Expand).bar().text(expand).onClick([this] { toggleDefaults(); }),
                   ctl::combo(C::Method)
                       .beside()
                       .label(C::MethodLabel)
                       .hidden()
                       .chars(12)
                       .onPick([this](int i) { sequence_.setDefaultMethod(i); }),
                   ctl::edit(C::Injections).beside().label(C::InjectionsLabel).hidden().chars(4),
                   ctl::edit(C::Volume).beside().label(C::VolumeLabel).hidden().chars(4),
                   ctl::button(C::Up).beside().onClick([this] { moveRows(true); }),
                   ctl::button(C::Down).beside().onClick([this] { moveRows(false); }),
                   ctl::button(C::Delete).beside().onClick([this] { deleteRow(); }),
                   ctl::button(C::Clear).beside().onClick([this] { clearRows(); }),
                   ctl::button(C::Save).beside().hidden().onClick([this] { saveFile(); }),
                   ctl::button(C::Load).beside().hidden().onClick([this] { loadFile(); })},
          .buttons = ctl::okCancel()};
}

// The buttons belong to the tray panel through their Qt parent; buttons_ only points to them, by
// position index.
QWidget* CSampleSelectDlg::makeTrays(QWidget* parent) {
  auto* trays = new QWidget(parent);
  trays->setFixedSize(kTraysWidth, kTraysHeight);
  // The frames of the trays with their names below them.
  const int top = kTrayTop - kRowStep * (kRows - 1) - 10, bottom = kFrameBottom;
  const struct {
    int left, columns;
    plat::TextId name;
  } kFrames[] = {{kTrayAx, 8, txt::instcond::trayA}, {kTrayBx, 7, txt::instcond::trayB}};
  for (const auto& t : kFrames) {
    auto* frame = new QGroupBox(trays);
    // The frame stands 10 pixels clear of the outer buttons on the left and right. Tray A gives 33
    // * 7 + 30 + 20 = 281 pixels from x = 10; the top is 370 - 32 * 11 - 10 = 8 for both trays.
    frame->setGeometry(t.left - 10, top, kColumnStep * (t.columns - 1) + kButton + 20,
                       bottom - top);
    // The frame goes behind its siblings, so that it neither covers the buttons nor takes their
    // clicks.
    frame->lower();
    auto* name = new QLabel(qtext(t.name), trays);
    name->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    name->setGeometry(frame->geometry().left(), kNameTop, frame->width(), kNameHeight);
  }
  // In the order of Faces: normal, checked (blue), hover (green) and disabled. showPositions
  // replaces the checked face with the sequence's own colours.
  const CRgnButton::Faces faces{CRgnButton::systemFaces().normal, QColor(0, 0, 255),
                                QColor(0, 255, 0), CRgnButton::systemFaces().disabled};
  const QRegion round(0, 0, kButton, kButton, QRegion::Ellipse);
  // The numbers start again on tray B: index 95 reads 96, index 96 reads 1 and index 179 reads 84.
  for (int p = 0; p < kv::kTrayPositions; ++p) {
    const int number = (p >= 96 ? p - 96 : p) + 1;
    auto* b = new CRgnButton(QString::number(number), positionAt(p), round, trays, 1, faces);
    b->SetCheckMode(true);
    QObject::connect(b, &QAbstractButton::clicked, this, [this, p] { clickPosition(p); });
    addControl(positionId(p), b);
    buttons_[std::size_t(p)] = b;
  }
  return trays;
}

QWidget* CSampleSelectDlg::makeGrid(QWidget* parent) {
  grid_ = new Grid(parent);
  grid_->setMinimumHeight(kTraysHeight);
  return grid_;
}

// Needs grid_ from makeGrid; onInitDialog calls it after sequence_.open() and before the first
// showRows.
void CSampleSelectDlg::setUpGrid() {
  Grid& g = *grid_;
  g.setCols(kv::kSequenceColumns);
  g.setFixedCols(1);
  // One row more than the samples for the header in row 0, so grid row r is sample r and needs no
  // conversion.
  g.setRows(kv::SampleSequence::kRows + 1);
  const std::vector<std::string> headers = kv::SampleSequence::columnHeaders();
  for (int c = 0; c < kv::kSequenceColumns && c < int(headers.size()); ++c) {
    QString h = QString::fromStdString(headers[std::size_t(c)]);
    // The header texts carry a line break as a backslash and an n; the grid needs the real
    // character.
    h.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    g.setText(0, c, h);
    g.setColWidth(c, kWidths[c]);
    g.setColAlignment(c, c == col(Col::Remark) ? Grid::Align::Left : Grid::Align::Center);
  }
  g.setRowHeight(0, 600);
  QString methods;
  const std::vector<std::string>& names = sequence_.methodNames();
  // Each entry pairs a number with a name: names A and B give "#0;A|#1;B|". The cell text is the
  // number, which is why writeRow writes row.method as digits and afterEdit reads it with toInt.
  for (std::size_t i = 0; i < names.size(); ++i)
    methods += QStringLiteral("#%1;%2|").arg(i).arg(fromGbk(names[i]));
  g.setColComboList(col(Col::Method), methods);
  g.setEditable(2);
  // Only the rows scroll, whatever the project and method lists make the columns.
  keepColumnsInSight(g);
  g.BeforeEdit = [this](int r, int c, bool& cancel) { beforeEdit(r, c, cancel); };
  g.AfterEdit = [this](int r, int c) { afterEdit(r, c); };
}

// The order matters: the sequence is opened before anything is read from it, and the grid is set
// up before rows are written to it.
bool CSampleSelectDlg::onInitDialog() {
  const std::vector<kv::SequenceProblem> found = sequence_.open();
  setUpGrid();
  setText(C::Injections, QString::number(sequence_.defaultInjections()));
  setText(C::Volume, QString::number(sequence_.defaultVolume()));
  // Connected after the first texts are set, so that filling the fields does not write them back
  // as if they had been typed.
  if (auto* e = controlAs<QLineEdit>(C::Injections))
    QObject::connect(e, &QLineEdit::textChanged, this,
                     [this](const QString& t) { sequence_.setDefaultInjections(t.toStdString()); });
  if (auto* e = controlAs<QLineEdit>(C::Volume))
    QObject::connect(e, &QLineEdit::textChanged, this,
                     [this](const QString& t) { sequence_.setDefaultVolume(t.toStdString()); });
  if (auto* m = controlAs<QComboBox>(C::Method)) {
    for (const std::string& n : sequence_.methodNames()) m->addItem(fromGbk(n));
    m->setCurrentIndex(sequence_.defaultMethod());
  }
  // What is drawn next already shows this sample, so showProgressChange acts only on a later
  // change.
  shownCurrent_ = sequence_.currentSample();
  showRows();
  showPositions();
  if (const auto r = sequence_.openingSelection())
    grid_->select(*r, 0, *r, kv::kSequenceColumns - 1);
  enable(plat::ui::StandardControl::Ok, sequence_.canConfirm());
  Dialog::onInitDialog();
  // Comes last, so that the cell pointAt selects is not replaced by the opening selection above.
  showProblems(found);
  return true;
}

// ---- the table ----

void CSampleSelectDlg::showRows() {
  // The project list follows the rows (a project a row names that is not open stays listed).
  QString projects;
  const std::vector<std::string> choices = sequence_.projectChoices();
  // Entry 0 stands for the current project and shows a fixed text in place of a name; the others
  // show their names. writeRow and afterEdit use the same numbering, so the order of
  // projectChoices links all three.
  for (std::size_t i = 0; i < choices.size(); ++i)
    projects += QStringLiteral("#%1;%2|").arg(i).arg(i == 0 ? qtext(txt::instcond::currentProject)
                                                            : fromGbk(choices[i]));
  grid_->setColComboList(col(Col::Project), projects);
  // Goes through all the rows and not just the filled ones, so that rows left over from a longer
  // sequence are blanked.
  for (int r = 1; r <= kv::SampleSequence::kRows; ++r) writeRow(r);
}

// Redraws one grid row from the sequence. A row past the last sample is blanked, and an empty
// Position cell is taken as the sign that this was done already.
void CSampleSelectDlg::writeRow(int r) {
  Grid& g = *grid_;
  if (r > sequence_.sampleCount()) {
    if (g.text(r, col(Col::Position)).isEmpty()) return;
    for (int c = 0; c < kv::kSequenceColumns; ++c) g.setText(r, c, QString());
    return;
  }
  const kv::SequenceRow& row = sequence_.row(r);
  for (int c = 0; c < kv::kSequenceColumns; ++c) {
    QString t;
    switch (Col(c)) {
      case Col::Method:
        t = QString::number(row.method);
        break;
      case Col::Project: {
        const std::vector<std::string> choices = sequence_.projectChoices();
        int k = 0;
        // The search starts at 1 because 0 is the current project, which is also the result when
        // no name matches. Upper and lower case count as equal.
        for (std::size_t i = 1; i < choices.size(); ++i)
          if (plat::equalsNoCase(choices[i], row.project)) k = int(i);
        t = QString::number(k);
        break;
      }
      default:
        t = fromGbk(sequence_.cellText(r, Col(c)));
    }
    g.setText(r, c, t);
  }
}

// Runs before a cell opens for editing and cancels it where the sequence does not allow the edit.
// The group list is built here and not in setUpGrid because it differs from row to row.
void CSampleSelectDlg::beforeEdit(int r, int c, bool& cancel) {
  if (!sequence_.canEdit(r, Col(c))) {
    cancel = true;
    return;
  }
  if (Col(c) != Col::Group) return;
  // The group editor: a blank (no group), then the groups of the row's project.
  QStringList list;
  for (const std::string& e : sequence_.groupChoices(r).entries) list << fromGbk(e);
  // Unlike the method and project lists this one has no numbers, so the cell holds the group's
  // name and afterEdit stores it as text.
  grid_->setColComboList(col(Col::Group), list.join('|'));
}

// Takes an edited cell into the sequence. Method and Project cells hold a list number, so a 2 in
// Project stores choices[2]; other cells are passed on as GBK text.
void CSampleSelectDlg::afterEdit(int r, int c) {
  const QString t = grid_->text(r, c);
  switch (Col(c)) {
    case Col::Method:
      sequence_.setMethod(r, t.toInt());
      break;
    case Col::Project: {
      const std::vector<std::string> choices = sequence_.projectChoices();
      const int k = t.toInt();
      if (k >= 0 && k < int(choices.size())) sequence_.setProject(r, choices[std::size_t(k)]);
      break;
    }
    default:
      sequence_.setCellText(r, Col(c), toGbk(t));
  }
  // The row is read back, so that the cells show what the sequence holds and not what was typed.
  writeRow(r);
}

// ---- the tray ----

void CSampleSelectDlg::showPositions() {
  // Sets each button from the sequence alone, whatever state it was in before, so it can be called
  // after any change.
  for (int p = 0; p < kv::kTrayPositions; ++p) {
    CRgnButton* b = buttons_[std::size_t(p)];
    // Unchecked first because a checked button would put an unforced face off until later. This
    // also clears the lock, so SetLocked has to follow.
    b->SetCheck(false);
    b->SetFaceColour(colour(kv::kInSequenceColour), false);
    b->SetCheck(sequence_.checked(p));
    b->SetLocked(sequence_.locked(p));
    // These faces are forced because the button may be checked by now and would otherwise keep the
    // in-sequence colour.
    switch (sequence_.face(p)) {
      case kv::PositionFace::Done:
        b->SetFaceColour(colour(kv::kDoneColour), true);
        break;
      case kv::PositionFace::Current:
        b->SetFaceColour(colour(kv::kCurrentColour), true);
        break;
      default:
        break;
    }
    // The setters above do not repaint.
    b->update();
  }
}

// Adds or removes a sample for a position. The click is reported on release, so Ctrl is taken as
// it was at the press, from the button.
void CSampleSelectDlg::clickPosition(int p) {
  const CRgnButton* b = buttons_[std::size_t(p)];
  // A position used twice or more answers Ctrl+clicks only.
  if (sequence_.locked(p) && !b->ctrlHeld()) return;
  grid_->finishEditing();
  const kv::SampleSequence::Click done = sequence_.clickPosition(p, b->ctrlHeld());
  // The new sample is the last row, so one row is enough; a removal changes the rows after it and
  // needs them all.
  if (done == kv::SampleSequence::Click::Added) {
    grid_->setCurrent(sequence_.sampleCount(), 0);
    writeRow(sequence_.sampleCount());
  } else if (done == kv::SampleSequence::Click::Removed) {
    showRows();
  }
  // Runs for each outcome, since the button toggled itself at the press. After a refused click
  // (Full) this takes the check mark off again, before the message opens.
  showPositions();
  if (done == kv::SampleSequence::Click::Full)
    msgBox(
        QString::fromStdString(plat::fmt(txt::instcond::sequenceFull, kv::SampleSequence::kRows)),
        MB_OK | MB_ICONWARNING);
}

// May be called before the dialog is shown: the sequence keeps the number and onInitDialog draws
// it.
void CSampleSelectDlg::SetCurID(int sample) {
  if (!sequence_.SetCurID(sample)) return;
  showProgressChange();
}

void CSampleSelectDlg::showProgressChange() {
  const int now = sequence_.currentSample();
  // The listener can report changes that leave the sample as it was, and calls can come before the
  // grid exists; neither may redraw.
  if (now == shownCurrent_ || !initialised()) return;
  shownCurrent_ = now;
  // A number outside the table leaves the selection alone, but the positions are still redrawn.
  if (now >= 1 && now <= kv::SampleSequence::kRows)
    grid_->select(now, 0, now, kv::kSequenceColumns - 1);
  showPositions();
}

// ---- editing ----

void CSampleSelectDlg::moveRows(bool up) {
  grid_->finishEditing();
  const std::vector<int> selected = grid_->selectedRows();
  const auto moved = up ? sequence_.moveUp(selected) : sequence_.moveDown(selected);
  for (int r : selected) {
    writeRow(r);
    writeRow(up ? r - 1 : r + 1);
  }
  // `moved` holds the first and last row of the block at its new place, so the selection follows
  // it and the button can be pressed again. With no result the selection stays.
  if (moved) grid_->select(moved->first, 0, moved->second, kv::kSequenceColumns - 1);
}

void CSampleSelectDlg::deleteRow() {
  grid_->finishEditing();
  // Only the grid's current row is deleted, not a whole selection; a refusal leaves the views
  // untouched.
  if (!sequence_.deleteRow(grid_->row())) return;
  showRows();
  showPositions();
}

void CSampleSelectDlg::clearRows() {
  grid_->finishEditing();
  sequence_.clear();
  showRows();
  showPositions();
}

// The button shows "<<" while the default fields are visible and ">>" while they are hidden.
void CSampleSelectDlg::toggleDefaults() {
  expanded_ = !expanded_;
  for (C c : {C::Method, C::Injections, C::Volume}) showControl(c, expanded_);
  if (auto* b = controlAs<QAbstractButton>(C::Expand))
    b->setText(expanded_ ? QStringLiteral("<<") : QStringLiteral(">>"));
}

// ---- files ----

void CSampleSelectDlg::saveFile() {
  grid_->finishEditing();
  const std::vector<QString> path =
      fileDialog(FileDialogMode::Save, qtext(txt::instcond::sampleFileFilter),
                 QStringLiteral("spl"), {}, {}, FileDialogFlags::OverwritePrompt);
  // An empty result means that no file was chosen.
  if (path.empty()) return;
  kv::SequenceProblem why;
  if (!sequence_.saveAs(path.front().toStdString(), &why)) {
    msgBox(QString::fromStdString(why.message), MB_OK | MB_ICONWARNING);
    pointAt(why);
  }
}

void CSampleSelectDlg::loadFile() {
  const std::vector<QString> path =
      fileDialog(FileDialogMode::Open, qtext(txt::instcond::sampleFileFilter),
                 QStringLiteral("spl"), {}, {}, FileDialogFlags::MustExist);
  if (path.empty()) return;
  // No result means that the file could not be read, and the views stay as they are. A result
  // means that it was loaded, and lists the problems found in it, if there are any.
  const auto found = sequence_.load(path.front().toStdString());
  if (!found) {
    msgBox(QString::fromStdString(plat::fmt(txt::instcond::readFailed, path.front().toStdString())),
           MB_OK | MB_ICONWARNING);
    return;
  }
  showRows();
  showPositions();
  showProblems(*found);
}

void CSampleSelectDlg::showProblems(const std::vector<kv::SequenceProblem>& found) {
  if (found.empty()) return;
  QStringList lines;
  // At most ten messages are shown: 14 problems give ten lines and an ellipsis, exactly ten give
  // no ellipsis.
  for (std::size_t i = 0; i < found.size() && i < 10; ++i)
    lines << QString::fromStdString(found[i].message);
  if (found.size() > 10) lines << QStringLiteral("…");
  msgBox(lines.join('\n'), MB_OK | MB_ICONWARNING);
  pointAt(found.front());
}

void CSampleSelectDlg::pointAt(const kv::SequenceProblem& p) {
  // A row below 1 is no sample row, so the cursor stays where it is.
  if (p.row < 1) return;
  grid_->setCurrent(p.row, int(p.column));
  grid_->select(p.row, int(p.column), p.row, int(p.column));
}

// The open cell is finished first so that its text takes part in the check. A refusal shows its
// message, marks the cell and leaves the dialog open.
void CSampleSelectDlg::onOK() {
  grid_->finishEditing();
  kv::SequenceProblem why;
  if (!sequence_.confirm(link_, &why)) {
    msgBox(QString::fromStdString(why.message), MB_OK | MB_ICONWARNING);
    pointAt(why);
    return;
  }
  endDialog(IDOK);
}
