#include "Vst3TestSupport.h"

namespace vst3test {

namespace {

Ostra::IPluginBase* makeFakeCore(Ostra::OstraCallback* callback, uint32_t /*uniqueId*/)
{
    Seams& made = seams();
    if (made.recipe.failCreation)
        return nullptr;
    ++made.coresMade;
    made.lastCore = new FakeCore(callback, made.recipe);
    return made.lastCore;
}

void fillInfoList(Ostra::PluginInfoList& list) { list.add(seams().info); }

}  // namespace

FakeCore::FakeCore(Ostra::OstraCallback* callback_, const CoreRecipe& recipe)
    : callback(callback_), namedOutputPairs(recipe.namedOutputPairs)
{
    for (const CoreRecipe::Parameter& row : recipe.parameters) {
        auto parameter = std::make_unique<Ostra::ParameterProperty>();
        parameter->setName(row.name);
        parameter->setInternalName(row.internalName);
        parameter->setAutomatable(row.automatable);
        parameters.push_back(std::move(parameter));
    }
    ++seams().coresAlive;
}

FakeCore::~FakeCore()
{
    --seams().coresAlive;
    if (seams().lastCore == this)
        seams().lastCore = nullptr;
}

bool FakeCore::getOutputName(int32_t channel, Core::IString* name)
{
    if (channel < 0 || channel / 2 >= namedOutputPairs)
        return false;
    name->set(channel / 2 == 0 ? "Main Out" : "Aux Out");
    return true;
}

Seams& seams()
{
    static Seams instance;
    return instance;
}

ScopedSeams::ScopedSeams()
{
    seams() = Seams();
    Ostra::installPluginInstanceFactory(makeFakeCore);
    Ostra::installPluginInfoList(fillInfoList);
}

ScopedSeams::~ScopedSeams()
{
    Ostra::installPluginInstanceFactory(nullptr);
    Ostra::installPluginInfoList(nullptr);
}

std::string utf8(const vst3::TChar* text)
{
    char buffer[512];
    vst3::copyToUtf8(text, buffer, sizeof buffer);
    return buffer;
}

}  // namespace vst3test
