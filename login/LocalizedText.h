#pragma once

#include <string>

#include "host/scene/Component.h"

namespace resident {

// Gives the text on its object the translation of `Term` (the Chinese source
// text) in the current language, so the texts written into a scene go through
// the term tables like every other text the player reads.
class LocalizedText final : public host::Component {
public:
    static constexpr const char* kTypeName = "LocalizedText";
    static void RegisterType();

    std::string Term;

    // Sets the text again, after the language changed.
    void Apply();

protected:
    // After every Awake of the scene, so the language is chosen by then.
    void Start() override { Apply(); }
};

}  // namespace resident
