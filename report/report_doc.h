#pragma once
// The report document: the report objects in painting order and the page setup (page size and
// orientation, page count, paper colour, header and footer texts and switches, fonts), archived
// as ".rpt" and ".pan" files in the object-archive format. The windows reach it through a host.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "plat/core/archive.h"
#include "plat/core/gbk.h"
#include "report/draw_obj.h"
#include "report/report_options.h"

namespace kv {

// What the report windows do for a document: mark their document modified, repaint and
// drop deleted objects from their selections, and take a new document size.
class RptDocHost {
 public:
  virtual ~RptDocHost() = default;
  virtual void onModified() = 0;
  virtual void updateAllViews(RptViewLink* sender, int hint, void* obj) = 0;
  virtual void dropFromSelections(CDrawObj* obj) = 0;
  virtual void docSizeChanged() = 0;
};

struct RptSize {
  std::int32_t cx = 0;
  std::int32_t cy = 0;
  bool operator==(const RptSize&) const = default;
};

// The printer's paper in millimetres and its orientation (1 portrait, 2 landscape).
struct PaperMm {
  int widthMm = 201;
  int heightMm = 288;
  int orientation = 1;
};
// Where documents ask for the printer paper (the application wires it); the default answers the
// no-printer values.
void setPrinterPaperSource(std::function<PaperMm()> source);

// The classes a report file may name, each with its factory.
const plat::ArchiveRegistry& reportClasses();

// Object kinds of FindObjectOfKind.
constexpr int kKindUserDefined = 17;

class CDrawRptDoc {
 public:
  static constexpr std::uint8_t kVersion = 2;
  // The largest page a report file may have (page units: 2.54 m) and the most pages; beyond
  // either it is no report. Page arithmetic then stays far inside 32 bits.
  static constexpr std::int32_t kMaxPageUnits = 10000;
  static constexpr std::int32_t kMaxPages = 1000;

  // Defaults, the printer's page and the report settings.
  CDrawRptDoc();
  ~CDrawRptDoc();
  CDrawRptDoc(const CDrawRptDoc&) = delete;
  CDrawRptDoc& operator=(const CDrawRptDoc&) = delete;

  void setHost(RptDocHost* host) { host_ = host; }
  RptDocHost* host() const { return host_; }

  // The file: written whole; read only whole (ArchiveError, the document unchanged otherwise).
  std::string saveBytes() const;
  void loadBytes(std::string_view bytes);
  void Serialize(plat::ArchiveWriter& ar) const;
  void Serialize(plat::ArchiveReader& ar);

  CDrawObj* AddObject(std::unique_ptr<CDrawObj> obj);
  // Takes the object out of the list (null when it is not there) and out of every selection.
  std::unique_ptr<CDrawObj> RemoveObject(CDrawObj* obj);
  // Deletes every object; one page. Not a modification.
  void RemoveAllObjects();
  // The topmost object whose rubber-band test takes the 1 x 1 rectangle at the point.
  CDrawObj* ObjectAt(RptPoint p) const;
  // Kinds 8..19: the first object of that class (or a class derived from it).
  CDrawObj* FindObjectOfKind(int kind) const;
  const std::vector<std::unique_ptr<CDrawObj>>& objects() const { return objects_; }

  // Asks the printer when told to; either way the views take the document size.
  void ComputePageSize(bool askPrinter);
  void AddPage() { ++pageCount_; }
  void RemovePage() { --pageCount_; }
  int GetPageCount() const { return pageCount_; }
  RptSize GetPageSize() const { return pageSize_; }
  RptSize GetDocSize() const { return {pageSize_.cx, pageSize_.cy * pageCount_}; }
  std::uint32_t GetPaperColor() const { return paperColor_; }
  int GetOrientation() const { return orientation_; }

  void SetHeadTail(const plat::gbk& head, const plat::gbk& tail) {
    head_ = head;
    tail_ = tail;
  }
  const plat::gbk& head() const { return head_; }
  const plat::gbk& tail() const { return tail_; }
  void SetHeadFootFlags(std::int32_t header, std::int32_t footer) {
    headerOn_ = header;
    footerOn_ = footer;
  }
  std::int32_t headerSwitch() const { return headerOn_; }
  std::int32_t footerSwitch() const { return footerOn_; }
  const plat::gbk& GetUserText() const { return userText_; }
  const plat::gbk& bodyFont() const { return bodyFace_; }
  int bodyFontSize() const { return bodySize_; }
  const plat::gbk& GetPageHeadFont() const { return headFace_; }
  int GetPageHeadFontSize() const { return headSize_; }
  void SetFontSizes(std::uint32_t packed) {
    bodySize_ = int(packed & 0xFF);
    headSize_ = int((packed >> 8) & 0xFF);
  }
  // After the report settings changed: marks the document modified and repaints.
  void SetFonts(const plat::gbk& body, const plat::gbk& pageHead, std::uint32_t packedSizes);

  // The parameters report building made the report with (kept for a rebuild, not archived).
  void SetReportOptions(const ReportOptions& options) { options_ = options; }
  const ReportOptions& GetReportOptions() const { return options_; }
  void SetSaveWithoutAsking() { saveWithoutAsking_ = true; }
  bool saveWithoutAsking() const { return saveWithoutAsking_; }

  void SetModifiedFlag(bool on = true);
  bool IsModified() const { return modified_; }
  void UpdateAllViews(RptViewLink* sender, int hint, void* obj);

  // Page operations on the object list: the objects that reach into page p (from 0), and after
  // that page went, every object whose top lies at or below its end moves up one page.
  std::vector<CDrawObj*> objectsOnPage(int p) const;
  void shiftObjectsBelowPage(int p);

 private:
  RptDocHost* host_ = nullptr;
  std::int32_t footerOn_ = 1;
  std::int32_t headerOn_ = 1;
  std::int32_t pageCount_ = 1;
  std::uint32_t paperColor_ = 0xFFFFFF;
  RptSize pageSize_{827, 1169};
  plat::gbk head_;
  plat::gbk tail_;
  plat::gbk userText_ = "User Define";
  plat::gbk bodyFace_;
  plat::gbk headFace_;
  int bodySize_ = 15;
  int headSize_ = 24;
  std::vector<std::unique_ptr<CDrawObj>> objects_;
  std::int32_t orientation_ = 1;
  ReportOptions options_;
  bool saveWithoutAsking_ = false;
  bool modified_ = false;
};

}  // namespace kv
