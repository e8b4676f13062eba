#pragma once
// The status panel's autosampler group over the main frame's one autosampler: its texts, its
// start and wash buttons, and the sequence, method and parameter dialogs it opens.
#include <memory>

#include "instrument/ui/sampler_group.h"

class CMainFrame;

std::unique_ptr<inst::SamplerGroup> makeSamplerGroup(CMainFrame& frame);
