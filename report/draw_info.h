#pragma once
// The sample-information block of a report: a bold title (the sample name), a double rule and
// two columns of labelled values from its SampleInfoRecord.
#include "report/draw_obj.h"
#include "report/draw_scene.h"
#include "results/report_data.h"

namespace kv {

class CDrawInfo : public CDrawObj, public SceneSource {
 public:
  // "ReportInfoShow" bits.
  enum : std::int32_t { InfoBatch = 1, InfoSlopeWidth = 2 };

  CDrawInfo() = default;
  CDrawInfo(const RptRect& position, std::int32_t placeholder) : CDrawObj(position, placeholder) {}

  const char* className() const override { return "CDrawInfo"; }
  // After the common record, unless a placeholder: the sample record and the options. A record
  // stored without its options keeps options 0.
  void serialize(plat::ArchiveReader& ar) override;
  void serialize(plat::ArchiveWriter& ar) const override;
  // The sample-information dialog of the view; OK takes the edited record.
  void OnOpen(RptViewLink* view) override;

  void SetData(const SampleInfoRecord& record, std::int32_t options);
  bool ShowBatch() const { return (m_infoOptions & InfoBatch) != 0; }
  bool ShowSlopeWidth() const { return (m_infoOptions & InfoSlopeWidth) != 0; }

  // The row texts of one column ("" where nothing is drawn); column 0 or 1.
  std::vector<plat::gbk> Labels(int column) const;
  std::vector<plat::gbk> Values(int column) const;
  Scene BuildScene() const override;

  const SampleInfoRecord& record() const { return m_sampleInfo; }
  std::int32_t options() const { return m_infoOptions; }
  bool newLayout() const { return m_bNewLayout != 0; }

 private:
  SampleInfoRecord m_sampleInfo;
  std::int32_t m_bNewLayout = 1;
  std::int32_t m_infoOptions = 0;
};

// The name of a quantitation method (0..4); empty for any other value.
plat::gbk quantMethodLabel(std::int32_t method);

}  // namespace kv
