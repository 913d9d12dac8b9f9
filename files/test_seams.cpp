#include "files/test_seams.h"

#include <utility>

namespace files::testing {
namespace {

// Set only by the tests, which run the writers on one thread.
std::function<void(std::string_view)>& Hook() {
    static std::function<void(std::string_view)> hook;
    return hook;
}

bool& Named() {
    static bool named = false;
    return named;
}

}  // namespace

void SetStepHookForTesting(std::function<void(std::string_view step)> hook) {
    Hook() = std::move(hook);
}

void UseNamedTemporariesForTesting(bool named) {
    Named() = named;
}

void Reached(std::string_view step) {
    if (Hook())
        Hook()(step);
}

bool NamedTemporaries() {
    return Named();
}

}  // namespace files::testing
