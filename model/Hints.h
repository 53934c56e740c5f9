#pragma once
// The main window's hint table: by a control's Tag, the line for the status
// bar and, for the command buttons, the tooltip.
#include <string>

namespace hints {
// UTF-8; the empty text for a Tag without a hint. Tag "7" names the archive.
std::string hintFor(const std::string& tag, const std::string& nomeRubrica);
// The hint of "Chiama" (Tag "11") when calls go through the system's phone
// application: the seed's modem hint would tell the wrong way.
std::string phoneAppCallHint();
// The tooltip the hint routine gives, or the empty text.
std::string tooltipFor(const std::string& tag);
}  // namespace hints
