/*
 * Ends a press in progress when disabled, without raising onUp.
 */
#include "engine/ui/PointerHandler.h"

namespace engine {

void PointerHandler::OnDisable() { dragging_ = false; }

}  // namespace engine
