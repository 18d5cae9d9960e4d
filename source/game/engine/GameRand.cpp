#include "source/game/engine/GameRand.h"

#include <atomic>

namespace Zapfield {

namespace {

uint32_t randState = kGameRandLoadState;
std::atomic<IGameRandSource*> randSource{nullptr};

}  // namespace

int gameRand()
{
    if (IGameRandSource* source = randSource.load(std::memory_order_acquire))
        return source->draw();
    return generatorRand();
}

int generatorRand()
{
    randState = randState * 214013u + 2531011u;
    return int((randState >> 16) & 0x7FFFu);
}

void seedGameRand(uint32_t state) { randState = state; }

void setGameRandSource(IGameRandSource* source) { randSource.store(source, std::memory_order_release); }

}  // namespace Zapfield
