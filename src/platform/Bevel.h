#pragma once
// TBevel: a lowered box drawn around a group of controls. It takes no input.

#include "Control.h"

namespace platform {

class TBevel : public TControl {
 public:
  TBevel(TComponent* owner, TControl* parent);
};

}  // namespace platform
