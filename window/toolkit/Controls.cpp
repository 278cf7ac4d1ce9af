// SPDX-License-Identifier: MIT
#include "Controls.h"

namespace velmora {

void TLabel::SetCaption(const QString& caption) {
  setText(caption);
  adjustSize();
  emit CaptionChanged();
}

}  // namespace velmora
