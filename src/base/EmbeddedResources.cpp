#include "base/EmbeddedResources.h"

#include "CorvalisBinaryData.h"

#include <cstring>

const char* getEmbeddedResource (const char* resourceName, int& dataSizeInBytes)
{
    dataSizeInBytes = 0;
    if (resourceName == nullptr || *resourceName == 0)
        return nullptr;

    // The generated lookup matches hashes only; a name that merely shares a hash is not ours.
    int size = 0;
    const auto* data = CorvalisBinaryData::getNamedResource (resourceName, size);
    if (data == nullptr)
        return nullptr;

    for (int i = 0; i < CorvalisBinaryData::namedResourceListSize; ++i)
    {
        if (std::strcmp (CorvalisBinaryData::namedResourceList[i], resourceName) == 0)
        {
            dataSizeInBytes = size;
            return data;
        }
    }
    return nullptr;
}
