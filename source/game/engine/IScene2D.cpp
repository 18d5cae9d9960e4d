#include "source/game/engine/IScene2D.h"

namespace core2D {

IScene2D::IScene2D() = default;

IScene2D::~IScene2D() = default;

void IScene2D::reserved() {}

}  // namespace core2D
