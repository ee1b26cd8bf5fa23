#pragma once

namespace demo {

// Which build of the main logic this is: the content's version 2 ships a
// module built with DEMO_MAIN_LOGIC_VERSION=2, so a run shows which one the
// update delivered.
#ifndef DEMO_MAIN_LOGIC_VERSION
#define DEMO_MAIN_LOGIC_VERSION 1
#endif
inline constexpr int kMainLogicVersion = DEMO_MAIN_LOGIC_VERSION;

}  // namespace demo
