/*
 * Shows one injection method at a time in fields bound to form_, while editor_ holds the methods
 * and decides what is accepted. describe ties each field to a member of form_; show moves a method
 * from form_ to the screen and shown reads the screen back into it. Picking another method hands
 * the typed values to the editor before the new ones are drawn. onOK passes the last form, the
 * folder and the link to the editor and closes the dialog only if they are accepted.
 */
#include "instcond/ui/sampler_method_dlg.h"

#include <QComboBox>

#include "instcond/ui/refusal_box.h"
#include "plat/ui/text.h"

using namespace plat::ui;
using C = kv::MethodControl;
using G = CSamplerMethodDlg::Group;

namespace {

// The wash volumes of solvent 2 and the auxiliary solvent: kept, never sent, not editable.
enum class Wash { Pre2 = 1568, PreAux = 1569, Post2 = 1571, PostAux = 1572 };
// In the order solvent 1, solvent 2, auxiliary, which is also the order of the volume arrays in
// the form and of the column headings.
constexpr ControlId kPreWash[] = {C::PreWashVolume1, Wash::Pre2, Wash::PreAux};
constexpr ControlId kPostWash[] = {C::PostWashVolume1, Wash::Post2, Wash::PostAux};

}  // namespace

CSamplerMethodDlg::CSamplerMethodDlg(const kv::SamplerMethods& methods, kv::SamplerLink& link,
                                     std::string folder, QWidget* parent)
    : Dialog(parent), editor_(methods), link_(link), folder_(std::move(folder)) {
  // Filled before describe runs, so that the bound fields start with the current method's values.
  form_ = editor_.currentForm();
}

// The fields are bound to members of form_ itself, so form_ has to be assigned in place and
// outlive the controls.
FormDescription CSamplerMethodDlg::describe() {
  QStringList choices;
  for (const std::string& c : kv::SamplerMethodEditor::methodChoices())
    choices << QString::fromStdString(c);
  // Mode is 0 for Normal and 1 for Lossless, after the order in bindRadio. The two exclude each
  // other, so the toggle of Normal alone reports both changes to followMode.
  FormDescription d{
      .dialog = kDialogId,
      .caption = Text::own(),
      .rows = {ctl::combo(C::Method).label("method").items(choices).onPick(
                   [this](int i) { choose(i); }),
               ctl::edit(C::Name).label().span(-1).bind(form_.name,
                                                        kv::SamplerMethodEditor::kNameBytes),
               ctl::group(G::Mode).text("mode"),
               ctl::radio(C::Normal)
                   .in(G::Mode)
                   .bindRadio({C::Normal, C::Lossless}, form_.mode)
                   .onToggle([this](bool on) { followMode(on ? 0 : 1); }),
               ctl::radio(C::Lossless).in(G::Mode).beside(),
               ctl::group(G::Times).text("times"),
               ctl::edit(C::AnalysisTime)
                   .in(G::Times)
                   .label("analysis")
                   .unit(Text::literal("min"))
                   .bind(form_.analysisTime),
               ctl::edit(C::DelayTime)
                   .in(G::Times)
                   .beside()
                   .label("delay")
                   .unit(Text::literal("min"))
                   .bind(form_.delayTime),
               ctl::group(G::Elution).text("elution"),
               ctl::check(C::PreElution).in(G::Elution).bind(form_.preElution),
               ctl::edit(C::PreElutionVolume)
                   .in(G::Elution)
                   .beside()
                   .unit(Text::literal("uL"))
                   .bind(form_.preElutionVolume),
               ctl::check(C::PostElution).in(G::Elution).bind(form_.postElution),
               ctl::edit(C::PostElutionVolume)
                   .in(G::Elution)
                   .beside()
                   .unit(Text::literal("uL"))
                   .bind(form_.postElutionVolume),
               ctl::group(G::AirGap).text("airGap"),
               ctl::edit(C::AirGap).in(G::AirGap).unit(Text::literal("uL")).bind(form_.airGap),
               ctl::group(G::Speed).text("speed"),
               ctl::edit(C::AspirateSpeed)
                   .in(G::Speed)
                   .label("aspirate")
                   .unit(Text::literal("uL/min"))
                   .bind(form_.aspirateSpeed),
               ctl::edit(C::DispenseSpeed)
                   .in(G::Speed)
                   .beside()
                   .label("dispense")
                   .unit(Text::literal("uL/min"))
                   .bind(form_.dispenseSpeed),
               ctl::group(G::Depth).text("depth"),
               ctl::edit(C::Depth).in(G::Depth).unit(Text::literal("mm")).bind(form_.depth),
               ctl::group(G::Wash).text("wash"),
               ctl::text("solvent1").in(G::Wash).at(1),
               ctl::text("solvent2").in(G::Wash).beside().at(2),
               ctl::text("auxiliary").in(G::Wash).beside().at(3),
               ctl::check(C::PreWash).in(G::Wash).bind(form_.preWash),
               ctl::check(C::PostWash).in(G::Wash).bind(form_.postWash)},
      .buttons = ctl::okCancel()};
  // The volumes stand beside their check boxes: pre-wash after 1561, post-wash after 1566.
  auto volumes = [&](const ControlId(&ids)[3], std::array<std::string, 3>& v) {
    // Builds the three volume fields of one wash line, in columns 1 to 3 under their headings.
    // Only the first can be edited, and only the last carries the unit.
    std::vector<ControlRow> out;
    for (int i = 0; i < 3; ++i) {
      ControlRow r = ctl::edit(ids[i]).in(G::Wash).beside().at(i + 1).bind(v[std::size_t(i)]);
      if (i == 2) r.unit(Text::literal("uL"));
      if (i > 0) r.disabled();
      out.push_back(std::move(r));
    }
    return out;
  };
  // Gives the place just behind the row with this id, or the end when there is none. It is
  // searched anew for each insertion, because inserting into the rows makes earlier iterators
  // invalid.
  auto at = [&d](ControlId after) {
    for (std::size_t i = 0; i < d.rows.size(); ++i)
      if (d.rows[i].id() == after) return d.rows.begin() + std::ptrdiff_t(i) + 1;
    return d.rows.end();
  };
  auto post = volumes(kPostWash, form_.postWashVolumes);
  // Each field stands beside the row before it, so the three must directly follow their own check
  // box. Appended at the end, both sets would land on the post-wash line.
  d.rows.insert(at(C::PostWash), post.begin(), post.end());
  auto pre = volumes(kPreWash, form_.preWashVolumes);
  d.rows.insert(at(C::PreWash), pre.begin(), pre.end());
  return d;
}

bool CSamplerMethodDlg::onInitDialog() {
  Dialog::onInitDialog();
  // The base class has set up the controls by now; a pick this might report ends at once in
  // choose, as the index is the current one.
  if (auto* c = controlAs<QComboBox>(C::Method)) c->setCurrentIndex(editor_.current());
  followMode(form_.mode);
  return true;
}

// form_ is replaced before updateData(false), which copies the bound members to the controls.
// followMode comes last to match the post-elution fields to the new mode.
void CSamplerMethodDlg::show(const kv::MethodForm& f) {
  form_ = f;
  updateData(false);
  followMode(f.mode);
}

// Also overwrites form_, so after a refused change it holds the typed values and not the stored
// ones.
kv::MethodForm CSamplerMethodDlg::shown() {
  updateData(true);  // texts only: the numbers are checked by the editor
  return form_;
}

// Only enables or disables the post-elution box and its volume; their contents stay.
void CSamplerMethodDlg::followMode(int mode) {
  const bool on = kv::SamplerMethodEditor::postElutionEnabled(mode);
  enable(C::PostElution, on);
  enable(C::PostElutionVolume, on);
}

// Leaves the current method for another one. The typed values go to the editor together with the
// new index, so they are checked before the fields are overwritten.
void CSamplerMethodDlg::choose(int index) {
  if (index == editor_.current()) return;
  kv::InputRefusal why;
  if (!editor_.choose(index, shown(), &why)) {
    // The combo box already shows the new pick and has to go back. If method 2 has a value that
    // does not fit and 5 is picked, the box returns to 2 and the typed texts stay for correction.
    if (auto* c = controlAs<QComboBox>(C::Method)) c->setCurrentIndex(editor_.current());
    showRefusal(*this, why);
    return;
  }
  show(editor_.currentForm());
}

// Only the method on screen is read here; the others reached the editor when they were left
// through choose.
void CSamplerMethodDlg::onOK() {
  kv::InputRefusal why;
  if (!editor_.confirm(shown(), folder_, link_, &why)) {
    showRefusal(*this, why);
    return;
  }
  endDialog(IDOK);
}
