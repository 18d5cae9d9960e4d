#include "source/game/data/GameState.h"

namespace Zapfield {

GameState& GameState::getInstance()
{
    static GameState state;
    return state;
}

}  // namespace Zapfield
