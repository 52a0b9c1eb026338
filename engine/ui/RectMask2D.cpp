#include "engine/ui/RectMask2D.h"

namespace engine {

KB_COMPONENT(RectMask2D);

}  // namespace engine
