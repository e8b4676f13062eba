/*
 * Fills the fixed-layout print record from the header, footer and title choices, storing each
 * switch as a 32-bit 0 or 1 as the disk form expects.
 */
#include "display/overlay_records.h"

namespace kv {

MultiPrintInfo MultiPrintInfo::make(bool headShow, bool footShow, std::string_view headGbk,
                                    std::string_view footGbk, bool titleOn,
                                    std::string_view titleGbk) {
  MultiPrintInfo p;
  p.bHeadShow = headShow ? 1 : 0;
  p.bFootShow = footShow ? 1 : 0;
  plat::setField(p.szHead, headGbk);
  plat::setField(p.szFoot, footGbk);
  p.bTitleOn = titleOn ? 1 : 0;
  plat::setField(p.szTitle, titleGbk);
  return p;
}

}  // namespace kv
