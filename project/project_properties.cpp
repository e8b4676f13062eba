/*
 * Builds the records that the properties sheet writes back. Both paths keep the loaded project
 * name and pass the method through methodToStore, but a project gets a new record while a
 * chromatogram file's record is edited in place.
 */
#include "project/project_properties.h"

#include "project/src_record.h"

namespace kv {

AnalysisParam methodToStore(const AnalysisRecord& loaded, const AnalysisParam& edited) {
  AnalysisParam m = edited;
  if (loaded.KeepExtra == 1)
    m.Extra = loaded.Param.Extra;
  else
    m.Extra.clear();
  return m;
}

AnalysisRecord projectPropertiesRecord(const AnalysisRecord& loaded, const ProjectHead& head,
                                       const AnalysisParam& method,
                                       const InstCondRecord& conditions, bool keepConditions) {
  AnalysisRecord r;
  fillHead(head, plat::getField(loaded.ProjectName, sizeof loaded.ProjectName), r);
  r.Param = methodToStore(loaded, method);
  r.InstCond = keepConditions ? loaded.InstCond : conditions;
  return r;
}

SrcStatus storeSampleProperties(const std::string& path, const ProjectHead& head,
                                const AnalysisParam& method) {
  return editSrcRecord(path, [&](AnalysisRecord& r) {
    // Copied first because fillHead overwrites r, including the KeepExtra flag that methodToStore
    // must read as it was loaded.
    const AnalysisRecord loaded = r;
    fillHead(head, plat::getField(loaded.ProjectName, sizeof loaded.ProjectName), r);
    r.Param = methodToStore(loaded, method);
    return true;
  });
}

}  // namespace kv
