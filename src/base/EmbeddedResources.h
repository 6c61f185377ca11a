#pragma once

/** The bytes of the embedded resource with this name ("variablesCorvalis_txt"), with its
    size, or null and size 0 when there is none. One zero byte follows every resource. */
const char* getEmbeddedResource (const char* resourceName, int& dataSizeInBytes);
