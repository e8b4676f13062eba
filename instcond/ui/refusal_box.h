#pragma once
// A value an autosampler dialog cannot take: its message, then the edit that holds it focused
// with its text selected, as the dialogs' own data exchange does.
#include "instcond/sampler_input.h"
#include "plat/ui/form.h"

void showRefusal(plat::ui::Form& form, const kv::InputRefusal& why);
