#include "source/game/engine/GameRand.h"

#include <cstddef>
#include <utility>

namespace Zapfield {

namespace {

uint32_t randState = kGameRandLoadState;
std::vector<int> randScript;
size_t randScriptNext = 0;

}  // namespace

int gameRand()
{
    if (randScriptNext < randScript.size())
        return randScript[randScriptNext++];
    randState = randState * 214013u + 2531011u;
    return int((randState >> 16) & 0x7FFFu);
}

void setGameRandForTest(std::vector<int> script, uint32_t state)
{
    randScript = std::move(script);
    randScriptNext = 0;
    randState = state;
}

}  // namespace Zapfield
