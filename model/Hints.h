#pragma once
// The main window's hint table: by a control's Tag, the line for the status
// bar and, for the command buttons, the tooltip.
#include <string>

namespace hints {
// UTF-8; the empty text for a Tag without a hint. Tag "7" names the archive.
std::string hintFor(const std::string& tag, const std::string& nomeRubrica);
// The tooltip the hint routine gives, or the empty text.
std::string tooltipFor(const std::string& tag);
}  // namespace hints
