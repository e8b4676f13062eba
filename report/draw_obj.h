#pragma once
// The base of every object on a report page: position, pen, brush, placeholder flag and text
// font, the eight resize handles, hit tests, moving, cloning and the 52-byte common record that
// starts every object's archive record. Painting lives with the report windows (report/ui).
#include <cstdint>
#include <memory>
#include <string>

#include "plat/core/archive.h"
#include "plat/core/gbk.h"
#include "report/geometry.h"

namespace kv {

class CDrawRptDoc;
class CDrawObj;
struct SampleInfoRecord;

// The axis dialog of a chromatogram picture: mode 0 whole chromatogram, 1 fit to the
// second-highest peak, 2 the ranges as given.
struct AxisChoice {
  int mode = 2;
  float xMin = 0, xMax = 0, yMin = 0, yMax = 0;
};

// The pen and brush as the archive stores them.
struct LogPen {
  std::uint32_t style = 6;  // inside frame
  std::int32_t widthX = 1;
  std::int32_t widthY = 1;
  std::uint32_t color = 0;
  bool operator==(const LogPen&) const = default;
};
struct LogBrush {
  std::uint32_t style = 0;  // solid
  std::uint32_t color = 0xC0C0C0;
  std::int32_t hatch = 0;
  bool operator==(const LogBrush&) const = default;
};

// The sizing cursors of the handles.
enum class HandleCursor { SizeNWSE, SizeNS, SizeNESW, SizeWE, SizeAll };

// Update hints of the report views.
enum RptHint : int { HintAll = 0, HintObject = 1, HintSelection = 2, HintDeleteSelection = 3 };

// What objects need of a report view: coordinate conversion, repainting and the editors that
// double clicks open.
class RptViewLink {
 public:
  virtual ~RptViewLink() = default;
  virtual RptPoint PageToClient(RptPoint p) const = 0;
  virtual RptRect ClientToPage(const RptRect& r) const = 0;
  virtual void InvalidateObject(CDrawObj* obj) = 0;
  // The in-place editor over a free text.
  virtual void StartInPlaceEdit(const RptRect& pagePos, const plat::gbk& text) = 0;
  // The user-defined text dialog; true after OK with the edited text in `text`.
  virtual bool EditUserDefinedText(plat::gbk& text) = 0;
  // The experiment-summary dialog; true after OK with the edited text in `text`.
  virtual bool EditExperimentText(plat::gbk& /*text*/) { return false; }
  // The sample-information dialog; true after OK with the edited record.
  virtual bool EditSampleInfo(SampleInfoRecord& /*record*/) { return false; }
  // The axis dialog of a picture; true after OK with the choice made.
  virtual bool EditPictureAxes(AxisChoice& /*axes*/) { return false; }
};

class CDrawObj : public plat::ArchiveObject {
 public:
  static constexpr std::size_t kCommonRecordBytes = 52;

  // Archive reading: only the font sizes, the scale and the pen flag; the rest comes from the
  // archive.
  CDrawObj();
  CDrawObj(const RptRect& position, std::int32_t placeholder);
  ~CDrawObj() override = default;

  const char* className() const override { return "CDrawObj"; }
  void serialize(plat::ArchiveReader& ar) override;
  void serialize(plat::ArchiveWriter& ar) const override;

  virtual int GetHandleCount() const;
  virtual RptPoint GetHandle(int handle) const;
  virtual HandleCursor GetHandleCursor(int handle) const;
  virtual void SetText(const plat::gbk& face, int size);
  virtual void SetLineColor(std::uint32_t color);
  virtual void SetFillColor(std::uint32_t color);
  virtual void OnEditProperties() {}
  // A double click on the object.
  virtual void OnOpen(RptViewLink* view);
  virtual void MoveTo(const RptRect& position, RptViewLink* view);
  // With `selected`: the handle under the point (0 none); without: 1 inside, else 0.
  virtual int HitTest(RptPoint point, const RptViewLink* view, bool selected) const;
  virtual bool Intersects(const RptRect& rect) const;
  virtual void MoveHandleTo(int handle, RptPoint point, RptViewLink* view);
  // A copy with placeholder flag 0 and default fonts.
  virtual std::unique_ptr<CDrawObj> Clone() const;

  const RptRect& GetPosition() const { return position_; }
  void ShiftUp(int dy) {
    position_.top -= dy;
    position_.bottom -= dy;
  }
  // Moves every coordinate of the position into `band` (a file's object beyond its pages).
  void keepWithin(const RptRect& band) { position_ = position_.clampedTo(band); }
  void SetFontScale(int factor) { fontScale_ = factor; }
  // The handle square (7 x 7 window pixels) converted back to page units; without a view the
  // square in page units.
  RptRect GetHandleRect(int handle, const RptViewLink* view) const;
  void InvalidateViews();

  CDrawRptDoc* document() const { return document_; }
  void setDocument(CDrawRptDoc* doc) { document_ = doc; }
  std::int32_t placeholder() const { return placeholder_; }
  bool hasPen() const { return penFlag_ != 0; }
  bool hasBrush() const { return brushFlag_ != 0; }
  const LogPen& pen() const { return pen_; }
  const LogBrush& brush() const { return brush_; }
  void setPen(bool on, const LogPen& p) {
    penFlag_ = on ? 1 : 0;
    pen_ = p;
  }
  void setBrush(bool on, const LogBrush& b) {
    brushFlag_ = on ? 1 : 0;
    brush_ = b;
  }
  const plat::gbk& fontFace() const { return fontFace_; }
  int fontSize() const { return fontSize_; }
  int smallFontSize() const { return smallFontSize_; }
  int largeFontSize() const { return largeFontSize_; }
  int fontScale() const { return fontScale_; }

 protected:
  // The common part of a copy (position, flag 0, pen and brush).
  void copyCommonTo(CDrawObj& to) const;
  void setModified();
  RptRect position_;

 private:
  CDrawRptDoc* document_ = nullptr;
  std::uint32_t penFlag_ = 1;
  LogPen pen_;
  std::uint32_t brushFlag_ = 1;
  LogBrush brush_;
  std::int32_t placeholder_ = 0;
  plat::gbk fontFace_;
  std::uint8_t fontSize_ = 15;
  std::uint8_t smallFontSize_ = 12;
  std::uint8_t largeFontSize_ = 20;
  std::int32_t fontScale_ = 1;
};

// The handle number the base's tables use: anything outside 2..8 is handle 1.
inline int baseHandle(int handle) { return handle >= 2 && handle <= 8 ? handle : 1; }

}  // namespace kv
