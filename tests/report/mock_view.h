#pragma once
// A report view for object tests: coordinates pass unchanged, and each repaint and editor a
// double click opens is a call the test may expect and answer.
#include <gmock/gmock.h>

#include "report/draw_obj.h"

namespace kvtest {

class MockRptView : public kv::RptViewLink {
 public:
  MockRptView() {
    ON_CALL(*this, PageToClient).WillByDefault([](kv::RptPoint p) { return p; });
    ON_CALL(*this, ClientToPage).WillByDefault([](const kv::RptRect& r) { return r; });
  }
  MOCK_METHOD(kv::RptPoint, PageToClient, (kv::RptPoint), (const, override));
  MOCK_METHOD(kv::RptRect, ClientToPage, (const kv::RptRect&), (const, override));
  MOCK_METHOD(void, InvalidateObject, (kv::CDrawObj*), (override));
  MOCK_METHOD(void, StartInPlaceEdit, (const kv::RptRect&, const plat::gbk&), (override));
  MOCK_METHOD(bool, EditUserDefinedText, (plat::gbk&), (override));
  MOCK_METHOD(bool, EditExperimentText, (plat::gbk&), (override));
};

// An editor closed with OK after the analyst typed `typed`.
inline auto okWith(plat::gbk typed) {
  return [typed](plat::gbk& text) {
    text = typed;
    return true;
  };
}

}  // namespace kvtest
