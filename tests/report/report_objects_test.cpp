// Report objects as the view edits them: handles, hit tests, moves, clones, free texts and
// the selection's delete and duplicate.
#include <memory>

#include "report/draw_shapes.h"
#include "report/report_selection.h"
#include "tests/report/mock_view.h"
#include "tests/report/report_fixture.h"

namespace {

using kv::CDrawEdit;
using kv::CDrawObj;
using kv::CDrawRect;
using kv::RptPoint;
using kv::RptRect;
using ReportObjects = kvtest::ReportTest;

// Handles run from 1 at the top-left corner, and a number outside 1 to 8 is answered as handle 1
// instead of failing. Centres drop the half: handle 2 has x (10 + 111) / 2 = 60, handle 4 has y
// (20 + 221) / 2 = 120.
TEST_F(ReportObjects, HandlesOutsideTheTableAreHandleOne) {
  CDrawObj obj({10, 20, 111, 221}, 0);
  EXPECT_EQ(obj.GetHandle(2), (RptPoint{60, 20}));  // integer centres
  EXPECT_EQ(obj.GetHandle(4), (RptPoint{111, 120}));
  for (int h : {0, 9, -3}) {
    SCOPED_TRACE(h);
    EXPECT_EQ(obj.GetHandle(h), obj.GetHandle(1));
    EXPECT_EQ(obj.GetHandleCursor(h), kv::HandleCursor::SizeNWSE);
  }
  // Handle 9 acts as handle 1 here too, so left and top take the new point while right and bottom
  // stay.
  obj.MoveHandleTo(9, {0, 5}, nullptr);
  EXPECT_EQ(obj.GetPosition(), (RptRect{0, 5, 111, 221}));
  // Dragging past the opposite edge flips the rectangle.
  obj.MoveHandleTo(4, {-50, 0}, nullptr);
  // Handle 4 takes only the x of the point, so the y of 0 changes nothing. The rectangle is stored
  // unsorted, with right -50 left of left 0, so code that reads a position must accept negative
  // widths.
  EXPECT_EQ(obj.GetPosition(), (RptRect{0, 5, -50, 221}));
}

TEST_F(ReportObjects, MovingOntoTheSamePlaceIsNoChange) {
  kv::CDrawRptDoc doc;
  CDrawObj* obj = doc.AddObject(std::make_unique<CDrawObj>(RptRect{0, 0, 50, 50}, 0));
  // Cleared after the object is added, so that the flag afterwards tells only what MoveTo did.
  doc.SetModifiedFlag(false);
  obj->MoveTo({0, 0, 50, 50}, nullptr);
  EXPECT_FALSE(doc.IsModified());
  obj->MoveTo({5, 0, 55, 50}, nullptr);
  EXPECT_TRUE(doc.IsModified());
}

// The result depends on the last argument: unselected, 1 means inside and 0 outside; selected, it
// is the number of the handle hit.
TEST_F(ReportObjects, HitTestUsesHandlesWhenSelected) {
  CDrawObj obj({100, 100, 200, 150}, 0);
  EXPECT_EQ(obj.HitTest({100, 100}, nullptr, false), 1);
  EXPECT_EQ(obj.HitTest({200, 120}, nullptr, false), 0);  // half-open
  // The point lies two units outside the corner (200, 150) and still hits handle 5, so a handle
  // covers an area around its point.
  EXPECT_EQ(obj.HitTest({202, 152}, nullptr, true), 5);
  // Inside the object but on no handle: a selected object gives 0 here.
  EXPECT_EQ(obj.HitTest({150, 125}, nullptr, true), 0);
}

TEST_F(ReportObjects, FontSizesAndClones) {
  CDrawRect rect({0, 0, 30, 30});
  rect.SetShape(2);
  rect.SetText("Arial", 20);
  EXPECT_EQ(rect.fontSize(), 20);
  EXPECT_EQ(rect.smallFontSize(), 17 - 0);
  EXPECT_EQ(rect.largeFontSize(), 25);

  // Cloning clears the placeholder flag, so the copy of a placeholder counts as a filled object.
  CDrawObj placeholder({0, 0, 10, 10}, 1);
  EXPECT_EQ(placeholder.Clone()->placeholder(), 0);
  // Clone returns a base pointer; the dynamic_cast has to succeed before the static_cast below may
  // be used. Shape 2 set above is RoundRectangle.
  auto copy = rect.Clone();
  ASSERT_NE(dynamic_cast<CDrawRect*>(copy.get()), nullptr);
  EXPECT_EQ(static_cast<CDrawRect&>(*copy).shape(), CDrawRect::RoundRectangle);
  // A free text copies as a plain object.
  CDrawEdit text({0, 0, 10, 10});
  EXPECT_STREQ(text.Clone()->className(), "CDrawObj");
}

// Only the rounded shape gives meaning to handle 9, which the plain object treats as handle 1.
// Roundness is twice the distance from the bottom-right corner to this handle, on each axis.
TEST_F(ReportObjects, RoundingHandleIsClampedToTheCorner) {
  CDrawRect r({100, 100, 300, 200});
  r.SetShape(2);
  ASSERT_EQ(r.GetHandleCount(), 9);
  EXPECT_EQ(r.GetHandle(9), (RptPoint{292, 192}));
  EXPECT_EQ(r.GetHandleCursor(9), kv::HandleCursor::SizeAll);
  r.MoveHandleTo(9, {500, 500}, nullptr);  // beyond the bottom-right corner
  // The lower limit is 2 on each axis, so the rounding cannot be dragged down to zero or below.
  EXPECT_EQ(r.roundness(), (RptPoint{2, 2}));
  r.MoveHandleTo(9, {0, 0}, nullptr);  // beyond the centre
  // The handle stops at the centre (200, 150), which gives 2 * (300 - 200) = 200 and 2 * (200 -
  // 150) = 100, the full width and height.
  EXPECT_EQ(r.roundness(), (RptPoint{200, 100}));
}

// The band is tested against the drawn figure, not its bounding box. The ellipse has centre (50,
// 50) and radius 50; the nearest point of the corner band, (8, 8), is about 59 away and so misses.
TEST_F(ReportObjects, ShapesHitByRubberBand) {
  CDrawRect line({0, 0, 100, 100});
  line.setShape(CDrawRect::Line);
  CDrawRect ellipse({0, 0, 100, 100});
  ellipse.setShape(CDrawRect::Ellipse);
  // The cases refer to the shapes instead of copying them, so both shapes are set up before the
  // table.
  struct Case {
    const CDrawRect& shape;
    RptRect band;
    bool hit;
  } cases[] = {
      {line, {48, 48, 52, 52}, true},   // on the line
      {line, {80, 0, 100, 15}, false},  // in the box, off the line
      {line, {55, 50, 60, 52}, true},   // within the band's half width (3)
      {ellipse, {0, 0, 8, 8}, false},   // the corner outside the ellipse
      {ellipse, {45, 0, 55, 5}, true},  // its top
      {line, {200, 200, 210, 210}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.band.left);
    EXPECT_EQ(c.shape.Intersects(c.band), c.hit);
  }
  EXPECT_EQ(line.GetHandleCount(), 2);
}

// Each end moves 2 units towards the other, half the pen's 4. The direction follows the order of
// the ends: this line runs from right to left, so 100 becomes 98 and 10 becomes 12.
TEST_F(ReportObjects, LineEndsArePulledInsideByThePenWidth) {
  CDrawRect line({100, 50, 10, 10});
  line.setShape(CDrawRect::Line);
  line.setPen(true, {6, 4, 4, 0});
  EXPECT_EQ(line.lineEnds(), (RptRect{98, 48, 12, 12}));
  CDrawRect level({10, 40, 100, 40});
  level.setShape(CDrawRect::Line);
  // With equal y values neither end is above the other, so any shift must be the same for both or
  // the line would slope.
  EXPECT_EQ(level.lineEnds().top, level.lineEnds().bottom);
}

TEST_F(ReportObjects, TextLinesShareTheHeight) {
  CDrawEdit text({0, 0, 100, 60});
  // Three lines in a height of 60 get 20 each.
  text.SetContent("a\r\nb\r\nc");
  auto bands = text.textBands();
  ASSERT_EQ(bands.size(), 3u);
  EXPECT_EQ(bands[0].rect, (RptRect{0, 0, 100, 20}));
  EXPECT_EQ(bands[2].rect, (RptRect{0, 40, 100, 60}));
  EXPECT_EQ(bands[1].line, "b");
  // A closing line break still opens a last, empty line, so the height is divided by three again.
  text.SetContent("a\r\nb\r\n");
  bands = text.textBands();
  ASSERT_EQ(bands.size(), 3u);
  EXPECT_EQ(bands[2].line, "");
}

TEST_F(ReportObjects, OpeningTextsEditsThem) {
  kv::CDrawRptDoc doc;
  auto* text = static_cast<CDrawEdit*>(doc.AddObject(std::make_unique<CDrawEdit>(RptRect{})));
  auto* ud = static_cast<kv::CDrawUD*>(doc.AddObject(std::make_unique<kv::CDrawUD>(RptRect{})));
  testing::NiceMock<kvtest::MockRptView> view;
  doc.SetModifiedFlag(false);
  EXPECT_CALL(view, StartInPlaceEdit).Times(1);
  text->OnOpen(&view);  // the in-place editor: modified even if nothing is typed
  // Checks the single call now and drops the expectation, so the user-defined text below starts
  // with a clean mock.
  testing::Mock::VerifyAndClearExpectations(&view);
  EXPECT_TRUE(doc.IsModified());
  doc.SetModifiedFlag(false);
  // The answers are used in order. The first equals the text the new object already holds and
  // leaves the flag clear; only the second differs and sets it.
  EXPECT_CALL(view, EditUserDefinedText)
      .WillOnce(kvtest::okWith("User Define"))  // OK without a change
      .WillOnce(kvtest::okWith("Line 1\r\nLine 2"));
  ud->OnOpen(&view);
  EXPECT_FALSE(doc.IsModified());
  ud->OnOpen(&view);
  EXPECT_TRUE(doc.IsModified());
  EXPECT_EQ(ud->GetContent(), "Line 1\r\nLine 2");
}

TEST_F(ReportObjects, SelectionDeletesAndDuplicates) {
  kv::CDrawRptDoc doc;
  CDrawObj* a = doc.AddObject(std::make_unique<CDrawRect>(RptRect{0, 0, 50, 50}));
  CDrawObj* b = doc.AddObject(std::make_unique<CDrawRect>(RptRect{40, 40, 90, 90}));
  // The point lies in both rectangles, and the object added later wins.
  EXPECT_EQ(doc.ObjectAt({45, 45}), b);  // the topmost
  kv::RptSelection sel(doc);
  doc.SetModifiedFlag(false);
  // With nothing selected the delete reports false and leaves the document unmodified.
  EXPECT_FALSE(sel.deleteSelected());
  EXPECT_FALSE(doc.IsModified());
  EXPECT_EQ(sel.objectsIn({0, 0, 10, 10}), std::vector<CDrawObj*>{a});
  sel.add(a);
  EXPECT_FALSE(sel.add(a));
  // The copy joins the document but not the selection, so the move and the delete below reach only
  // the original.
  sel.DuplicateSelection();
  EXPECT_EQ(doc.objects().size(), 3u);
  sel.moveBy(10, 5, nullptr);
  EXPECT_EQ(a->GetPosition(), (RptRect{10, 5, 60, 55}));
  EXPECT_TRUE(sel.deleteSelected());
  EXPECT_TRUE(sel.empty());
  EXPECT_EQ(doc.objects().size(), 2u);
  // The original is gone, which moves b to the front with the copy behind it.
  EXPECT_EQ(doc.objects()[0].get(), b);
}

}  // namespace
