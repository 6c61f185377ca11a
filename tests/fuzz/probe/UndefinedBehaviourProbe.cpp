// Not a fuzzer of ours: the fuzz step runs it on its own inputs to show that undefined behaviour
// and leaks stop a run. An input that starts with "overflow" multiplies past the int range, one
// that starts with "leak" loses an allocation; anything else does nothing.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

namespace
{
volatile int product = 0;
char* volatile lost = nullptr;

bool startsWith (const uint8_t* data, size_t size, const char* prefix)
{
    const auto length = std::strlen (prefix);
    return size >= length && std::memcmp (data, prefix, length) == 0;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (startsWith (data, size, "overflow"))
    {
        // Volatile operands: the multiplication happens at run time, where the sanitizer sees it.
        volatile int factor = 10;
        volatile int value = std::numeric_limits<int>::max() / 10 + (int)(size % 7) + 1;
        product = value * factor;
    }
    if (startsWith (data, size, "leak"))
    {
        lost = new char[64 + size % 7];
        lost = nullptr;
    }
    return 0;
}
