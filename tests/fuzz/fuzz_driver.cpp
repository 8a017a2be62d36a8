// libFuzzer entry: arbitrary bytes go through the real driver and search as standard input
// would. Any broken property aborts, and the sanitizers report the rest.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/DriverHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ostrel::fuzz::runSession(std::string_view(reinterpret_cast<const char*>(data), size), true);
    return 0;
}
