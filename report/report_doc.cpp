/*
 * Holds a report's drawing objects and page setup and converts them to archive bytes and back.
 * Construction takes the paper from the printer source and the texts and fonts from the report
 * settings; a load then replaces the archived part of them. Saving writes the members in a fixed
 * order, and loading reads that order into locals, which become the document's state once the
 * reads and checks have passed. The object vector's order is the painting order, so hit tests walk
 * it backwards. Edits and size changes are passed to the host, which may be absent.
 */
#include "report/report_doc.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "report/draw_ar.h"
#include "report/draw_gas_heat.h"
#include "report/draw_param_blocks.h"
#include "report/draw_perform.h"
#include "report/draw_shapes.h"
#include "report/draw_zf_info.h"
#include "report/draw_adjust_curve.h"
#include "report/draw_info.h"
#include "report/draw_inst_info.h"
#include "report/draw_rpt_pic.h"
#include "report/report_settings.h"

namespace kv {

namespace {

// The source lives in a function-local static, so it is constructed on first use and exists even
// when called during another file's static initialisation. It is shared by all documents.
std::function<PaperMm()>& paperSource() {
  static std::function<PaperMm()> source;
  return source;
}

// Page units (1/100 inch) of a length in millimetres, rounded.
std::int32_t unitsFromMm(int mm) {
  // One unit is 0.254 mm, so the length is mm * 1000 / 254, and adding half the divisor (127)
  // rounds it. For 210 mm: 210127 / 254 gives 827. Negative lengths subtract 127 because integer
  // division truncates towards zero. The 64-bit product cannot overflow for an int length.
  const std::int64_t x = std::int64_t(mm) * 1000;
  return static_cast<std::int32_t>(x >= 0 ? (x + 127) / 254 : (x - 127) / 254);
}

template <typename T>
void addClass(plat::ArchiveRegistry& r) {
  // The probe supplies the name, so the registered name is the one the class itself reports. T
  // therefore has to be default-constructible.
  T probe;
  r.add(probe.className(), [] { return std::make_unique<T>(); });
}

}  // namespace

void setPrinterPaperSource(std::function<PaperMm()> source) { paperSource() = std::move(source); }

const plat::ArchiveRegistry& reportClasses() {
  static const plat::ArchiveRegistry registry = [] {
    // Built once, on the first call. A new object class needs its line here, because this table is
    // what loadBytes gives the reader for making objects.
    plat::ArchiveRegistry r;
    addClass<CDrawObj>(r);
    addClass<CDrawRect>(r);
    addClass<CDrawEdit>(r);
    addClass<CDrawUD>(r);
    addClass<CDrawAR>(r);
    addClass<CDrawZFInfo>(r);
    addClass<CDrawPerform>(r);
    addClass<CDrawExpIntr>(r);
    addClass<CDrawJFInfo>(r);
    addClass<CDrawDLInfo>(r);
    addClass<CDrawGasHeat>(r);
    addClass<CDrawRptPic>(r);
    addClass<CDrawInfo>(r);
    addClass<CDrawInstInfo>(r);
    addClass<CDrawAdjustCurve>(r);
    return r;
  }();
  return registry;
}

CDrawRptDoc::CDrawRptDoc() {
  // No host can be set yet during construction, so this call just replaces the default page size
  // with the printer's and notifies nobody.
  ComputePageSize(true);
  ReportSettings s;
  s.loadContents();
  s.loadPicture();
  // The switches keep the masked bit, so "on" is 0x200 or 0x400 here and not 1. Test them for
  // non-zero.
  headerOn_ = std::int32_t(s.show & 0x200);
  footerOn_ = std::int32_t(s.show & 0x400);
  head_ = s.head;
  tail_ = s.tail;
  userText_ = s.userDefine;
  bodyFace_ = s.font;
  headFace_ = s.pageHeadFont;
  // The low byte is the body size and the next byte the page-head size: 0x180F gives 15 and 24.
  SetFontSizes(s.fontSize);
}

CDrawRptDoc::~CDrawRptDoc() = default;

// --- The file ----------------------------------------------------------------------------------

void CDrawRptDoc::Serialize(plat::ArchiveWriter& ar) const {
  // The order and width of these writes are the file format, and the reading overload must match
  // them one for one. The user text, the report options and the save flags are not written.
  ar.u8(kVersion);
  ar.u32(paperColor_);
  ar.i32(pageCount_);
  ar.i32(headerOn_);
  ar.i32(footerOn_);
  ar.string(head_);
  ar.string(tail_);
  ar.i32(pageSize_.cx);
  ar.i32(pageSize_.cy);
  ar.i32(orientation_);
  ar.count(static_cast<std::uint32_t>(objects_.size()));
  // Written in vector order, so the painting order survives a save and load.
  for (const auto& obj : objects_) ar.object(obj.get());
  ar.string(bodyFace_);
  ar.string(headFace_);
  ar.i32(bodySize_);
  ar.i32(headSize_);
}

void CDrawRptDoc::Serialize(plat::ArchiveReader& ar) {
  if (ar.u8() != kVersion) throw plat::ArchiveError("report file of another version");
  const std::uint32_t paper = ar.u32();
  const std::int32_t pages = ar.i32();
  const std::int32_t header = ar.i32();
  const std::int32_t footer = ar.i32();
  plat::gbk head = ar.string();
  plat::gbk tail = ar.string();
  // Braced initialisers are evaluated left to right, so cx is read before cy, as written. Function
  // arguments would not guarantee that order.
  const RptSize size{ar.i32(), ar.i32()};
  const std::int32_t orientation = ar.i32();
  if (pages <= 0 || size.cx <= 0 || size.cy <= 0)
    throw plat::ArchiveError("report pages of no size");
  if (size.cx > kMaxPageUnits || size.cy > kMaxPageUnits || pages > kMaxPages)
    throw plat::ArchiveError("report pages of an absurd size or number");
  // Every object takes at least its tag and the common record.
  const std::uint32_t n = ar.count(2 + CDrawObj::kCommonRecordBytes);
  std::vector<std::unique_ptr<CDrawObj>> objects;
  objects.reserve(n);
  for (std::uint32_t i = 0; i < n; ++i) {
    std::unique_ptr<plat::ArchiveObject> o = ar.object(false);
    auto* d = dynamic_cast<CDrawObj*>(o.get());
    // A null result fails the cast as well and ends here, while o still owns whatever was read.
    if (!d) throw plat::ArchiveError("not a report object");
    // Between release and emplace_back nothing owns the object. The reserve above means the vector
    // need not reallocate, so emplace_back cannot throw and leak it.
    o.release();
    objects.emplace_back(d);
  }
  // Start from the current fonts, which stay in force when the file has no font part.
  plat::gbk bodyFace = bodyFace_, headFace = headFace_;
  int bodySize = bodySize_, headSize = headSize_;
  if (ar.bytesLeft() > 0) {  // older files end after the objects
    bodyFace = ar.string();
    headFace = ar.string();
    bodySize = ar.i32();
    headSize = ar.i32();
  }
  // Font sizes are bytes; a file's other numbers keep the settings' sizes.
  if (bodySize < 1 || bodySize > 255) bodySize = bodySize_;
  if (headSize < 1 || headSize > 255) headSize = headSize_;
  // Complete: take it all.
  paperColor_ = paper;
  pageCount_ = pages;
  headerOn_ = header;
  footerOn_ = footer;
  head_ = std::move(head);
  tail_ = std::move(tail);
  pageSize_ = size;
  orientation_ = orientation;
  // The former objects are destroyed here, so CDrawObj pointers taken before a load are dead
  // afterwards.
  objects_ = std::move(objects);
  // An object stands on the pages or at most a page beside them: whatever a damaged file says,
  // its place is moved there, so that no painting or hit test meets an absurd coordinate.
  const RptRect band{-size.cx, -size.cy, 2 * size.cx, (pages + 1) * size.cy};
  // With one page of 827 x 1169 the band runs from -827 to 1654 across and from -1169 to 2338
  // down.
  for (auto& o : objects_) {
    o->setDocument(this);
    o->keepWithin(band);
  }
  bodyFace_ = std::move(bodyFace);
  headFace_ = std::move(headFace);
  bodySize_ = bodySize;
  headSize_ = headSize;
  // The page size comes from the file, so the printer is not asked; the call is made to give the
  // host the new document size.
  ComputePageSize(false);
}

std::string CDrawRptDoc::saveBytes() const {
  plat::ArchiveWriter ar(const_cast<CDrawRptDoc*>(this));
  Serialize(ar);
  return ar.data();
}

void CDrawRptDoc::loadBytes(std::string_view bytes) {
  plat::ArchiveReader ar(bytes, reportClasses(), this);
  Serialize(ar);
}

// --- Objects -----------------------------------------------------------------------------------

CDrawObj* CDrawRptDoc::AddObject(std::unique_ptr<CDrawObj> obj) {
  // The raw pointer is taken first because obj is null after the move. The new object goes to the
  // end of the list and so lies on top.
  CDrawObj* p = obj.get();
  if (!p) return nullptr;
  objects_.push_back(std::move(obj));
  p->setDocument(this);
  SetModifiedFlag();
  return p;
}

std::unique_ptr<CDrawObj> CDrawRptDoc::RemoveObject(CDrawObj* obj) {
  std::unique_ptr<CDrawObj> out;
  auto it = std::find_if(objects_.begin(), objects_.end(),
                         [obj](const auto& o) { return o.get() == obj; });
  if (it != objects_.end()) {
    out = std::move(*it);
    objects_.erase(it);
  }
  SetModifiedFlag();
  // The object is still alive in out while the host drops it from the selections.
  if (host_ && obj) host_->dropFromSelections(obj);
  return out;
}

void CDrawRptDoc::RemoveAllObjects() {
  while (!objects_.empty()) {
    // Each object leaves the list before the host hears of it but lives until the end of the pass,
    // so a host that walks objects() no longer finds it there.
    std::unique_ptr<CDrawObj> last = std::move(objects_.back());
    objects_.pop_back();
    if (host_) host_->dropFromSelections(last.get());
  }
  pageCount_ = 1;
}

CDrawObj* CDrawRptDoc::ObjectAt(RptPoint p) const {
  const RptRect dot{p.x, p.y, p.x + 1, p.y + 1};
  for (auto it = objects_.rbegin(); it != objects_.rend(); ++it)
    if ((*it)->Intersects(dot)) return it->get();
  return nullptr;
}

CDrawObj* CDrawRptDoc::FindObjectOfKind(int kind) const {
  static const char* const names[] = {"CDrawInfo",   "CDrawInstInfo", "CDrawRptPic",
                                      "CDrawAR",     "CDrawExpIntr",  "CDrawZFInfo",
                                      "CDrawJFInfo", "CDrawDLInfo",   "CDrawPerform",
                                      "CDrawUD",     "CDrawGasHeat",  "CDrawAdjustCurve"};
  // Keeps kind - 8 inside the table: kind 8 is names[0], CDrawInfo, and kind 19 is names[11],
  // CDrawAdjustCurve.
  if (kind < 8 || kind > 19) return nullptr;
  for (const auto& o : objects_) {
    // The user-defined kind matches by type and so takes classes derived from CDrawUD. The other
    // kinds compare the reported class name exactly.
    if (kind == kKindUserDefined ? dynamic_cast<CDrawUD*>(o.get()) != nullptr
                                 : std::strcmp(o->className(), names[kind - 8]) == 0)
      return o.get();
  }
  return nullptr;
}

// --- Pages and settings ------------------------------------------------------------------------

void CDrawRptDoc::ComputePageSize(bool askPrinter) {
  if (askPrinter) {
    // Without a source the PaperMm defaults apply: 201 x 288 mm becomes 791 x 1134 units.
    const PaperMm paper = paperSource() ? paperSource()() : PaperMm{};
    orientation_ = paper.orientation;
    const RptSize size{unitsFromMm(paper.widthMm), unitsFromMm(paper.heightMm)};
    // An answer with a zero or negative side leaves the page size as it was, though the
    // orientation above is already taken.
    if (size.cx > 0 && size.cy > 0 && size != pageSize_) pageSize_ = size;
  }
  if (host_) host_->docSizeChanged();
}

void CDrawRptDoc::SetFonts(const plat::gbk& body, const plat::gbk& pageHead,
                           std::uint32_t packedSizes) {
  bodyFace_ = body;
  headFace_ = pageHead;
  SetFontSizes(packedSizes);
  SetModifiedFlag();
  // Comes last, so that the repaint finds the new fonts and sizes in place.
  UpdateAllViews(nullptr, HintAll, nullptr);
}

void CDrawRptDoc::SetModifiedFlag(bool on) {
  modified_ = on;
  // The host hears of each call that sets the flag, even when it was already set, but not of
  // clearing it.
  if (on && host_) host_->onModified();
}

void CDrawRptDoc::UpdateAllViews(RptViewLink* sender, int hint, void* obj) {
  if (host_) host_->updateAllViews(sender, hint, obj);
}

std::vector<CDrawObj*> CDrawRptDoc::objectsOnPage(int p) const {
  // 64-bit, so that the page products are not formed in 32 bits. An object that straddles a page
  // boundary is listed for both pages.
  const std::int64_t h = pageSize_.cy;
  const RptRect page{0, static_cast<std::int32_t>(p * h), pageSize_.cx,
                     static_cast<std::int32_t>((p + 1) * h)};
  std::vector<CDrawObj*> out;
  for (const auto& o : objects_)
    if (o->Intersects(page)) out.push_back(o.get());
  return out;
}

void CDrawRptDoc::shiftObjectsBelowPage(int p) {
  const std::int64_t end = std::int64_t(p + 1) * pageSize_.cy;
  // With pages of 1169, after page 0 went, an object with its top at 1169 moves to 0, while one at
  // 1168 stays though it reaches into the next page. The page count is left to RemovePage.
  for (const auto& o : objects_)
    if (o->GetPosition().top >= end) o->ShiftUp(pageSize_.cy);
}

}  // namespace kv
