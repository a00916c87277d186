#pragma once
// Creation of the window's stored labels, shared by every folder that creates
// some: each label is transparent, sized to its text and hinted "Pts per beam".

#include "platform/Label.h"

using namespace platform;

TLabel* NewHintedLabel(TComponent* owner, TControl* parent, int left, int top, const char* caption,
                       const TFont& font);
