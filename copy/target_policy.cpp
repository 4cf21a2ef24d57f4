// The one place where a copy's mode picks its rules for the targets.
#include "copy/target_policy.h"

#include "copy/target_policies.h"

std::unique_ptr<target_policy> make_target_policy(program_mode mode, const copy_resources& job) {
    if (mode == program_mode::modern) return std::make_unique<modern_target_policy>(job);
    return std::make_unique<classic_target_policy>(job);
}
