// Whether the tests run under the sanitizers, whose runtime needs address space and handles of
// its own: cases that starve the process of either can't run there.
#pragma once

namespace qm::test {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

}  // namespace qm::test
