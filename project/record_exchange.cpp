/*
 * Reads, sets or copies either the method or the conditions of an analysis record; any part other
 * than Method counts as conditions.
 */
#include "project/record_exchange.h"

#include "plat/core/gbk.h"

namespace kv {

std::string partName(const AnalysisRecord& record, RecordPart part) {
  return part == RecordPart::Method ? plat::getField(record.Param.MethodName)
                                    : plat::getField(record.InstCond.CondName);
}

void setPartName(AnalysisRecord& record, RecordPart part, std::string_view name) {
  if (part == RecordPart::Method)
    record.Param.setMethodName(name);
  else
    record.InstCond.setCondName(name);
}

// Assigns the whole member, so the part's name comes along and `to` keeps its other part.
void copyPart(const AnalysisRecord& from, AnalysisRecord& to, RecordPart part) {
  if (part == RecordPart::Method)
    to.Param = from.Param;
  else
    to.InstCond = from.InstCond;
}

}  // namespace kv
