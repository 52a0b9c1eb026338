#include "engine/ui/RectMask2D.h"

namespace engine {
}  // namespace engine
