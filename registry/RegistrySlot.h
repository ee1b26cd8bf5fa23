#pragma once

#include "host/scene/ServiceSlot.h"

namespace resident {

// The registry's slots (`GameRegistry::NC`, `GameRegistry::SaveDate`, ...):
// static-looking names whose values live in the engine service `State`.
template <class State, auto Member>
using RegistrySlot = host::ServiceSlot<State, Member>;

}  // namespace resident
