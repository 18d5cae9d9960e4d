#include "platform/aax/AAX_CParameterManager.h"

AAX_CParameter* AAX_CParameterManager::AddParameter(AAX_CParameter::Description description)
{
    parameters_.push_back(std::make_unique<AAX_CParameter>(std::move(description)));
    return parameters_.back().get();
}

AAX_CParameter* AAX_CParameterManager::GetParameterByID(const char* id) const
{
    if (!id)
        return nullptr;
    for (const auto& parameter : parameters_)
        if (parameter->identifier() == id)
            return parameter.get();
    return nullptr;
}
